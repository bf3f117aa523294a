#include "eventlog/gui/LogWindowHost.h"

#include "eventlog/EventLog.h"
#include "eventlog/gui/FrmLog.h"

namespace kox {

LogWindowHost::LogWindowHost(Services &services, EventLog &log, SortSettings &sort, QString appPath,
                             std::function<QString()> timeoutText, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_log(log),
      m_sort(sort),
      m_appPath(std::move(appPath)),
      m_timeoutText(std::move(timeoutText)) {
    connect(&m_log, &QAbstractItemModel::rowsInserted, this, [this] { ensureWindow(); });
}

LogWindowHost::~LogWindowHost() {
    closeLog();
}

FrmLog *LogWindowHost::window() const {
    return m_window;
}

FrmLog *LogWindowHost::ensureWindow() {
    if (!m_window) {
        m_window = new FrmLog(m_services, m_log, m_sort, m_appPath);
        m_window->setTimeoutSource(m_timeoutText);
        m_window->links() = m_windowLinks;
    }
    return m_window;
}

void LogWindowHost::showLog() {
    ensureWindow()->showLog();
}

void LogWindowHost::closeLog() {
    delete m_window.data();
}

}  // namespace kox
