#pragma once

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace kox {

class EventLog;
class frmGraph_ox;
struct Services;

// The response-time graphs of the log window, one window per "Graph": a new
// graph replaces the one opened before. The program builds them through the
// log window's openGraph link.
class GraphWindows {
public:
    GraphWindows(Services &services, const EventLog &log);
    GraphWindows(const GraphWindows &) = delete;
    GraphWindows &operator=(const GraphWindows &) = delete;

    // Closes the graph opened before, opens the graph of `host` as a window of
    // `parent` and returns once it is built or has gone.
    QCoro::Task<> open(QWidget *parent, QString host, QString timeoutText);
    // The graph opened last, while it is open.
    frmGraph_ox *current() const;

private:
    Services &m_services;
    const EventLog &m_log;
    QPointer<frmGraph_ox> m_current;
};

}  // namespace kox
