#include "store/SettingsStore.h"

#include "store/IniFile.h"
#include "store/StoreFile.h"

#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>

namespace kox {

namespace {

const QString kSection = QStringLiteral("Setup");
constexpr int kTextChars = 127;
constexpr int kLongTextChars = 255;
// A path is read whole (up to the system's path limit): a path cut short names
// another file, which the start-up would then create empty.
constexpr int kPathChars = 4095;

QString readText(const IniFile &ini, const char *key, const QString &defaultValue = {},
                 int maxChars = kTextChars) {
    return ini.readString(kSection, QLatin1String(key), defaultValue, maxChars);
}

// A value that does not fit the field leaves the field as it was.
template <typename Field>
void readInteger(const IniFile &ini, const char *key, Field &field, Field defaultValue) {
    const qint64 value = ini.readInt(kSection, QLatin1String(key), defaultValue);
    if (value >= std::numeric_limits<Field>::min() && value <= std::numeric_limits<Field>::max()) {
        field = static_cast<Field>(value);
    }
}

QString withoutTrailingSeparators(QString path) {
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

QString number(qint64 value) {
    return QString::number(value);
}

// Writes the keys in their order in one replacement of the file. A failing
// write is ignored.
void writeKeys(const QString &iniPath, std::initializer_list<std::pair<QString, QString>> keys) {
    const auto setKeys = [&keys](IniFile &ini) {
        for (const auto &[key, text] : keys) {
            ini.setValue(kSection, key, text);
        }
    };
    IniFile::update(iniPath, setKeys);
}

// The keys of mail security, SMS and the recovery and desktop notices; both
// loads read them alike.
void readNewerKeys(const IniFile &ini, MonitorSettings &settings) {
    readInteger<qint16>(ini, "SMTPsec", settings.SMTPsec, 0);
    settings.SMTPuser = readText(ini, "SMTPuser", {}, kLongTextChars);
    readInteger<qint16>(ini, "PageMode", settings.PageMode, 0);
    readInteger<qint16>(ini, "Recover", settings.Recover, 0);
    readInteger<qint16>(ini, "Notify", settings.Notify, 0);
    readInteger<qint16>(ini, "ToolsKeepsMonitor", settings.ToolsKeepsMonitor, 0);
    readInteger<qint16>(ini, "AddrFamily", settings.AddrFamily, 0);
    settings.Metrics = readText(ini, "Metrics").trimmed();
}

}  // namespace

QString defaultSmtpServer() {
    return QStringLiteral("smtp.example.com");
}

WindowSizeTwips LoadSettings(MonitorSettings &settings, const QString &appPath, QString *problem) {
    settings.AppPath = withoutTrailingSeparators(appPath);
    settings.IniFile = settings.AppPath + QStringLiteral("/Korvane.ini");
    // The load starts from a blank record, so a value out of a field's range
    // leaves that field at 0.
    settings.RunInt = settings.ComP = settings.NTFY = settings.Schedule = 0;
    settings.Email = settings.Page = settings.oneMail = settings.SMTPml = 0;
    settings.SMTPsec = settings.PageMode = settings.Recover = settings.Notify = 0;
    settings.ToolsKeepsMonitor = settings.AddrFamily = 0;
    settings.PortA = settings.PortB = 0;

    QString reason;
    const IniFile ini = IniFile::read(settings.IniFile, &reason).value_or(IniFile{});
    if (problem) {
        *problem = reason.isEmpty() ? QString()
                                    : QStringLiteral(
                                          "The settings file %1 cannot be used: %2. The default "
                                          "settings apply, and the file is left as it is.")
                                          .arg(settings.IniFile, reason);
    }
    settings.HostFile = readText(ini, "HostFile", settings.AppPath + QStringLiteral("/Host.dat"), kPathChars);
    // A write killed halfway leaves its temporary file beside the file it was
    // to replace.
    removeLeftoverTemporary(settings.IniFile);
    removeLeftoverTemporary(settings.HostFile);
    settings.MyName = readText(ini, "MyName");
    settings.Dial = readText(ini, "Dial#");
    settings.Ping = readText(ini, "Ping", QStringLiteral("True"));
    settings.Log = readText(ini, "Log", QStringLiteral("True"));
    readInteger<qint16>(ini, "RunInt", settings.RunInt, 5);
    readInteger<qint16>(ini, "ComP", settings.ComP, 1);
    readInteger<qint16>(ini, "NTFY", settings.NTFY, 3);
    readInteger<qint16>(ini, "Schedule", settings.Schedule, 1);
    readInteger<qint16>(ini, "Email", settings.Email, 0);
    readInteger<qint16>(ini, "Page", settings.Page, 0);
    readInteger<qint16>(ini, "oneMail", settings.oneMail, 0);
    readInteger<qint32>(ini, "PortA", settings.PortA, 135);
    readInteger<qint32>(ini, "PortB", settings.PortB, 23);
    readInteger<qint16>(ini, "SMTPml", settings.SMTPml, 25);
    settings.SMTPserv = readText(ini, "SMTPserv", defaultSmtpServer(), kLongTextChars);
    settings.ComDevice = readText(ini, "ComDevice", {}, kLongTextChars);
    readNewerKeys(ini, settings);

    WindowSizeTwips size;
    readInteger<int>(ini, "NetWidth", size.width, size.width);
    readInteger<int>(ini, "NetHeight", size.height, size.height);
    return size;
}

void ReloadSettings(MonitorSettings &settings) {
    const IniFile ini = IniFile::load(settings.IniFile);
    settings.MyName = readText(ini, "MyName");
    settings.Dial = readText(ini, "Dial#");
    settings.Ping = readText(ini, "Ping", QStringLiteral("True"));
    settings.Log = readText(ini, "Log", QStringLiteral("True"));
    readInteger<qint16>(ini, "RunInt", settings.RunInt, 5);
    readInteger<qint32>(ini, "PortA", settings.PortA, 135);
    readInteger<qint32>(ini, "PortB", settings.PortB, 23);
    readInteger<qint16>(ini, "ComP", settings.ComP, 1);
    readInteger<qint16>(ini, "NTFY", settings.NTFY, 3);
    readInteger<qint16>(ini, "Schedule", settings.Schedule, 1);
    readInteger<qint16>(ini, "Email", settings.Email, 0);
    readInteger<qint16>(ini, "Page", settings.Page, 0);
    readInteger<qint16>(ini, "oneMail", settings.oneMail, 0);
    readInteger<qint16>(ini, "SMTPml", settings.SMTPml, 25);
    settings.SMTPserv = readText(ini, "SMTPserv", defaultSmtpServer());
    settings.ComDevice = readText(ini, "ComDevice", {}, kLongTextChars);
    readNewerKeys(ini, settings);
}

void SaveSettings(const MonitorSettings &settings, const SaveTexts &texts) {
    const std::pair<QString, QString> keys[] = {
        {QStringLiteral("MyName"), texts.MyName},     {QStringLiteral("RunInt"), texts.RunInt},
        {QStringLiteral("Schedule"), texts.Schedule}, {QStringLiteral("Email"), texts.Email},
        {QStringLiteral("Page"), texts.Page},         {QStringLiteral("Dial#"), texts.Dial},
        {QStringLiteral("ComP"), texts.ComP},         {QStringLiteral("NTFY"), texts.NTFY},
        {QStringLiteral("oneMail"), texts.oneMail},   {QStringLiteral("Ping"), texts.Ping},
        {QStringLiteral("PortA"), texts.PortA},       {QStringLiteral("PortB"), texts.PortB},
        {QStringLiteral("Log"), texts.Log},           {QStringLiteral("SMTPml"), texts.SMTPml},
        {QStringLiteral("SMTPserv"), texts.SMTPserv}, {QStringLiteral("SMTPsec"), texts.SMTPsec},
        {QStringLiteral("SMTPuser"), texts.SMTPuser}, {QStringLiteral("PageMode"), texts.PageMode},
        {QStringLiteral("Recover"), texts.Recover},   {QStringLiteral("Notify"), texts.Notify},
    };
    IniFile::update(settings.IniFile, [&keys, &texts](IniFile &ini) {
        for (const auto &[key, text] : keys) {
            ini.setValue(kSection, key, text);
        }
        // A key the user never chose stays out of the file; once it is there
        // it follows the choice, back to "0" too.
        const std::pair<QString, const QString &> chosenKeys[] = {
            {QStringLiteral("ToolsKeepsMonitor"), texts.ToolsKeepsMonitor},
            {QStringLiteral("AddrFamily"), texts.AddrFamily},
        };
        for (const auto &[key, text] : chosenKeys) {
            if (text != QLatin1String("0") || ini.value(kSection, key)) {
                ini.setValue(kSection, key, text);
            }
        }
        const QString metricsKey = QStringLiteral("Metrics");
        if (!texts.Metrics.isEmpty() || ini.value(kSection, metricsKey)) {
            ini.setValue(kSection, metricsKey, texts.Metrics);
        }
    });
}

namespace {

const QString kSnmpVersionSection = QStringLiteral("SnmpVersion");
const QString kSnmpVersionDefault = QStringLiteral("1");

// A host name that can stand as a key: not empty, no "=" (it would end the
// key) and no ";" or "[" first (a comment, a section).
bool hostKeyUsable(const QString &host) {
    return !host.isEmpty() && !host.contains(QLatin1Char('=')) && !host.startsWith(QLatin1Char(';')) &&
           !host.startsWith(QLatin1Char('['));
}

// The key of a host's SNMP version: the host as typed, an IPv6 address in
// brackets without them ("[fd00::2]" is the host "fd00::2").
QString snmpHostKey(const QString &host) {
    const QString key = host.trimmed();
    if (key.size() > 2 && key.startsWith(QLatin1Char('[')) && key.endsWith(QLatin1Char(']')) &&
        key.contains(QLatin1Char(':'))) {
        return key.mid(1, key.size() - 2);
    }
    return key;
}

}  // namespace

QString ReadSnmpVersion(const MonitorSettings &settings, const QString &host) {
    const QString key = snmpHostKey(host);
    if (!hostKeyUsable(key)) {
        return kSnmpVersionDefault;
    }
    const IniFile ini = IniFile::load(settings.IniFile);
    return ini.readString(kSnmpVersionSection, key, kSnmpVersionDefault, kTextChars).trimmed();
}

void WriteSnmpVersion(const MonitorSettings &settings, const QString &host, const QString &version) {
    const QString key = snmpHostKey(host);
    if (!hostKeyUsable(key) || settings.IniFile.isEmpty()) {
        return;
    }
    if (IniFile::load(settings.IniFile)
            .readString(kSnmpVersionSection, key, kSnmpVersionDefault, kTextChars) == version) {
        return;
    }
    IniFile::update(settings.IniFile, [&](IniFile &ini) { ini.setValue(kSnmpVersionSection, key, version); });
}

namespace {

struct V3Key {
    const char *section;
    const char *fallback;
    QString SnmpV3Choice::*field;
};
const V3Key kV3Keys[] = {
    {"SnmpV3User", "", &SnmpV3Choice::User},
    {"SnmpV3Level", "noAuthNoPriv", &SnmpV3Choice::Level},
    {"SnmpV3Auth", "SHA", &SnmpV3Choice::Auth},
    {"SnmpV3Priv", "AES", &SnmpV3Choice::Priv},
};

}  // namespace

SnmpV3Choice ReadSnmpV3Choice(const MonitorSettings &settings, const QString &host) {
    SnmpV3Choice choice;
    const QString key = host.trimmed();
    const bool usable = hostKeyUsable(key) && !settings.IniFile.isEmpty();
    const IniFile ini = usable ? IniFile::load(settings.IniFile) : IniFile();
    for (const V3Key &k : kV3Keys) {
        const QString fallback = QString::fromLatin1(k.fallback);
        choice.*k.field =
            usable ? ini.readString(QString::fromLatin1(k.section), key, fallback, kTextChars).trimmed()
                   : fallback;
    }
    return choice;
}

void WriteSnmpV3Choice(const MonitorSettings &settings, const QString &host, const SnmpV3Choice &choice) {
    const QString key = host.trimmed();
    if (!hostKeyUsable(key) || settings.IniFile.isEmpty()) {
        return;
    }
    const SnmpV3Choice kept = ReadSnmpV3Choice(settings, host);
    bool changed = false;
    for (const V3Key &k : kV3Keys) {
        changed = changed || kept.*k.field != (choice.*k.field).trimmed();
    }
    if (!changed) {
        return;
    }
    IniFile::update(settings.IniFile, [&](IniFile &ini) {
        for (const V3Key &k : kV3Keys) {
            if (kept.*k.field != (choice.*k.field).trimmed()) {
                ini.setValue(QString::fromLatin1(k.section), key, (choice.*k.field).trimmed());
            }
        }
    });
}

namespace {

const QString kSnmpSection = QStringLiteral("Snmp");
const QString kMibFolderKey = QStringLiteral("MibFolder");

}  // namespace

QString ReadMibFolder(const MonitorSettings &settings) {
    return IniFile::load(settings.IniFile)
        .readString(kSnmpSection, kMibFolderKey, QString(), kPathChars)
        .trimmed();
}

void WriteMibFolder(const MonitorSettings &settings, const QString &folder) {
    if (settings.IniFile.isEmpty() || ReadMibFolder(settings) == folder) {
        return;
    }
    IniFile::update(settings.IniFile,
                    [&](IniFile &ini) { ini.setValue(kSnmpSection, kMibFolderKey, folder); });
}

void WriteHostFileSetting(MonitorSettings &settings, const QString &path) {
    settings.HostFile = path;
    writeKeys(settings.IniFile, {{QStringLiteral("HostFile"), path}});
}

void WriteWindowSize(const MonitorSettings &settings, int widthTwips, int heightTwips) {
    writeKeys(settings.IniFile, {{QStringLiteral("NetWidth"), number(widthTwips)},
                                 {QStringLiteral("NetHeight"), number(heightTwips)}});
}

}  // namespace kox
