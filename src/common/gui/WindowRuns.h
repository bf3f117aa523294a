#pragma once

#include "common/RunSource.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace kox {

// The runs of a window whose operations (a scan, a trace, a walk) may still be
// under way when it is closed. The window hands each operation the token of
// its run and counts it while it is in flight:
//
//     QCoro::Task<> frmX::scan() {
//         const RunSource::Operation op = m_runs.begin();
//         co_await WaitForConnect(clock, *m_sock, limit, op.token());
//         m_sock->Close();      // the window is still there: see below
//         if (!op) {
//             co_return;        // Reset, Stop or close: nothing more is shown
//         }
//         ...
//     }
//
// Reset and Stop end the run (end()); closing the window (closed(), called
// once the window accepts its close) ends it too and deletes the window once
// every operation in flight has returned, so an operation always resumes into
// a live window and may tidy up (close its socket) before it returns. Such a
// window is deleted only through closed(), never directly while operations
// are in flight, and does not use Qt::WA_DeleteOnClose.
class WindowRuns : public QObject {
    Q_OBJECT
public:
    explicit WindowRuns(QWidget *window);
    ~WindowRuns() override;

    RunToken token() const { return m_runs.token(); }
    RunSource::Operation begin() const { return m_runs.begin(); }
    int inFlight() const { return m_runs.inFlight(); }

    // Reset or Stop: the operations under way end at their next wait.
    void end() { m_runs.end(); }
    // The window has accepted its close: ends the run and deletes the window
    // as soon as no operation is in flight (at once when none is).
    void closed();
    bool isClosed() const { return m_closed; }

private:
    QPointer<QWidget> m_window;
    RunSource m_runs;
    bool m_closed = false;
};

}  // namespace kox
