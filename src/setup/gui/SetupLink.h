#pragma once

namespace kox {

class AlertActions;
class FrmSetup;
class NetView;

// Hooks the Setup dialog to the Monitor window: the window's "&Setup" command
// (after its own reset) shows the dialog, and closing the dialog resets the
// window, which reloads its host list from the current host file. The dialog
// belongs to the window.
FrmSetup *linkSetupDialog(NetView &view, AlertActions &alerts);

}  // namespace kox
