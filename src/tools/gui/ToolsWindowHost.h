#pragma once

#include "common/Services.h"
#include "tools/gui/ToolsLinks.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace kox {

class ToolPage;
class ToolsLog;
class frmTools;
struct MonitorSettings;

// Keeps the program's one Tools window: built with fresh pages on the first
// Tools command and again after an unload (closing it with "Show in &Tray"
// checked), shown and reloaded by every Tools command, and deleted at the
// program's end.
class ToolsWindowHost : public QObject {
    Q_OBJECT
public:
    // buildPages makes the tools' pages in tab order, each time a window is built.
    ToolsWindowHost(Services services, MonitorSettings &settings, ToolsLog &log, ToolsLinks links,
                    std::function<QList<ToolPage *>()> buildPages, QObject *parent = nullptr);
    ~ToolsWindowHost() override;

    // The Tools command: shows the window (built when there is none) and
    // refills its host pickers.
    void showTools();
    // The loaded window; null before the first Tools command and after an unload.
    frmTools *window() const;

private:
    Services m_services;
    MonitorSettings &m_settings;
    ToolsLog &m_log;
    ToolsLinks m_links;
    std::function<QList<ToolPage *>()> m_buildPages;
    // An unloaded window deletes itself once its work has ended; until then it
    // is still here, and deleted with the host at the program's end.
    QList<QPointer<frmTools>> m_windows;
};

}  // namespace kox
