#pragma once

#include <QtGlobal>

#include <dlfcn.h>
#include <malloc.h>

namespace kox::test {

// The bytes the process has allocated and not freed: what it keeps, whatever
// the allocator holds back for later. Under the address sanitizer its own
// count, since freed memory waits there in quarantine.
inline qint64 heapInUse() {
    using Count = size_t (*)();
    static const auto sanitizerCount =
        reinterpret_cast<Count>(dlsym(RTLD_DEFAULT, "__sanitizer_get_current_allocated_bytes"));
    if (sanitizerCount) {
        return static_cast<qint64>(sanitizerCount());
    }
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks + info.hblkhd);
}

}  // namespace kox::test
