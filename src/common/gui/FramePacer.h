#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QWidget;

namespace kox {

// Draws a window at most once a frame. A tool that changes the window at
// every probe or reply (a label, a row, the current OID) would otherwise have
// it drawn and sent to the screen as often, far more often than a screen
// shows frames: what changed within a frame is drawn together when the frame
// ends. A window left alone for a frame is drawn at once, as before. A window
// that takes long to draw is drawn less often, so that drawing it takes at
// most a twentieth of the time.
class FramePacer : public QObject {
    Q_OBJECT
public:
    // One frame of a 60 Hz screen.
    static constexpr int kFrameMs = 16;

    // Paces `window` (a top-level widget) for as long as both exist.
    explicit FramePacer(QWidget *window);

    // A request to draw `window` now would wait for the end of the frame.
    static bool holds(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    qint64 waitMs() const;
    void draw();

    QPointer<QWidget> m_window;
    QElapsedTimer m_sinceDrawn;
    qint64 m_intervalMs = kFrameMs;
    int m_timer = 0;
    bool m_passing = false;
};

}  // namespace kox
