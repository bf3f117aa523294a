#pragma once

#include <optional>

#include <qcoro/qcorotask.h>

namespace kox::test {

// Keeps a probe's task running and stores its result once it is done; the test
// lets events run (spinUntil, runSimUntil) until `result` holds a value.
template <typename T>
QCoro::Task<> storeInto(QCoro::Task<T> task, std::optional<T> *result) {
    *result = co_await std::move(task);
}

}  // namespace kox::test
