#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <optional>

namespace kox::TXRate {

// The attributes of a directory entry as the file search reports them; an
// entry is listed only when it has every attribute of the mask.
enum Attribute : int {
    ReadOnly = 0x01,   // no write permission for the owner
    Hidden = 0x02,     // a dot-name
    Directory = 0x10,  // a directory
    Archive = 0x20,    // a regular file
};

// `text` up to its first NUL character (all of it when there is none).
QString TrimAtNull(const QString &text);

// Fills the file list from `directory` (which ends with a separator or is
// used as it is): every file whose name matches `pattern` ("*.*" is every
// name, with or without a dot), has every attribute of `mask` and does not
// begin with ".", and whose length L in bytes satisfies
// minKb x 1000 < L <= maxKb x 1000, is handed to `list`, in name order. A
// file whose length cannot be read (a link to nothing) is listed as well.
// Directories and other entries that are not files (pipes, sockets, devices)
// are not listed. Returns the number listed, or nothing when the directory
// cannot be searched (missing, unreadable, not a directory, empty text).
// `stopped`, when given, is asked before each entry: true ends the search
// early with what was found so far (it runs on a worker thread for a share).
std::optional<int> FindFilesBySize(const QString &directory, const QString &pattern, int mask, double minKb,
                                   double maxKb, const std::function<void(const QString &name)> &list,
                                   const std::function<bool()> &stopped = {});

// The size label of a file of `bytes`: kilobytes of 1000 bytes to one
// decimal, halves to even, without trailing zeros (12300 is "12.3", 12000 is
// "12").
QString sizeLabel(qint64 bytes);
// The size label of the file at `path`; nothing when its length cannot be read.
std::optional<QString> sizeLabelOf(const QString &path);

// The rate of `kilobytes` moved in `seconds`: kilobytes x 8000 / seconds
// bits per second, shown in kilobits per second as a whole number, halves to
// even, with " Kbps" ("2048 Kbps"). Nothing when the time is not above zero
// or the rate is too large to show.
std::optional<QString> rateText(double kilobytes, double seconds);

// Copies `from` to `to`, replacing a file there, and measures the whole copy
// (opening, writing, closing) on the monotonic clock at its full resolution.
// Nothing when the copy fails: `from` is not a file, `to` cannot be written,
// or both name the same file. Blocks: run it off the window's thread.
std::optional<std::chrono::nanoseconds> timedCopy(const QString &from, const QString &to);

}  // namespace kox::TXRate
