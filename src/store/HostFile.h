#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace kox {

// One host of the host file.
struct HostEntry {
    QString Host;
    QString Description;
    bool operator==(const HostEntry &) const = default;
};

// The entries of a host file's content, by the reading rule (quoted or bare
// fields, read in pairs).
QList<HostEntry> parseHostEntries(const QByteArray &content);
// One line of the file format: "host","description" CR LF. A quotation mark
// inside a text is written as an apostrophe and a line break as a blank, since
// the format cannot carry them.
QByteArray hostEntryLine(const HostEntry &entry);

// Every entry of the file in file order; nothing when it cannot be opened.
std::optional<QList<HostEntry>> ReadHostFile(const QString &path);
// Appends one line, creating the file when missing; a last line without its line
// end gets one first. False when it cannot be written.
bool AppendHostEntry(const QString &path, const HostEntry &entry);
// Replaces the whole content with `entries` in their order: they are written to
// the temporary file `path` + "1", which is then renamed over the host file, so
// the old list stays whole until the new one takes its place. An empty list
// leaves an existing, empty file.
bool RewriteHostFile(const QString &path, const QList<HostEntry> &entries);
// Writes every entry of `from` to `to` (replacing it); nothing is written, and
// `to` is left as it was, when `from` cannot be opened.
bool CopyHostFile(const QString &from, const QString &to);
// Creates an empty file at `path` unless a file is there already.
bool CreateEmptyHostFile(const QString &path);

}  // namespace kox
