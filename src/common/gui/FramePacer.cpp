#include "common/gui/FramePacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>
#include <QWidget>

#include <utility>

namespace kox {

FramePacer::FramePacer(QWidget *window) : QObject(window), m_window(window) {
    window->installEventFilter(this);
}

bool FramePacer::holds(const QWidget *window) {
    const auto *pacer =
        window ? window->findChild<FramePacer *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return pacer && !pacer->m_passing &&
           (pacer->m_timer != 0 ||
            (pacer->m_sinceDrawn.isValid() && pacer->m_sinceDrawn.elapsed() < kFrameMs));
}

bool FramePacer::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_window || event->type() != QEvent::UpdateRequest || m_passing) {
        return QObject::eventFilter(watched, event);
    }
    // The window asks to draw what changed. Within a frame of the last drawing
    // the request waits for the frame to end; the changes meanwhile join it.
    if (m_timer != 0) {
        return true;
    }
    const qint64 since = m_sinceDrawn.isValid() ? m_sinceDrawn.elapsed() : kFrameMs;
    if (since < kFrameMs) {
        m_timer = startTimer(static_cast<int>(kFrameMs - since), Qt::PreciseTimer);
        return true;
    }
    m_sinceDrawn.start();
    return false;
}

void FramePacer::timerEvent(QTimerEvent *event) {
    if (event->timerId() != m_timer) {
        QObject::timerEvent(event);
        return;
    }
    killTimer(std::exchange(m_timer, 0));
    if (m_window) {
        m_sinceDrawn.start();
        QEvent request(QEvent::UpdateRequest);
        // Past this filter: the frame has ended.
        m_passing = true;
        QCoreApplication::sendEvent(m_window, &request);
        m_passing = false;
    }
}

}  // namespace kox
