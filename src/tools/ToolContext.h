#pragma once

#include "common/ScanResult.h"
#include "common/Services.h"

#include <QString>

#include <functional>

namespace kox {

struct MonitorSettings;

// What every tool is handed by the Tools window: the program's clock and
// dialogs, the settings record (read at the moment of use), and the tools
// log's `WritelOg`, which adds one row from `result` under the two-letter tool
// code ("PS", "DS", ...). The window outlives its tools.
struct ToolContext {
    Services services;
    MonitorSettings &settings;
    std::function<void(const QString &code, const ScanResult &result)> WritelOg;
};

}  // namespace kox
