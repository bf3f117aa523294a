#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace kox {

// A small INI text file: [section] headers and key=value lines. Section and key
// names match without regard to case; blanks around names and values are not
// part of them. Lines the reader does not understand (comments, garbage, binary
// bytes) are kept as they are and written back unchanged. Lines end in CR LF,
// LF or CR on read; every line is written with CR LF. Text is UTF-8; a file
// that starts with a UTF-16 byte order mark, or without one with four Latin
// characters in UTF-16 form, is read as UTF-16 and written back in it, mark
// or no mark as it came.
class IniFile {
public:
    // Empty content, as for a missing file.
    IniFile() = default;
    // The content as bytes, whatever they hold.
    static IniFile fromBytes(const QByteArray &content);
    // The content of a file: as fromBytes, but a UTF-16 file (byte order mark
    // first, or Latin letters in UTF-16 form at its start) is decoded, and nothing
    // when the content is in an encoding that cannot be written back as it
    // came (UTF-32, broken UTF-16).
    static std::optional<IniFile> fromFileBytes(const QByteArray &content);
    // The content of the file at `path`; empty when it is missing or unreadable.
    static IniFile load(const QString &path);
    // The same for a change of the file: nothing when a file is there but is not
    // read (no regular file, too large, no access, an encoding it cannot keep),
    // so that a write does not replace content it never saw. `problem` then
    // tells why, as the end of a sentence ("it is not a regular file").
    static std::optional<IniFile> read(const QString &path, QString *problem = nullptr);

    // The value of the first `key` of a `section` with that name; nothing when
    // the key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;
    // A text read into a buffer of maxChars + 1 characters: the value, or
    // `defaultValue` when the key is missing, cut to maxChars characters.
    QString readString(const QString &section, const QString &key, const QString &defaultValue,
                       int maxChars) const;
    // An integer read: `defaultValue` when the key is missing, else the leading
    // decimal integer of the value, 0 when it does not start with one.
    qint64 readInt(const QString &section, const QString &key, qint64 defaultValue) const;

    // Replaces the value of the key, or adds the key at the end of its section,
    // or adds the section at the end of the content. Line breaks in `value`
    // become blanks, since they would start new lines of the file.
    void setValue(const QString &section, const QString &key, const QString &value);

    // The content in the file's encoding.
    QByteArray toBytes() const;
    // Replaces the file at `path` in one step (its temporary, `path` + "1",
    // created new and renamed over it), so a reader sees either the old or the
    // new content. False when it fails, or when another writer holds the file.
    bool save(const QString &path) const;
    // Reads the file, applies `change` and saves it, holding the file's lock
    // throughout so that a second writer's change is neither lost nor mixed in.
    // Nothing is written when the file is there but is not read (see read).
    static bool update(const QString &path, const std::function<void(IniFile &)> &change);

private:
    struct Line {
        QByteArray raw;  // the line's bytes without its line end
        enum Kind { Other, Section, Key } kind = Other;
        QString name;      // section or key name
        QByteArray value;  // the value of a key line, trimmed
    };
    static Line parseLine(const QByteArray &raw, bool first);
    // Index of the line of the first matching key, or -1.
    qsizetype findKey(const QString &section, const QString &key) const;

    // A file is kept in the encoding it came in.
    enum class Encoding { Bytes, Utf16LE, Utf16BE };

    QList<Line> lines_;
    Encoding encoding_ = Encoding::Bytes;
    bool marked_ = true;  // a UTF-16 file began with its byte order mark
};

}  // namespace kox
