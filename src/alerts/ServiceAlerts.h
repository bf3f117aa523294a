#pragma once

#include "alerts/AlertActions.h"
#include "common/RunSource.h"

#include <QObject>

#include <functional>

namespace kox {

class AlertMailer;
class Clock;
class EventLog;
class PagerCall;
class SecretStore;
class SmsCall;
struct MonitorSettings;

// The alerts of the monitor without windows, for the monitor that runs as a
// service: the alert and recovery mails through the mailer, the modem alert (a
// pager call, or an SMS in SMS mode) through the call itself. They write the
// same event-log rows as the desktop's alerts; there are no desktop notices.
class ServiceAlerts : public QObject, public AlertActions {
    Q_OBJECT
public:
    // `resetAlertsInStreak` is called after a pager call or an SMS that failed.
    ServiceAlerts(Clock &clock, MonitorSettings &settings, EventLog &log,
                  std::function<void()> resetAlertsInStreak, QObject *parent = nullptr);
    ~ServiceAlerts() override;

    // Where the mails read the SMTP login's password; see AlertMailer.
    void setSecretStore(SecretStore *store);

    QCoro::Task<> SendEmail() override;
    QCoro::Task<> Calling() override;
    QCoro::Task<> SendRecovery(QStringList hostsBack) override;
    // Without Setup there is nothing to test from; both copy the values into
    // the running settings and send as an alert would.
    QCoro::Task<> TestEmail(QString address, QString server, QString portText) override;
    QCoro::Task<> TestPage(QString number, QString comText) override;

private:
    QCoro::Task<int> call(QStringList hosts);

    MonitorSettings &m_settings;
    EventLog &m_log;
    std::function<void()> m_resetAlertsInStreak;
    AlertMailer *m_mailer;
    PagerCall *m_pager;
    SmsCall *m_sms;
    bool m_calling = false;
    RunSource m_life;
};

}  // namespace kox
