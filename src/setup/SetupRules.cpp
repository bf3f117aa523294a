#include "setup/SetupRules.h"

#include "common/TextNumbers.h"
#include "probes/HostAddress.h"

#include <limits>
#include <optional>

namespace kox {

namespace {

const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

template <typename Int>
std::optional<Int> fitting(std::optional<double> number) {
    if (!number) {
        return std::nullopt;
    }
    const qint64 rounded = roundHalfEven(*number);
    if (rounded < std::numeric_limits<Int>::min() || rounded > std::numeric_limits<Int>::max()) {
        return std::nullopt;
    }
    return static_cast<Int>(rounded);
}

template <typename Int>
void storeNumber(Int &field, std::optional<double> number) {
    if (const auto value = fitting<Int>(number)) {
        field = *value;
    }
}

QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

void loadSetupValues(const MonitorSettings &settings, SetupValues &values) {
    values.emailAddress = settings.MyName;
    values.pagerNumber = settings.Dial;
    // Only the exact text "True" means ICMP and "log everything"; any other text
    // behaves as the second option, so that is what the dialog shows.
    values.scanIcmp = settings.Ping == kTrue;
    values.scanTcp = !values.scanIcmp;
    values.logAll = settings.Log == kTrue;
    values.logErrorsOnly = !values.logAll;
    values.runInterval = QString::number(settings.RunInt);
    values.portA = QString::number(settings.PortA);
    values.portB = QString::number(settings.PortB);
    values.comPort = QString::number(settings.ComP);
    values.notifyAfter = QString::number(settings.NTFY);
    values.runOnStart = settings.Schedule == 2;
    values.emailAlert = settings.Email == 1;
    values.pageAlert = settings.Page == 1;
    values.firstAlertOnly = settings.oneMail == 1;
    values.smtpPort = QString::number(settings.SMTPml);
    values.smtpServer = settings.SMTPserv;
    values.smtpSecurity = settings.SMTPsec >= 0 && settings.SMTPsec <= 2 ? settings.SMTPsec : -1;
    values.smtpUser = settings.SMTPuser;
    values.smtpPassword.clear();
    values.sendSms = settings.PageMode == 1;
    values.recoveryNotice = settings.Recover == 1;
    values.desktopNotice = settings.Notify == 1;
    values.toolsKeepMonitor = settings.ToolsKeepsMonitor == 1;
    // A value the program does not know works as the default, so that is shown.
    values.addrFamily = addrFamilySetting(addrFamilyFromSetting(settings.AddrFamily));
    values.metrics = settings.Metrics;
}

void makeOptionPairConsistent(bool &first, bool &second) {
    second = !first;
}

void makeOptionPairsConsistent(SetupValues &values) {
    makeOptionPairConsistent(values.scanIcmp, values.scanTcp);
    makeOptionPairConsistent(values.logAll, values.logErrorsOnly);
}

void storeSetupValues(const SetupValues &values, MonitorSettings &settings, PortReading ports) {
    const auto portNumber = [ports](const QString &text) -> std::optional<double> {
        if (ports == PortReading::WholeText) {
            return wholeNumber(text);
        }
        return leadingNumber(text);
    };
    settings.MyName = values.emailAddress;
    settings.Dial = values.pagerNumber;
    storeNumber(settings.ComP, wholeNumber(values.comPort));
    storeNumber(settings.RunInt, std::optional<double>(leadingNumber(values.runInterval)));
    settings.Ping = values.scanIcmp ? kTrue : kFalse;
    storeNumber(settings.PortA, portNumber(values.portA));
    storeNumber(settings.PortB, portNumber(values.portB));
    settings.Log = values.logAll ? kTrue : kFalse;
    storeNumber(settings.NTFY, wholeNumber(values.notifyAfter));
    settings.oneMail = values.firstAlertOnly ? 1 : 0;
    settings.Email = values.emailAlert ? 1 : 0;
    settings.Schedule = values.runOnStart ? 2 : 1;
    settings.Page = values.pageAlert ? 1 : 0;
    settings.SMTPserv = values.smtpServer;
    storeNumber(settings.SMTPml, wholeNumber(values.smtpPort));
    // With no choice shown (the settings held a value the dialog does not know)
    // the running value stays.
    if (values.smtpSecurity >= 0 && values.smtpSecurity <= 2) {
        settings.SMTPsec = static_cast<qint16>(values.smtpSecurity);
    }
    settings.SMTPuser = values.smtpUser;
    settings.PageMode = values.sendSms ? 1 : 0;
    settings.Recover = values.recoveryNotice ? 1 : 0;
    settings.Notify = values.desktopNotice ? 1 : 0;
    settings.ToolsKeepsMonitor = values.toolsKeepMonitor ? 1 : 0;
    // A stored value the program does not know stays until the user picks
    // another order than the default it works as.
    const int chosen = addrFamilySetting(addrFamilyFromSetting(values.addrFamily));
    if (chosen != addrFamilySetting(addrFamilyFromSetting(settings.AddrFamily))) {
        settings.AddrFamily = static_cast<qint16>(chosen);
    }
    settings.Metrics = values.metrics.trimmed();
}

IntervalVerdict judgeRunInterval(const QString &runIntervalText) {
    const qint64 minutes = roundHalfEven(leadingNumber(runIntervalText));
    if (minutes > 1440) {
        return IntervalVerdict::TooLarge;
    }
    if (minutes < 1) {
        return IntervalVerdict::TooSmall;
    }
    return IntervalVerdict::InRange;
}

QString intervalMessage(IntervalVerdict verdict) {
    switch (verdict) {
        case IntervalVerdict::TooLarge:
            return QStringLiteral("The largest 'Run Loop' Interval possible is 1440 minutes (1 day)");
        case IntervalVerdict::TooSmall:
            return QStringLiteral("The Smallest 'Run Loop' Interval possible is 1 minute");
        case IntervalVerdict::InRange: break;
    }
    return {};
}

SaveTexts saveTextsOf(const SetupValues &values, const MonitorSettings &settings) {
    SaveTexts texts;
    texts.MyName = values.emailAddress;
    texts.RunInt = values.runInterval;
    texts.Schedule = values.runOnStart ? QStringLiteral("2") : QStringLiteral("1");
    texts.Email = flag(values.emailAlert);
    texts.Page = flag(values.pageAlert);
    texts.Dial = values.pagerNumber;
    texts.ComP = values.comPort;
    texts.NTFY = values.notifyAfter;
    texts.oneMail = flag(values.firstAlertOnly);
    texts.Ping = values.scanIcmp ? kTrue : kFalse;
    texts.PortA = QString::number(settings.PortA);
    texts.PortB = QString::number(settings.PortB);
    texts.Log = values.logAll ? kTrue : kFalse;
    texts.SMTPml = QString::number(settings.SMTPml);
    texts.SMTPserv = values.smtpServer;
    texts.SMTPsec = QString::number(settings.SMTPsec);
    texts.SMTPuser = values.smtpUser;
    texts.PageMode = flag(values.sendSms);
    texts.Recover = flag(values.recoveryNotice);
    texts.Notify = flag(values.desktopNotice);
    texts.ToolsKeepsMonitor = flag(values.toolsKeepMonitor);
    texts.AddrFamily = QString::number(settings.AddrFamily);
    texts.Metrics = settings.Metrics;
    return texts;
}

}  // namespace kox
