#include "store/IniFile.h"

#include "common/TextNumbers.h"
#include "store/FileLock.h"
#include "store/StoreFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <unistd.h>
#include <cerrno>

namespace kox {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArray trimBlanks(const QByteArray &text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start])) {
        ++start;
    }
    while (end > start && isBlank(text[end - 1])) {
        --end;
    }
    return text.mid(start, end - start);
}

// The first `maxChars` characters, never splitting a surrogate pair.
QString cutToChars(const QString &text, int maxChars) {
    qsizetype pos = 0;
    for (int chars = 0; chars < maxChars && pos < text.size(); ++chars) {
        pos += text[pos].isHighSurrogate() && pos + 1 < text.size() && text[pos + 1].isLowSurrogate() ? 2 : 1;
    }
    return text.left(pos);
}

QByteArray singleLine(const QString &text) {
    QByteArray bytes = text.toUtf8();
    bytes.replace('\r', ' ');
    bytes.replace('\n', ' ');
    return bytes;
}

const QByteArray kBom("\xEF\xBB\xBF");
const QByteArray kUtf16LEBom("\xFF\xFE");
const QByteArray kUtf16BEBom("\xFE\xFF");
const QByteArray kUtf32LEBom("\xFF\xFE\0\0", 4);
const QByteArray kUtf32BEBom("\0\0\xFE\xFF", 4);

// Unlike QString::fromUtf8, keeps a U+FEFF at the start of a value.
QString decode(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// UTF-16 that an editor saved without a byte order mark: a settings file
// begins with text ("[Setup]", a key or a comment), whose Latin letters in
// UTF-16 put a NUL beside every other byte, where 8-bit text has none. The
// choice rests on the file's first four characters alone: no change rewrites a
// file's first line, so a file read as 8-bit text (binary bytes with NULs
// included) is read the same way after any change, and one read as UTF-16
// too. True for little-endian, false for big-endian, nothing for 8-bit text.
std::optional<bool> unmarkedUtf16(const QByteArray &content) {
    constexpr qsizetype kLeadingAscii = 4;
    // The size is not looked at: a line end written anew can change it, and
    // a file of an odd size that begins this way is broken UTF-16.
    if (content.size() < 2 * kLeadingAscii) {
        return std::nullopt;
    }
    const auto leadsWithAscii = [&content](int high) {
        for (qsizetype i = 0; i < kLeadingAscii; ++i) {
            const auto letter = static_cast<unsigned char>(content[2 * i + 1 - high]);
            const bool shown = letter == '\t' || (letter >= 0x20 && letter < 0x7F) || letter >= 0xA0;
            if (content[2 * i + high] != '\0' || !shown) {
                return false;
            }
        }
        return true;
    };
    if (leadsWithAscii(1)) {
        return true;
    }
    if (leadsWithAscii(0)) {
        return false;
    }
    return std::nullopt;
}

}  // namespace

IniFile::Line IniFile::parseLine(const QByteArray &raw, bool first) {
    Line line;
    line.raw = raw;
    QByteArray text = first && raw.startsWith(kBom) ? raw.mid(kBom.size()) : raw;
    text = trimBlanks(text);
    if (text.startsWith('[')) {
        qsizetype close = text.indexOf(']');
        if (close < 0) {
            close = text.size();
        }
        line.kind = Line::Section;
        line.name = decode(trimBlanks(text.mid(1, close - 1)));
        return line;
    }
    const qsizetype eq = text.indexOf('=');
    if (eq > 0) {
        const QByteArray key = trimBlanks(text.left(eq));
        if (!key.isEmpty()) {
            line.kind = Line::Key;
            line.name = decode(key);
            line.value = trimBlanks(text.mid(eq + 1));
        }
    }
    return line;
}

IniFile IniFile::fromBytes(const QByteArray &content) {
    IniFile ini;
    qsizetype start = 0;
    const qsizetype n = content.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && content[end] != '\r' && content[end] != '\n') {
            ++end;
        }
        ini.lines_.append(parseLine(content.mid(start, end - start), ini.lines_.isEmpty()));
        if (end < n && content[end] == '\r' && end + 1 < n && content[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
    }
    return ini;
}

