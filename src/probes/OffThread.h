#pragma once

#include "common/Wakeup.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace kox {

// Runs a blocking call (a name lookup) on a pool thread and resumes the awaiting
// coroutine on the event loop's thread with its result, so the window keeps
// running meanwhile. If the coroutine is gone by then, the result is dropped.
//
// `fn` is copied onto the pool before the first suspension; callers name their
// lambda before the co_await (see EventWait::until in common/EventWait.h).
template <typename T, typename Fn>
QCoro::Task<T> runOffThread(Fn &&fn) {
    struct Shared {
        std::optional<T> result;
    };
    auto shared = std::make_shared<Shared>();
    Wakeup wake;
    auto trigger = wake.trigger();
    QThreadPool::globalInstance()->start([shared, trigger, fn = std::forward<Fn>(fn)]() mutable {
        T value = fn();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [shared, trigger, value = std::move(value)]() mutable {
                shared->result = std::move(value);
                trigger();
            },
            Qt::QueuedConnection);
    });
    co_await wake.wait();
    co_return std::move(*shared->result);
}

}  // namespace kox
