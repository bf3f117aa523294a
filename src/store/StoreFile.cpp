#include "store/StoreFile.h"

#include "store/FileLock.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace kox {

namespace {

FileContent::Status statusOfError(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return FileContent::Missing;
        // A folder opened for writing, a FIFO without a reader, a socket.
        case EISDIR:
        case ENXIO:
        case ENODEV:
        case EOPNOTSUPP: return FileContent::NotRegular;
        default: return FileContent::Unreadable;
    }
}

}  // namespace

int openRegularFile(const QString &path, int flags, FileContent::Status *refusal) {
    const QByteArray name = QFile::encodeName(path);
    FileContent::Status ignored = FileContent::Read;
    FileContent::Status &status = refusal ? *refusal : ignored;
    // Looked at before it is opened, so that a device is not even opened (an
    // open may have effects of its own, such as raising a modem's lines).
    struct stat named {};
    if (::stat(name.constData(), &named) == 0) {
        if (!S_ISREG(named.st_mode)) {
            status = FileContent::NotRegular;
            return -1;
        }
    } else if (errno != ENOENT || !(flags & O_CREAT)) {
        status = statusOfError(errno);
        return -1;
    }
    // Not waiting: the file may have been replaced by a FIFO since the look.
    const int fd = ::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        status = statusOfError(errno);
        return -1;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        status = FileContent::NotRegular;
        return -1;
    }
    // A regular file never waits; the flag is dropped so that it reads and
    // writes as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

FileContent readStoreFile(const QString &path, qint64 maxBytes) {
    FileContent content;
    const int fd = openRegularFile(path, O_RDONLY, &content.status);
    if (fd < 0) {
        return content;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        content.status = FileContent::Unreadable;
        return content;
    }
    if (info.st_size > maxBytes) {
        ::close(fd);
        content.status = FileContent::TooLarge;
        return content;
    }
    // The size seen may be out of date (the file may grow while it is read),
    // so the cap is applied to what is read, not to the size.
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(info.st_size) + 1);
    char buffer[64 * 1024];
    content.status = FileContent::Read;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            content.status = FileContent::Unreadable;
            break;
        }
        if (n == 0) {
            break;
        }
        if (bytes.size() + n > maxBytes) {
            content.status = FileContent::TooLarge;
            break;
        }
        bytes.append(buffer, n);
    }
    ::close(fd);
    if (content.status == FileContent::Read) {
        content.bytes = std::move(bytes);
    }
    return content;
}

bool writeAll(int fd, const QByteArray &bytes) {
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

QString refusalReason(FileContent::Status status) {
    switch (status) {
        case FileContent::Read: return {};
        case FileContent::Missing: return QStringLiteral("it does not exist");
        case FileContent::NotRegular: return QStringLiteral("it is not a regular file");
        case FileContent::TooLarge:
            return QStringLiteral("it is larger than %1 MiB").arg(kMaxStoreFileBytes >> 20);
        case FileContent::Unreadable: return QStringLiteral("it cannot be opened or read");
    }
    return {};
}

QString writtenPath(const QString &path) {
    const QFileInfo info(path);
    return info.isSymLink() && info.exists() ? info.canonicalFilePath() : path;
}

QString temporaryPath(const QString &path) {
    return path + QLatin1Char('1');
}

bool replaceFileContent(const QString &path, const QByteArray &content) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = QFile::encodeName(temporaryPath(path));
    // Whatever has the temporary's name is the leftover of a write that was
    // killed, or was put there: it is removed (a link, not its target), and
    // the temporary is made new, so no write goes through a link or into a
    // file that someone else holds open.
    if (::unlink(temporary.constData()) != 0 && errno != ENOENT) {
        return false;
    }
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    bool ok = writeAll(fd, content);
    // The replaced file's permissions carry over.
    struct stat old {};
    if (ok && ::stat(target.constData(), &old) == 0) {
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.constData(), target.constData()) == 0;
    if (!ok) {
        ::unlink(temporary.constData());
    }
    return ok;
}

void removeLeftoverTemporary(const QString &path) {
    const QString target = writtenPath(path);
    const QByteArray temporary = QFile::encodeName(temporaryPath(target));
    struct stat left {};
    if (::lstat(temporary.constData(), &left) != 0 || !(S_ISREG(left.st_mode) || S_ISLNK(left.st_mode))) {
        return;
    }
    // A writer creates the file before its temporary and holds the file's lock
    // until the temporary is renamed; a temporary beside a file nobody holds
    // is left over.
    struct stat file {};
    if (::lstat(QFile::encodeName(target).constData(), &file) == 0) {
        const FileLock lock(target, FileLock::ExistingOnly);
        if (!lock.held()) {
            return;
        }
        ::unlink(temporary.constData());
        return;
    }
    ::unlink(temporary.constData());
}

}  // namespace kox