std::optional<IniFile> IniFile::fromFileBytes(const QByteArray &content) {
    // The UTF-32 marks first: the little-endian one begins like UTF-16's.
    if (content.startsWith(kUtf32LEBom) || content.startsWith(kUtf32BEBom)) {
        return std::nullopt;
    }
    bool little = content.startsWith(kUtf16LEBom);
    const bool marked = little || content.startsWith(kUtf16BEBom);
    if (!marked) {
        const std::optional<bool> unmarked = unmarkedUtf16(content);
        if (!unmarked) {
            return fromBytes(content);
        }
        little = *unmarked;
    }
    const QStringConverter::Encoding encoding =
        little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
    const QByteArray body = marked ? content.mid(2) : content;
    QStringDecoder decoder(encoding,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = decoder.decode(body);
    // Only a text that encodes back to the very bytes it came from is kept:
    // a change must not alter the lines it does not touch.
    // The lines are held as UTF-8, which has no form for a lone surrogate.
    QStringEncoder encoder(encoding, QStringEncoder::Flag::Stateless);
    const QByteArray utf8 = text.toUtf8();
    if (decoder.hasError() || QByteArray(encoder.encode(text)) != body || QString::fromUtf8(utf8) != text) {
        return std::nullopt;
    }
    IniFile ini = fromBytes(utf8);
    ini.encoding_ = little ? Encoding::Utf16LE : Encoding::Utf16BE;
    ini.marked_ = marked;
    return ini;
}

std::optional<IniFile> IniFile::read(const QString &path, QString *problem) {
    const FileContent content = readStoreFile(path);
    if (content.status == FileContent::Missing) {
        return IniFile{};
    }
    if (content.status != FileContent::Read) {
        if (problem) {
            *problem = refusalReason(content.status);
        }
        return std::nullopt;
    }
    std::optional<IniFile> ini = fromFileBytes(content.bytes);
    if (!ini && problem) {
        *problem = QStringLiteral("its text is in an encoding that cannot be read");
    }
    return ini;
}

IniFile IniFile::load(const QString &path) {
    return read(path).value_or(IniFile{});
}

qsizetype IniFile::findKey(const QString &section, const QString &key) const {
    bool inSection = false;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const Line &line = lines_[i];
        if (line.kind == Line::Section) {
            inSection = line.name.compare(section, Qt::CaseInsensitive) == 0;
        } else if (inSection && line.kind == Line::Key && line.name.compare(key, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const {
    const qsizetype i = findKey(section, key);
    if (i < 0) {
        return std::nullopt;
    }
    return decode(lines_[i].value);
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue,
                            int maxChars) const {
    return cutToChars(value(section, key).value_or(defaultValue), maxChars);
}

qint64 IniFile::readInt(const QString &section, const QString &key, qint64 defaultValue) const {
    const std::optional<QString> text = value(section, key);
    if (!text) {
        return defaultValue;
    }
    return leadingInteger(*text).value_or(0);
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value) {
    const QByteArray keyBytes = trimBlanks(singleLine(key));
    const QByteArray valueBytes = singleLine(value);
    const qsizetype found = findKey(section, key);
    if (found >= 0) {
        // The key keeps its spelling and layout; only the value changes.
        const QByteArray &raw = lines_[found].raw;
        lines_[found] = parseLine(raw.left(raw.indexOf('=')) + '=' + valueBytes, found == 0);
        return;
    }
    const Line added = parseLine(keyBytes + '=' + valueBytes, false);

    // The key goes after the last non-blank line of the first section of that
    // name, so blank lines that separate it from the next section stay there.
    qsizetype insertAt = -1;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::Section && lines_[i].name.compare(section, Qt::CaseInsensitive) == 0) {
            insertAt = i + 1;
            for (qsizetype j = i + 1; j < lines_.size() && lines_[j].kind != Line::Section; ++j) {
                if (!trimBlanks(lines_[j].raw).isEmpty()) {
                    insertAt = j + 1;
                }
            }
            break;
        }
    }
    if (insertAt >= 0) {
        lines_.insert(insertAt, added);
        return;
    }
    if (!lines_.isEmpty() && !trimBlanks(lines_.last().raw).isEmpty()) {
        lines_.append(Line{});
    }
    lines_.append(parseLine('[' + singleLine(section) + ']', lines_.isEmpty()));
    lines_.append(added);
}

QByteArray IniFile::toBytes() const {
    QByteArray out;
    for (const Line &line : lines_) {
        out += line.raw;
        out += "\r\n";
    }
    if (encoding_ == Encoding::Bytes) {
        return out;
    }
    const bool little = encoding_ == Encoding::Utf16LE;
    QStringEncoder encoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringEncoder::Flag::Stateless);
    const QByteArray text = encoder.encode(QString::fromUtf8(out));
    // A file that came without its mark goes back without one: its first
    // line, which tells its byte order, is never rewritten.
    return marked_ ? (little ? kUtf16LEBom : kUtf16BEBom) + text : text;
}

namespace {

// A settings file the user made read-only is not replaced.
bool writable(const QString &path) {
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0 || errno == ENOENT;
}

}  // namespace

bool IniFile::save(const QString &path) const {
    // A settings file reached through a link stays a link: its target is
    // the file replaced.
    const QString target = writtenPath(path);
    if (!writable(target)) {
        return false;
    }
    const FileLock lock(target);
    return lock.held() && replaceFileContent(target, toBytes());
}

bool IniFile::update(const QString &path, const std::function<void(IniFile &)> &change) {
    const QString target = writtenPath(path);
    if (!writable(target)) {
        return false;
    }
    const FileLock lock(target);
    if (!lock.held()) {
        return false;
    }
    std::optional<IniFile> ini = read(target);
    if (!ini) {
        return false;
    }
    change(*ini);
    return replaceFileContent(target, ini->toBytes());
}

}  // namespace kox
