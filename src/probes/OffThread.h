#pragma once

#include "common/Wakeup.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <memory>
#include <optional>
#include <utility>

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

// The same hop for callers that are not coroutines: `done` gets the result on
// the event loop's thread, and is dropped when `context` is gone by then.
template <typename Fn, typename Done>
void runOffThreadThen(Fn fn, QObject *context, Done done) {
    QThreadPool::globalInstance()->start(
        [fn = std::move(fn), guard = QPointer<QObject>(context), done = std::move(done)]() mutable {
            auto value = fn();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard = std::move(guard), done = std::move(done), value = std::move(value)]() mutable {
                    if (guard) {
                        done(std::move(value));
                    }
                },
                Qt::QueuedConnection);
        });
}

}  // namespace kox
