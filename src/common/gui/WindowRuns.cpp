#include "common/gui/WindowRuns.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

namespace kox {

WindowRuns::WindowRuns(QWidget *window) : QObject(window), m_window(window) {}

WindowRuns::~WindowRuns() = default;

void WindowRuns::closed() {
    m_closed = true;
    m_runs.end();
    const QPointer<QWidget> window = m_window;
    m_runs.whenIdle([window] {
        // Called from inside closeEvent or from the end of the last operation,
        // inside its coroutine: the deletion itself waits for the event loop.
        // A queued call rather than deleteLater(), which a loop run by hand
        // (a test) may never get to.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [window] {
                if (window) {
                    delete window.data();
                }
            },
            Qt::QueuedConnection);
    });
}

}  // namespace kox
