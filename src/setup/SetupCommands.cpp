#include "setup/SetupCommands.h"

#include "probes/Resolver.h"
#include "setup/SetupRules.h"
#include "store/IniFile.h"
#include "store/SettingsStore.h"

#include <utility>

namespace kox {

namespace {

// The settings store ignores a failing write, so Save reads the file back
// before it tells the user the settings were saved.
bool fileHoldsTexts(const QString &iniPath, const SaveTexts &texts) {
    const std::pair<const char *, const QString &> keys[] = {
        {"MyName", texts.MyName},   {"RunInt", texts.RunInt},     {"Schedule", texts.Schedule},
        {"Email", texts.Email},     {"Page", texts.Page},         {"Dial#", texts.Dial},
        {"ComP", texts.ComP},       {"NTFY", texts.NTFY},         {"oneMail", texts.oneMail},
        {"Ping", texts.Ping},       {"PortA", texts.PortA},       {"PortB", texts.PortB},
        {"Log", texts.Log},         {"SMTPml", texts.SMTPml},     {"SMTPserv", texts.SMTPserv},
        {"SMTPsec", texts.SMTPsec}, {"SMTPuser", texts.SMTPuser}, {"PageMode", texts.PageMode},
        {"Recover", texts.Recover}, {"Notify", texts.Notify},
    };
    const QString section = QStringLiteral("Setup");
    const IniFile written = IniFile::load(iniPath);
    // The expected values pass through the same rules (line breaks, blanks) as the written ones.
    IniFile expected;
    for (const auto &[key, text] : keys) {
        expected.setValue(section, QLatin1String(key), text);
        if (written.value(section, QLatin1String(key)) != expected.value(section, QLatin1String(key))) {
            return false;
        }
    }
    // Left out of a file that never held them: missing reads as "0" (the
    // metrics address as empty).
    expected.setValue(section, QStringLiteral("Metrics"), texts.Metrics);
    return written.value(section, QStringLiteral("ToolsKeepsMonitor")).value_or(QStringLiteral("0")) ==
               texts.ToolsKeepsMonitor &&
           written.value(section, QStringLiteral("AddrFamily")).value_or(QStringLiteral("0")) ==
               texts.AddrFamily &&
           written.value(section, QStringLiteral("Metrics")).value_or(QString()) ==
               expected.value(section, QStringLiteral("Metrics")).value_or(QString());
}

// The resolver follows the running settings each time they change.
void applyAddrFamily(const MonitorSettings &settings) {
    setAddrFamily(addrFamilyFromSetting(settings.AddrFamily));
}

}  // namespace

HostListing SetupCommands::refresh(SetupValues &values) {
    HostListing listing = HostListEditor(m_settings).list();
    if (!listing.opened) {
        return listing;
    }
    ReloadSettings(m_settings);
    applyAddrFamily(m_settings);
    loadSetupValues(m_settings, values);
    return listing;
}

SetupOutcome SetupCommands::apply(SetupValues &values) {
    storeSetupValues(values, m_settings, PortReading::WholeText);
    applyAddrFamily(m_settings);
    makeOptionPairsConsistent(values);
    const IntervalVerdict verdict = judgeRunInterval(values.runInterval);
    if (verdict != IntervalVerdict::InRange) {
        return {intervalMessage(verdict), true, false, {}};
    }
    return {QStringLiteral("New Configuration Applied but not Saved"), false, false, {}};
}

SetupOutcome SetupCommands::save(SetupValues &values) {
    storeSetupValues(values, m_settings, PortReading::LeadingNumber);
    applyAddrFamily(m_settings);
    makeOptionPairsConsistent(values);
    const IntervalVerdict verdict = judgeRunInterval(values.runInterval);
    if (verdict != IntervalVerdict::InRange) {
        return {intervalMessage(verdict), false, false, {}};
    }
    MonitorSettings saved = m_settings;
    ReloadSettings(saved);
    const SmtpLogin loginBefore{saved.SMTPserv, saved.SMTPuser};
    const SaveTexts texts = saveTextsOf(values, m_settings);
    SaveSettings(m_settings, texts);
    if (!fileHoldsTexts(m_settings.IniFile, texts)) {
        return {QStringLiteral("New Configuration Applied but not Saved: the settings file %1 could not be "
                               "written.")
                    .arg(m_settings.IniFile),
                false, false, loginBefore};
    }
    return {QStringLiteral("New Configuration Applied and Saved"), false, true, loginBefore};
}

}  // namespace kox
