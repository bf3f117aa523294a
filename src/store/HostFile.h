#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kox {

// One host of the host file.
struct HostEntry {
    QString Host;
    QString Description;
    bool operator==(const HostEntry &) const = default;
};

// The longest host and description a host file line may hold: a host name
// has at most 253 characters; a description of more than a few hundred is
// none a user typed, and one of many megabytes stalls every list showing it.
inline constexpr qsizetype kMaxHostChars = 253;
inline constexpr qsizetype kMaxDescriptionChars = 256;

// The entries of a host file's content, by the reading rule (quoted or bare
// fields, read in pairs). An entry whose host or description is longer than
// the limits above is left out; `leftOut` gets the number of its line.
QList<HostEntry> parseHostEntries(const QByteArray &content, QList<int> *leftOut = nullptr);
// The message for the lines left out of the host file at `path`; empty when
// there are none.
QString leftOutLinesText(const QString &path, const QList<int> &lines);
// The fields of a content by the same reading rule, one after the other and
// unpaired (the terminal's script files).
QStringList parseFields(const QByteArray &content);
// One line of the file format: "host","description" CR LF. A quotation mark
// inside a text is written as an apostrophe and a line break as a blank, since
// the format cannot carry them.
QByteArray hostEntryLine(const HostEntry &entry);

// Every entry of the file in file order; nothing when it cannot be opened. A
// FIFO, a device or a folder is not opened (nothing waits for it), and a file
// beyond the store's size cap is not read; for such a file `refusal` gets a
// message when the usual one would not tell why. When the file is read,
// `refusal` names the lines left out for their length (empty when none).
std::optional<QList<HostEntry>> ReadHostFile(const QString &path, QString *refusal = nullptr);

// The writers below take the file's lock (FileLock) and fail at once, changing
// nothing, when another writer holds it or the file is no regular file.

// Appends one line, creating the file when missing; a last line without its line
// end gets one first. False when it cannot be written.
bool AppendHostEntry(const QString &path, const HostEntry &entry);
// Replaces the whole content with `entries` in their order: they are written to
// the temporary file `path` + "1", created new, which is then renamed over the
// host file, so the old list stays whole until the new one takes its place. An
// empty list leaves an existing, empty file.
bool RewriteHostFile(const QString &path, const QList<HostEntry> &entries);
// Reads the entries, lets `edit` change them and rewrites the file as
// RewriteHostFile does, under one hold of the lock. Nothing is changed when the
// file cannot be read or `edit` returns false.
bool EditHostFile(const QString &path, const std::function<bool(QList<HostEntry> &)> &edit);
// Writes every entry of `from` to `to` (replacing it); nothing is written, and
// `to` is left as it was, when `from` cannot be opened.
bool CopyHostFile(const QString &from, const QString &to);
// Creates an empty file at `path` unless a file is there already; false when
// what is there is no regular file.
bool CreateEmptyHostFile(const QString &path);

}  // namespace kox
