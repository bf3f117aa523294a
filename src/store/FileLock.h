#pragma once

#include <QString>

namespace kox {

// An advisory lock on a file of the store, held around a read-modify-write so
// that two instances of the program changing one file take turns. It is taken
// without waiting: when another writer holds it, or the file is no regular
// file, it is not held and the write is refused.
class FileLock {
public:
    enum Mode {
        CreateMissing,  // a missing file is created empty (the write creates it anyway)
        ExistingOnly,   // a missing file is not locked
    };
    explicit FileLock(const QString &path, Mode mode = CreateMissing);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool held() const { return m_fd >= 0; }
    // The locked file, open for reading; -1 when not held.
    int handle() const { return m_fd; }

private:
    int m_fd = -1;
};

}  // namespace kox
