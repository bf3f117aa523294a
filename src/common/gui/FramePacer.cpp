#include "common/gui/FramePacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace kox {

FramePacer::FramePacer(QWidget *window) : QObject(window), m_window(window) {
    window->installEventFilter(this);
}

bool FramePacer::holds(const QWidget *window) {
    const auto *pacer =
        window ? window->findChild<FramePacer *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return pacer && !pacer->m_passing && (pacer->m_timer != 0 || pacer->waitMs() > 0);
}

qint64 FramePacer::waitMs() const {
    return m_sinceDrawn.isValid() ? m_intervalMs - m_sinceDrawn.elapsed() : 0;
}

bool FramePacer::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_window || event->type() != QEvent::UpdateRequest || m_passing) {
        return QObject::eventFilter(watched, event);
    }
    // The window asks to draw what changed. Within a frame of the last drawing
    // the request waits for the frame to end; the changes meanwhile join it.
    if (m_timer == 0) {
        const qint64 wait = waitMs();
        if (wait > 0) {
            m_timer = startTimer(static_cast<int>(wait), Qt::PreciseTimer);
        } else {
            draw();
        }
    }
    return true;
}

void FramePacer::timerEvent(QTimerEvent *event) {
    if (event->timerId() != m_timer) {
        QObject::timerEvent(event);
        return;
    }
    killTimer(std::exchange(m_timer, 0));
    draw();
}

void FramePacer::draw() {
    if (!m_window) {
        return;
    }
    m_sinceDrawn.start();
    m_passing = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_window, &request);
    m_passing = false;
    // Drawing takes at most a twentieth of the time: a window slow to draw (a
    // large one filled with new rows at every frame) is drawn less often, and
    // what it shows (a walk's replies) comes on meanwhile.
    const qint64 tookMs = (m_sinceDrawn.nsecsElapsed() + 999999) / 1000000;
    m_intervalMs = std::max<qint64>(kFrameMs, 20 * tookMs);
}

}  // namespace kox
