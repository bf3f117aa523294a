#include "store/HostFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <unistd.h>
#include <cstdio>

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

// True when the file's last byte ends a line (or the file is empty or missing),
// so an appended line starts a line of its own.
bool endsWithLineEnd(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) {
        return true;
    }
    char last = 0;
    return !file.seek(file.size() - 1) || !file.getChar(&last) || last == '\n' || last == '\r';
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

QByteArray hostEntryLine(const HostEntry &entry) {
    return '"' + fieldText(entry.Host) + "\",\"" + fieldText(entry.Description) + "\"\r\n";
}

std::optional<QList<HostEntry>> ReadHostFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return parseHostEntries(file.readAll());
}

bool AppendHostEntry(const QString &path, const HostEntry &entry) {
    // A hand-edited file may lack the last line end; without one the new entry
    // would merge into the last line and shift the pairing.
    const QByteArray line =
        (endsWithLineEnd(path) ? QByteArray() : QByteArrayLiteral("\r\n")) + hostEntryLine(entry);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    return file.write(line) == line.size() && file.flush();
}

bool RewriteHostFile(const QString &hostPath, const QList<HostEntry> &entries) {
    // A host file reached through a symbolic link stays a link: its target is
    // the file replaced.
    const QFileInfo info(hostPath);
    const QString path = info.isSymLink() && info.exists() ? info.canonicalFilePath() : hostPath;
    const QString temporary = path + QLatin1Char('1');
    QFile file(temporary);
    // Truncated: a leftover from an interrupted rewrite must not be kept.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const QByteArray content = hostFileContent(entries);
    bool ok = file.write(content) == content.size() && file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    if (ok && QFileInfo::exists(path)) {
        file.setPermissions(QFile::permissions(path));
    }
    // Renamed over the host file in one step, so the old list stays complete
    // until the new one replaces it.
    ok =
        ok && std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok) {
        QFile::remove(temporary);
    }
    return ok;
}

bool CopyHostFile(const QString &from, const QString &to) {
    const std::optional<QList<HostEntry>> entries = ReadHostFile(from);
    if (!entries) {
        return false;
    }
    QSaveFile file(to);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray content = hostFileContent(*entries);
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool CreateEmptyHostFile(const QString &path) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return true;
    }
    return QFileInfo(path).isFile();
}

}  // namespace kox
