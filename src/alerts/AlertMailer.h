#pragma once

#include "common/RunSource.h"
#include "common/ScanResult.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace kox {

class Clock;
class EventLog;
class SMTP;
class SecretStore;
struct MonitorSettings;

// The alert mail without a window: composes the mail from the settings (and
// the alert body from the event log), reads the SMTP login's password from the
// secret store, and sends it with its SMTP component. The mail window shows
// this component's transcript; the headless monitor sends through it alone.
class AlertMailer : public QObject {
    Q_OBJECT
public:
    // The program's own sender text for the "FROM:" header.
    static const QString SenderAddress;
    static const QString AlertSubject;

    AlertMailer(Clock &clock, const MonitorSettings &settings, const EventLog &log,
                QObject *parent = nullptr);
    ~AlertMailer() override;

    // Where the SMTP login's password is read at each mail; none: a mail with
    // a login fails before it is sent.
    void setSecretStore(SecretStore *store) { m_secrets = store; }

    // Composes the alert mail and sends it; returns when the dialogue has
    // ended. result().Status is "XE Email Error" after a failure. With a login
    // name set, the password is read from the secret store first and forgotten
    // once the dialogue ends.
    QCoro::Task<> send();
    // The same with another subject and body (the recovery notice).
    QCoro::Task<> send(QString subject, QString body);
    bool isSending() const;
    // Why the last mail failed, when the plain dialogue has no words for it
    // (certificate, TLS, login, secret store); empty otherwise.
    QString failureReason() const;
    const ScanResult &result() const { return m_result; }

    SMTP &smtp() { return *m_smtp; }

private:
    // Puts the login's password into the component; the reason when it cannot.
    QCoro::Task<QString> readPassword();

    const MonitorSettings &m_settings;
    const EventLog &m_log;
    ScanResult m_result;
    SMTP *m_smtp;
    SecretStore *m_secrets = nullptr;
    bool m_loading = false;  // reading the password, before the dialogue starts
    RunSource m_life;
};

}  // namespace kox
