#pragma once

#include <QString>
#include <QtGlobal>

namespace kox {

// The settings record: one field per key of the settings file, the program's one
// instance of it lives as long as the program. Readers take a field's value at
// the moment of use.
struct MonitorSettings {
    QString AppPath;                        // program directory, without a trailing separator
    QString IniFile;                        // AppPath + "/Korvane.ini"
    QString HostFile;                       // "HostFile", a path, never cut
    QString MyName;                         // "MyName": alert mails are sent from and to this address
    QString Dial;                           // "Dial#": the pager number
    QString Ping = QStringLiteral("True");  // exactly "True": ICMP check, else TCP
    QString Log = QStringLiteral("True");   // exactly "True": log successes too
    qint16 RunInt = 5;                      // minutes between passes; 0 = a single pass
    qint16 ComP = 1;                        // serial port number of the modem
    qint16 NTFY = 3;                        // consecutive failing passes that raise an alert
    qint16 Schedule = 1;                    // 2 = Run Monitor (at start-up, and the current run mode)
    qint16 Email = 0;                       // 1 = e-mail alerts enabled
    qint16 Page = 0;                        // 1 = pager alerts enabled
    qint16 oneMail = 0;                     // 1 = only the first alert of a failing period sends
    qint32 PortA = 135;                     // first TCP port of the TCP check
    qint32 PortB = 23;                      // second TCP port, tried when the first fails
    qint16 SMTPml = 25;                     // TCP port of the SMTP server
    QString SMTPserv;                       // "SMTPserv": name or address of the SMTP server
    QString ComDevice;                      // "ComDevice": a serial device path overriding ComP, or ""
    qint16 SMTPsec = 0;                     // "SMTPsec": 0 plain, 1 STARTTLS, 2 TLS from the first byte
    QString SMTPuser;                       // "SMTPuser": login name at the SMTP server, "" = no login
    qint16 PageMode = 0;                    // "PageMode": 0 pager call, 1 SMS through a GSM modem
    qint16 Recover = 0;                     // "Recover": 1 = mail a notice when the errors clear
    qint16 Notify = 0;                      // "Notify": 1 = desktop notifications of alerts
    qint16 ToolsKeepsMonitor = 0;           // "ToolsKeepsMonitor": 1 = opening Tools leaves the run going
    // "AddrFamily": the order host names are resolved in: 0 IPv4 first, 1 IPv6
    // first, 4 IPv4 only, 6 IPv6 only; any other value reads as 0 where used.
    qint16 AddrFamily = 0;
    // "Metrics": where the metrics endpoint listens ("ADDR:PORT"); "" serves none.
    QString Metrics;
};

}  // namespace kox
