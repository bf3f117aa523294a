#pragma once

#include <QString>

#include <functional>

namespace kox::test {

// Runs fn with the calling thread, and the name lookups it sends to the
// thread pool, reading `contents` as the hosts file: the thread moves into a
// mount namespace of its own, where a temporary file is bound over /etc/hosts,
// and comes back afterwards. The pool's threads keep the namespace they were
// made in, so the pool is emptied before and after; lookups made meanwhile
// get threads made inside. Nothing outside the thread sees the file. Needs
// root; throws std::runtime_error when the system refuses.
void withHostsFile(const QString &contents, const std::function<void()> &fn);

}  // namespace kox::test
