#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace kox {

// A small INI text file: [section] headers and key=value lines. Section and key
// names match without regard to case; blanks around names and values are not
// part of them. Lines the reader does not understand (comments, garbage, binary
// bytes) are kept as they are and written back unchanged. Lines end in CR LF,
// LF or CR on read; every line is written with CR LF. Text is UTF-8.
class IniFile {
public:
    // Empty content, as for a missing file.
    IniFile() = default;
    static IniFile fromBytes(const QByteArray &content);
    // The content of the file at `path`; empty when it is missing or unreadable.
    static IniFile load(const QString &path);
    // The same for a change of the file: nothing when a file is there but cannot
    // be read, so that a write does not replace content it never saw.
    static std::optional<IniFile> read(const QString &path);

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

    QByteArray toBytes() const;
    // Replaces the file at `path` in one step (a temporary file renamed over it),
    // so a reader sees either the old or the new content. False when it fails.
    bool save(const QString &path) const;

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

    QList<Line> lines_;
};

}  // namespace kox
