#include "common/gui/WindowRuns.h"

#include <QWidget>

namespace kox {

WindowRuns::WindowRuns(QWidget *window) : QObject(window), m_window(window) {}

WindowRuns::~WindowRuns() = default;

void WindowRuns::closed() {
    m_closed = true;
    m_runs.end();
    const QPointer<QWidget> window = m_window;
    m_runs.whenIdle([window] {
        // Called from the end of the last operation, inside its coroutine:
        // the deletion itself waits for the event loop.
        if (window) {
            window->deleteLater();
        }
    });
}

}  // namespace kox
