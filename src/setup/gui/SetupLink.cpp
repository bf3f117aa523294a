#include "setup/gui/SetupLink.h"

#include "monitor/gui/NetView.h"
#include "setup/gui/FrmSetup.h"

namespace kox {

FrmSetup *linkSetupDialog(NetView &view, AlertActions &alerts) {
    auto *dialog = new FrmSetup(view.settings(), view.services(), alerts, &view);
    view.links().showSetup = [dialog] { dialog->showSetup(); };
    QObject::connect(dialog, &FrmSetup::exited, &view, [&view] { view.Reset(); });
    return dialog;
}

}  // namespace kox
