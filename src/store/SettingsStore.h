#pragma once

#include "store/MonitorSettings.h"

#include <QString>

namespace kox {

// The Monitor window's outer size in twips, carried by "NetWidth"/"NetHeight".
struct WindowSizeTwips {
    int width = 7992;
    int height = 5940;
};

// The texts Save writes, one per key (see SaveSettings for their order).
struct SaveTexts {
    QString MyName, RunInt, Schedule, Email, Page, Dial, ComP, NTFY, oneMail, Ping, PortA, PortB, Log, SMTPml,
        SMTPserv, SMTPsec, SMTPuser, PageMode, Recover, Notify;
    // Written only when it is not "0" or the file already holds the key, so
    // that a file whose user never chose it stays as it was.
    QString ToolsKeepsMonitor = QStringLiteral("0");
    // The same for the order host names are resolved in.
    QString AddrFamily = QStringLiteral("0");
    // The same for the metrics address, when it is not empty.
    QString Metrics;
};

// The start-up load: fills AppPath and IniFile from appPath, then every key.
// It starts from a record whose numbers are all 0, so a key whose value does not
// fit its field leaves that field at 0; on a re-read such a key leaves the value
// the field had. Texts are cut to 127 characters ("SMTPserv" and "ComDevice": 255);
// the host file path is read whole. A settings file that is there but is not
// read (no regular file, too large, no access, an encoding it cannot keep)
// gives every default and is never written; `problem` then gets a message
// that says so. Temporary files that a killed write left beside the settings
// file and the host file are removed.
WindowSizeTwips LoadSettings(MonitorSettings &settings, const QString &appPath, QString *problem = nullptr);
// The re-read of the Setup dialog: every key but "HostFile", "NetWidth", "NetHeight"
// ("SMTPserv" cut to 127 characters here).
void ReloadSettings(MonitorSettings &settings);
// Writes the keys in the order "MyName", "RunInt", "Schedule", "Email", "Page",
// "Dial#", "ComP", "NTFY", "oneMail", "Ping", "PortA", "PortB", "Log", "SMTPml",
// "SMTPserv", then the newer keys "SMTPsec", "SMTPuser", "PageMode", "Recover",
// "Notify", then "ToolsKeepsMonitor" and "AddrFamily", each when it is not "0"
// or the file already holds it, then "Metrics" when it is not empty or the
// file already holds it, in one replacement of the file. A failing write is
// ignored.
void SaveSettings(const MonitorSettings &settings, const SaveTexts &texts);
void WriteHostFileSetting(MonitorSettings &settings, const QString &path);
void WriteWindowSize(const MonitorSettings &settings, int widthTwips, int heightTwips);

// The SNMP version the tools use with a host ("1" or "2c"), kept in the
// section [SnmpVersion] under the host's name as typed (without blanks around
// it, an IPv6 address without its brackets): "1" for a host never set. A
// write that changes nothing leaves the file as it is, so that a file whose
// user never chose "2c" stays as it was.
QString ReadSnmpVersion(const MonitorSettings &settings, const QString &host);
void WriteSnmpVersion(const MonitorSettings &settings, const QString &host, const QString &version);

// The version 3 choices the tools use with a host, all but the passwords
// (which only the desktop's secret store holds): kept like the version, in the
// sections [SnmpV3User], [SnmpV3Level], [SnmpV3Auth] and [SnmpV3Priv] under
// the host's name. A host never set reads an empty user, "noAuthNoPriv",
// "SHA" and "AES"; a write puts into the file only the choices that differ
// from what it reads.
struct SnmpV3Choice {
    QString User;
    QString Level;
    QString Auth;
    QString Priv;
};
SnmpV3Choice ReadSnmpV3Choice(const MonitorSettings &settings, const QString &host);
void WriteSnmpV3Choice(const MonitorSettings &settings, const QString &host, const SnmpV3Choice &choice);

// The folder of MIB files whose names the SNMP browser shows, kept as the key
// "MibFolder" of the section [Snmp]: empty for none, the default. It is
// written only when the user chooses a folder.
QString ReadMibFolder(const MonitorSettings &settings);
void WriteMibFolder(const MonitorSettings &settings, const QString &folder);

// The placeholder default of "SMTPserv".
QString defaultSmtpServer();

}  // namespace kox
