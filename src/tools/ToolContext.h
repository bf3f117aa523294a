#pragma once

#include "common/ScanResult.h"
#include "common/Services.h"

#include <QString>

#include <functional>

namespace kox {

struct MonitorSettings;
class SecretStore;
class SnmpSession;

// What every tool is handed by the Tools window: the program's clock and
// dialogs, the settings record (read at the moment of use), and the tools
// log's `WritelOg`, which adds one row from `result` under the two-letter tool
// code ("PS", "DS", ...). The window outlives its tools.
//
// The SNMP tools (the browser, the graph) share the window's one SNMP session,
// and with it the socket `Winsock2`; a tool handed none makes its own.
// removeTopLogRow takes the top row off the tools log again (a walk that has
// gone past its branch).
struct ToolContext {
    Services services;
    MonitorSettings &settings;
    std::function<void(const QString &code, const ScanResult &result)> WritelOg;
    // The Tools window's one SNMP session (`Winsock2`), shared by the SNMP
    // tools; null where a tool is built on its own (it then makes its own).
    SnmpSession *snmp = nullptr;
    // Removes the top row of the tools log (the browser's walk past its branch).
    std::function<void()> removeTopLogRow = {};
    // The desktop's secret store, where the SNMP tools keep the version 3
    // passwords; null where there is none (a typed password is then used but
    // not kept).
    SecretStore *secrets = nullptr;
};

}  // namespace kox
