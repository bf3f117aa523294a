#pragma once

#include "common/ClockTicker.h"
#include "common/RunSource.h"
#include "common/ScanResult.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QPlainTextEdit;
class QPushButton;

namespace kox {

class AlertMailer;
class Clock;
class EventLog;
class SMTP;
class SecretStore;
struct MonitorSettings;

// The alert mail window "Korvane-OX SMTP": sends the alert mail through its
// mailer (AlertMailer) and shows the live transcript of the mailer's SMTP
// component.
class SMTPMail : public QWidget {
    Q_OBJECT
public:
    static constexpr Millis LogRefresh{100};

    SMTPMail(Clock &clock, const MonitorSettings &settings, const EventLog &log, QWidget *parent = nullptr);
    ~SMTPMail() override;

    // Where the SMTP login's password is read at each mail; none: a mail with
    // a login fails before it is sent.
    void setSecretStore(SecretStore *store);

    // Shows the window, composes the mail and sends it; returns when the
    // dialogue has ended. result().Status is "XE Email Error" after a failure.
    // With a login name set, the password is read from the secret store first
    // and forgotten once the dialogue ends.
    QCoro::Task<> load();
    // The same with another subject and body (the recovery notice); the
    // headers and the dialogue are those of the alert mail.
    QCoro::Task<> load(QString subject, QString body);
    bool isSending() const;
    // Why the last mail failed, when the plain dialogue has no words for it
    // (certificate, TLS, login, secret store); empty otherwise.
    QString failureReason() const;
    const ScanResult &result() const;

    SMTP &smtp();
    QPlainTextEdit *txtLog() const { return m_txtLog; }
    QPushButton *Command1() const { return m_command1; }
    const ClockTicker &tmrLog() const { return m_tmrLog; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refreshLog();

    AlertMailer *m_mailer;
    QString m_shownLog;  // the transcript txtLog shows
    QPlainTextEdit *m_txtLog;
    QPushButton *m_command1;
    ClockTicker m_tmrLog;
    RunSource m_life;
};

}  // namespace kox
