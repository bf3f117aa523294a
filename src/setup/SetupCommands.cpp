#include "setup/SetupCommands.h"

#include "monitor/SettingsStore.h"
#include "setup/SetupRules.h"

namespace kox {

HostListing SetupCommands::refresh(SetupValues &values) {
    HostListing listing = HostListEditor(m_settings).list();
    if (!listing.opened) {
        return listing;
    }
    ReloadSettings(m_settings);
    loadSetupValues(m_settings, values);
    return listing;
}

SetupOutcome SetupCommands::apply(SetupValues &values) {
    storeSetupValues(values, m_settings, PortReading::WholeText);
    makeOptionPairsConsistent(values);
    const IntervalVerdict verdict = judgeRunInterval(values.runInterval);
    if (verdict != IntervalVerdict::InRange) {
        return {intervalMessage(verdict), true, false};
    }
    return {QStringLiteral("New Configuration Applied but not Saved"), false, false};
}

SetupOutcome SetupCommands::save(SetupValues &values) {
    storeSetupValues(values, m_settings, PortReading::LeadingNumber);
    makeOptionPairsConsistent(values);
    const IntervalVerdict verdict = judgeRunInterval(values.runInterval);
    if (verdict != IntervalVerdict::InRange) {
        return {intervalMessage(verdict), false, false};
    }
    SaveSettings(m_settings, saveTextsOf(values, m_settings));
    return {QStringLiteral("New Configuration Applied and Saved"), false, true};
}

}  // namespace kox
