#include "support/HostsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace kox::test {

namespace {

[[noreturn]] void refused(const char *what) {
    throw std::runtime_error(std::string("withHostsFile: ") + what + ": " + std::strerror(errno));
}

}  // namespace

void withHostsFile(const QString &contents, const std::function<void()> &fn) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("hosts")));
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write(contents.toUtf8()) != contents.toUtf8().size() || !file.flush()) {
        throw std::runtime_error("withHostsFile: cannot write the hosts file");
    }
    file.close();
    const int own = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
    if (own < 0) {
        refused("open the thread's mount namespace");
    }
    QThreadPool::globalInstance()->waitForDone();
    // The thread's file system context must be its own before it may change
    // its mount namespace.
    if (::unshare(CLONE_FS | CLONE_NEWNS) != 0) {
        ::close(own);
        refused("unshare");
    }
    const auto back = [own] {
        QThreadPool::globalInstance()->waitForDone();
        // A pool thread that has finished may not have left the system yet,
        // and while it is there the thread shares its file system context.
        bool ok = false;
        int error = 0;
        for (int attempt = 0; attempt < 2000 && !ok; ++attempt) {
            ok = ::setns(own, CLONE_NEWNS) == 0;
            error = errno;
            if (!ok && error != EINVAL) {
                break;
            }
            if (!ok) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        ::close(own);
        if (!ok) {
            errno = error;
            refused("return to the thread's mount namespace");
        }
    };
    const QByteArray path = file.fileName().toLocal8Bit();
    const auto mountOrThrow = [&back](const char *source, const char *target, unsigned long flags,
                                      const char *what) {
        if (::mount(source, target, nullptr, flags, nullptr) != 0) {
            const int error = errno;
            back();
            errno = error;
            refused(what);
        }
    };
    // Nothing mounted here may reach the namespace the thread came from.
    mountOrThrow(nullptr, "/", MS_REC | MS_PRIVATE, "keep the mounts private");
    mountOrThrow(path.constData(), "/etc/hosts", MS_BIND, "bind the hosts file");
    try {
        fn();
    } catch (...) {
        back();
        throw;
    }
    back();
}

}  // namespace kox::test
