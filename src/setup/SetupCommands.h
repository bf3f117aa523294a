#pragma once

#include "setup/HostListEditor.h"
#include "setup/SetupValues.h"
#include "setup/SmtpLogin.h"
#include "store/MonitorSettings.h"

#include <QString>

namespace kox {

// What the dialog does after Apply or Save.
struct SetupOutcome {
    QString message;                // shown in a plain message box
    bool focusRunInterval = false;  // put the focus on the interval box
    bool written = false;           // the settings file was written
    // Save: the SMTP login the settings file held before it was written, whose
    // password the secret store may keep.
    SmtpLogin loginBefore;
};

// The settings commands of the Setup dialog, on the running settings and the
// settings file; `values` is what the dialog's controls hold. Whenever the
// running settings change, the resolver takes their address family order.
class SetupCommands {
public:
    explicit SetupCommands(MonitorSettings &settings) : m_settings(settings) {}

    // Reloads the host list; when the host file can be read, also re-reads the
    // settings file into the running settings and the controls. Changes applied
    // but not saved are lost.
    HostListing refresh(SetupValues &values);
    // Copies the controls into the running settings without writing the file.
    SetupOutcome apply(SetupValues &values);
    // As apply, then writes the settings file when the interval is in range. A
    // file that could not be written is not reported as saved.
    SetupOutcome save(SetupValues &values);

private:
    MonitorSettings &m_settings;
};

}  // namespace kox
