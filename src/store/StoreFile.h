#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace kox {

// The most a settings or host file may hold. Real files hold a few kilobytes;
// anything beyond this is not a list a user wrote.
inline constexpr qint64 kMaxStoreFileBytes = qint64(64) << 20;

// One file of the store, read whole.
struct FileContent {
    enum Status {
        Read,        // `bytes` holds the content
        Missing,     // no file there (or no folder)
        NotRegular,  // a FIFO, a device, a folder, a socket
        TooLarge,    // larger than the cap
        Unreadable,  // there, but it cannot be opened or read
    };
    Status status = Missing;
    QByteArray bytes;
};

// Opens `path` with `flags` (open(2) flags) without waiting for a peer: a FIFO
// or a device does not block the open, and anything but a regular file is
// refused. The descriptor, or -1 with the reason in `refusal`.
int openRegularFile(const QString &path, int flags, FileContent::Status *refusal = nullptr);

// Writes all of `bytes` to `fd`; false when a write fails.
bool writeAll(int fd, const QByteArray &bytes);

// The content of the regular file at `path`, at most `maxBytes` of it.
FileContent readStoreFile(const QString &path, qint64 maxBytes = kMaxStoreFileBytes);

// Why a file that is there was not read, as the end of a sentence: "it is not a
// regular file".
QString refusalReason(FileContent::Status status);

// The file a write replaces: the target of a symbolic link, so that the link
// stays a link.
QString writtenPath(const QString &path);

// The temporary file of a write: the file's name with "1" added.
QString temporaryPath(const QString &path);

// Writes `content` to the temporary file of `path` and renames it over `path`,
// so a reader sees the old content or the new, never a part. The temporary is
// created new: whatever is at its name (a leftover, a planted link) is removed
// first, never written through. The caller holds the FileLock of `path`.
bool replaceFileContent(const QString &path, const QByteArray &content);

// Removes the temporary file that a write killed halfway left beside `path`,
// unless another writer holds the file's lock.
void removeLeftoverTemporary(const QString &path);

}  // namespace kox
