#include "tools/gui/ToolsWindowHost.h"

#include "tools/gui/ToolPage.h"
#include "tools/gui/frmTools.h"

namespace kox {

ToolsWindowHost::ToolsWindowHost(Services services, MonitorSettings &settings, ToolsLog &log,
                                 ToolsLinks links, std::function<QList<ToolPage *>()> buildPages,
                                 QObject *parent)
    : QObject(parent),
      m_services(services),
      m_settings(settings),
      m_log(log),
      m_links(std::move(links)),
      m_buildPages(std::move(buildPages)) {}

ToolsWindowHost::~ToolsWindowHost() {
    for (const QPointer<frmTools> &window : m_windows) {
        delete window.data();
    }
}

frmTools *ToolsWindowHost::window() const {
    for (const QPointer<frmTools> &window : m_windows) {
        if (window && !window->isUnloaded()) {
            return window;
        }
    }
    return nullptr;
}

void ToolsWindowHost::showTools() {
    frmTools *tools = window();
    if (!tools) {
        m_windows.removeAll(nullptr);
        const QList<ToolPage *> pages = m_buildPages ? m_buildPages() : QList<ToolPage *>();
        tools = new frmTools(m_services, m_settings, m_log, m_links, pages);
        m_windows.append(tools);
    }
    tools->showTools();
    // Every show comes through here, so this fill is also the one a newly
    // built window makes when it first shows.
    tools->reload();
}

}  // namespace kox
