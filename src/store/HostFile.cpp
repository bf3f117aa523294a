#include "store/HostFile.h"

#include "store/FileLock.h"
#include "store/StoreFile.h"

#include <QStringDecoder>

#include <fcntl.h>
#include <unistd.h>

namespace kox {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool endsField(char c) {
    return c == ',' || c == '\r' || c == '\n';
}

// Reads fields of the host file one at a time.
class FieldReader {
public:
    // A byte order mark that an editor put at the start is not part of the first host.
    explicit FieldReader(const QByteArray &content)
        : m_text(content), m_pos(content.startsWith("\xEF\xBB\xBF") ? 3 : 0) {}

    // The next field, or nothing when only blanks and line ends are left.
    std::optional<QString> next() {
        const qsizetype n = m_text.size();
        while (m_pos < n && (isBlank(m_text[m_pos]) || m_text[m_pos] == '\r' || m_text[m_pos] == '\n')) {
            ++m_pos;
        }
        if (m_pos >= n) {
            return std::nullopt;
        }
        QByteArray field;
        if (m_text[m_pos] == '"') {
            const qsizetype start = m_pos + 1;
            qsizetype close = m_text.indexOf('"', start);
            if (close < 0) {
                close = n;
            }
            field = m_text.mid(start, close - start);
            // Whatever follows the closing quote up to the field's end is not
            // part of the value.
            m_pos = close;
            while (m_pos < n && !endsField(m_text[m_pos])) {
                ++m_pos;
            }
        } else {
            const qsizetype start = m_pos;
            while (m_pos < n && !endsField(m_text[m_pos])) {
                ++m_pos;
            }
            qsizetype end = m_pos;
            while (end > start && isBlank(m_text[end - 1])) {
                --end;
            }
            field = m_text.mid(start, end - start);
        }
        ++m_pos;  // the comma or line end that ended the field
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return QString(decoder.decode(field));
    }

private:
    const QByteArray &m_text;
    qsizetype m_pos;
};

// A quote would end the field early and a line break would split the line, so
// neither is written inside a field.
QByteArray fieldText(const QString &text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace('"', '\'');
    bytes.replace('\r', ' ');
    bytes.replace('\n', ' ');
    return bytes;
}

QByteArray hostFileContent(const QList<HostEntry> &entries) {
    QByteArray content;
    for (const HostEntry &entry : entries) {
        content += hostEntryLine(entry);
    }
    return content;
}

}  // namespace

QList<HostEntry> parseHostEntries(const QByteArray &content) {
    QList<HostEntry> entries;
    FieldReader reader(content);
    while (std::optional<QString> host = reader.next()) {
        // A host on the last line without its description still counts.
        entries.append(HostEntry{*host, reader.next().value_or(QString())});
    }
    return entries;
}

QStringList parseFields(const QByteArray &content) {
    QStringList fields;
    FieldReader reader(content);
    while (std::optional<QString> field = reader.next()) {
        fields.append(*field);
    }
    return fields;
}

QByteArray hostEntryLine(const HostEntry &entry) {
    return '"' + fieldText(entry.Host) + "\",\"" + fieldText(entry.Description) + "\"\r\n";
}

std::optional<QList<HostEntry>> ReadHostFile(const QString &path, QString *refusal) {
    const FileContent content = readStoreFile(path);
    if (content.status != FileContent::Read) {
        // A missing file gets the caller's own message; a FIFO, a device or
        // a folder at the name, or a file beyond the cap, is named as such.
        if (refusal &&
            (content.status == FileContent::TooLarge || content.status == FileContent::NotRegular)) {
            *refusal =
                QStringLiteral("The Host file %1 was not read: %2.").arg(path, refusalReason(content.status));
        }
        return std::nullopt;
    }
    return parseHostEntries(content.bytes);
}

bool AppendHostEntry(const QString &hostPath, const HostEntry &entry) {
    const QString path = writtenPath(hostPath);
    const FileLock lock(path);
    if (!lock.held()) {
        return false;
    }
    // The file is replaced whole rather than written in place, so a reader
    // (another instance, the Monitor window's reset) sees the list before the
    // new line or after it, never half a line.
    const FileContent old = readStoreFile(path);
    if (old.status != FileContent::Read && old.status != FileContent::Missing) {
        return false;
    }
    // A hand-edited file may lack the last line end; without one the new entry
    // would merge into the last line and shift the pairing.
    QByteArray content = old.bytes;
    if (!content.isEmpty() && !content.endsWith('\n') && !content.endsWith('\r')) {
        content += QByteArrayLiteral("\r\n");
    }
    content += hostEntryLine(entry);
    return replaceFileContent(path, content);
}

bool RewriteHostFile(const QString &hostPath, const QList<HostEntry> &entries) {
    // A host file reached through a symbolic link stays a link: its target is
    // the file replaced.
    const QString path = writtenPath(hostPath);
    const FileLock lock(path);
    return lock.held() && replaceFileContent(path, hostFileContent(entries));
}

bool EditHostFile(const QString &hostPath, const std::function<bool(QList<HostEntry> &)> &edit) {
    const QString path = writtenPath(hostPath);
    // Held from the read to the rename, so that a second writer neither
    // changes the list in between nor has its change lost.
    const FileLock lock(path, FileLock::ExistingOnly);
    if (!lock.held()) {
        return false;
    }
    std::optional<QList<HostEntry>> entries = ReadHostFile(path);
    return entries && edit(*entries) && replaceFileContent(path, hostFileContent(*entries));
}

bool CopyHostFile(const QString &from, const QString &to) {
    const std::optional<QList<HostEntry>> entries = ReadHostFile(from);
    if (!entries) {
        return false;
    }
    const QString path = writtenPath(to);
    const FileLock lock(path);
    return lock.held() && replaceFileContent(path, hostFileContent(*entries));
}

bool CreateEmptyHostFile(const QString &path) {
    const int fd = openRegularFile(path, O_RDONLY | O_CREAT);
    return fd >= 0 && ::close(fd) == 0;
}

}  // namespace kox
