#include "store/FileLock.h"

#include "store/StoreFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kox {

FileLock::FileLock(const QString &path, Mode mode) {
    const QByteArray name = QFile::encodeName(path);
    // A writer replaces the file by renaming its temporary over it, so the file
    // opened here may be gone from its name by the time the lock is taken: the
    // lock is then taken again, on the file that has the name now.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = openRegularFile(path, mode == CreateMissing ? O_RDONLY | O_CREAT : O_RDONLY);
        if (fd < 0) {
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return;
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::stat(name.constData(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            m_fd = fd;
            return;
        }
        ::close(fd);
    }
}

FileLock::~FileLock() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

}  // namespace kox
