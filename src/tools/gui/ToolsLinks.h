#pragma once

#include <functional>

namespace kox {

// What the Tools window uses of the Monitor window and the program. Each link
// is optional; an unset link does nothing (an unset showInTray reads as off).
struct ToolsLinks {
    // The Monitor window's "Show in &Tray" is checked: closing the Tools window
    // then unloads it and the program goes on in the tray.
    std::function<bool()> showInTray;
    // "&Monitor": the Monitor window comes back.
    std::function<void()> showMonitor;
    // Closing the Tools window without the tray ends the whole program at once.
    std::function<void()> endProgram;
};

}  // namespace kox
