#pragma once

#include "common/Wakeup.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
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

// Detached calls (below) under way: nothing else waits for them, so a test
// that hands one a fixture of its own waits for this to drop to 0.
inline std::atomic<int> &detachedCallsInFlight() {
    static std::atomic<int> count{0};
    return count;
}

// As runOffThread, but the caller may end the wait before the call returns,
// and the call runs on a thread of its own that nothing waits for: for calls
// that may block as long as an outside peer likes (a file operation on a
// share whose server has stalled). The pool's threads are waited for when the
// program ends; this one is not, so Exit ends the program at once, abandoning
// the call. `stop`, when given, is set to a function that resumes the
// awaiting coroutine, from the event loop, with nothing; a late result (or
// one that comes after the program's end) is dropped.
template <typename T, typename Fn>
QCoro::Task<std::optional<T>> runDetachedStoppable(Fn &&fn, std::function<void()> *stop) {
    struct Shared {
        std::optional<T> result;
    };
    auto shared = std::make_shared<Shared>();
    Wakeup wake;
    auto trigger = wake.trigger();
    if (stop) {
        *stop = [trigger] {
            QMetaObject::invokeMethod(QCoreApplication::instance(), trigger, Qt::QueuedConnection);
        };
    }
    ++detachedCallsInFlight();
    std::thread([shared, trigger, fn = std::forward<Fn>(fn)]() mutable {
        T value = fn();
        if (QCoreApplication *app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [shared, trigger, value = std::move(value)]() mutable {
                    shared->result = std::move(value);
                    trigger();
                },
                Qt::QueuedConnection);
        }
        --detachedCallsInFlight();
    }).detach();
    co_await wake.wait();
    co_return std::move(shared->result);
}

// The same without a way to stop the wait: it ends when the call returns.
template <typename T, typename Fn>
QCoro::Task<T> runDetached(Fn &&fn) {
    std::optional<T> result = co_await runDetachedStoppable<T>(std::forward<Fn>(fn), nullptr);
    co_return std::move(*result);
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
