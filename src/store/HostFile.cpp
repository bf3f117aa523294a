#include "store/HostFile.h"

#include "store/FileLock.h"
#include "store/StoreFile.h"

#include <QStringDecoder>

#include <algorithm>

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

// One field as read: its text, where it began, and whether it held more
// characters than the reader takes (its text is then empty).
struct Field {
    QString text;
    qsizetype start = 0;
    bool tooLong = false;
};

// Reads fields of the host file one at a time.
class FieldReader {
public:
    // A byte order mark that an editor put at the start is not part of the first host.
    // A field of more than `maxChars` characters is only marked, not decoded.
    explicit FieldReader(const QByteArray &content, qsizetype maxChars = -1)
        : m_text(content), m_pos(content.startsWith("\xEF\xBB\xBF") ? 3 : 0), m_maxChars(maxChars) {}

    // The next field, or nothing when only blanks and line ends are left.
    std::optional<Field> next() {
        const qsizetype n = m_text.size();
        while (m_pos < n && (isBlank(m_text[m_pos]) || m_text[m_pos] == '\r' || m_text[m_pos] == '\n')) {
            ++m_pos;
        }
        if (m_pos >= n) {
            return std::nullopt;
        }
        Field result;
        result.start = m_pos;
        qsizetype from = 0;
        qsizetype length = 0;
        if (m_text[m_pos] == '"') {
            const qsizetype start = m_pos + 1;
            qsizetype close = m_text.indexOf('"', start);
            if (close < 0) {
                close = n;
            }
            from = start;
            length = close - start;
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
            from = start;
            length = end - start;
        }
        ++m_pos;  // the comma or line end that ended the field
        // A character takes at most four bytes, so a field of more bytes than
        // that is too long without a look at its text.
        if (m_maxChars >= 0 && length > 4 * m_maxChars) {
            result.tooLong = true;
            return result;
        }
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        result.text = decoder.decode(QByteArrayView(m_text).sliced(from, length));
        if (m_maxChars >= 0 && result.text.size() > m_maxChars) {
            result.tooLong = true;
            result.text.clear();
        }
        return result;
    }

    // The number (from 1) of the line holding `pos`; calls go forward through
    // the content, so each line end is counted once.
    int lineOf(qsizetype pos) {
        for (; m_counted < pos; ++m_counted) {
            const char c = m_text[m_counted];
            if (c == '\n' ||
                (c == '\r' && (m_counted + 1 >= m_text.size() || m_text[m_counted + 1] != '\n'))) {
                ++m_line;
            }
        }
        return m_line;
    }

private:
    const QByteArray &m_text;
    qsizetype m_pos;
    qsizetype m_maxChars;
    qsizetype m_counted = 0;
    int m_line = 1;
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

QList<HostEntry> parseHostEntries(const QByteArray &content, QList<int> *leftOut) {
    QList<HostEntry> entries;
    // The longer limit reads both fields; each is then held to its own.
    FieldReader reader(content, std::max(kMaxHostChars, kMaxDescriptionChars));
    while (std::optional<Field> host = reader.next()) {
        // A host on the last line without its description still counts.
        const Field description = reader.next().value_or(Field{});
        if (host->tooLong || host->text.size() > kMaxHostChars || description.tooLong) {
            if (leftOut) {
                leftOut->append(reader.lineOf(host->start));
            }
            continue;
        }
        entries.append(HostEntry{host->text, description.text});
    }
    return entries;
}

QStringList parseFields(const QByteArray &content) {
    QStringList fields;
    FieldReader reader(content);
    while (std::optional<Field> field = reader.next()) {
        fields.append(field->text);
    }
    return fields;
}

QString leftOutLinesText(const QString &path, const QList<int> &lines) {
    if (lines.isEmpty()) {
        return {};
    }
    // A file of many such lines is named by its first ones.
    constexpr qsizetype kNamed = 10;
    QStringList numbers;
    for (qsizetype i = 0; i < std::min(lines.size(), kNamed); ++i) {
        numbers.append(QString::number(lines[i]));
    }
    QString which;
    if (lines.size() == 1) {
        which = QStringLiteral("Line %1 of the Host file %2 was").arg(numbers.first(), path);
    } else {
        const QString last =
            lines.size() > kNamed ? QStringLiteral("%1 more").arg(lines.size() - kNamed) : numbers.takeLast();
        which = QStringLiteral("Lines %1 and %2 of the Host file %3 were")
                    .arg(numbers.join(QStringLiteral(", ")), last, path);
    }
    return QStringLiteral("%1 left out: a host name may have at most %2 characters and a description %3.")
        .arg(which)
        .arg(kMaxHostChars)
        .arg(kMaxDescriptionChars);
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
    QList<int> leftOut;
    QList<HostEntry> entries = parseHostEntries(content.bytes, &leftOut);
    if (refusal) {
        *refusal = leftOutLinesText(path, leftOut);
    }
    return entries;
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
