#include "eventlog/gui/GraphWindows.h"

#include "eventlog/gui/frmGraph_ox.h"

namespace kox {

GraphWindows::GraphWindows(Services &services, const EventLog &log) : m_services(services), m_log(log) {}

frmGraph_ox *GraphWindows::current() const {
    return m_current;
}

QCoro::Task<> GraphWindows::open(QWidget *parent, QString host, QString timeoutText) {
    delete m_current.data();
    auto *graph = new frmGraph_ox(m_services, m_log, std::move(host), std::move(timeoutText), parent);
    m_current = graph;
    graph->show();
    // The build ends with the graph: nothing here is touched once it returns.
    co_await graph->build();
}

}  // namespace kox
