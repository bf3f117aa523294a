#pragma once

#include "alerts/AlertActions.h"
#include "alerts/AlertNotices.h"
#include "alerts/PagerCall.h"
#include "common/RunSource.h"
#include "common/Services.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

namespace kox {

class EventLog;
class Notifier;
class SMTPMail;
class SecretStore;
class TestDialer;
struct MonitorSettings;

// The alerts of the monitor: the alert mail with its transcript window and the
// modem alert (a pager call, or an SMS in SMS mode) with its dialer window. Both windows belong to
// `parentWindow` (as separate top-level windows) and are hidden between alerts.
class Alerts : public QObject, public AlertActions {
    Q_OBJECT
public:
    // `resetAlertsInStreak` is called after a pager call that failed (port
    // error or line busy) and after an SMS that failed.
    Alerts(Services services, MonitorSettings &settings, EventLog &log,
           std::function<void()> resetAlertsInStreak, QWidget *parentWindow = nullptr);
    ~Alerts() override;

    void setFailingHosts(const QStringList &hosts) override;
    QCoro::Task<> SendEmail() override;
    QCoro::Task<> Calling() override;
    QCoro::Task<> SendRecovery(QStringList hostsBack) override;
    QCoro::Task<> TestEmail(QString address, QString server, QString portText) override;
    QCoro::Task<> TestPage(QString number, QString comText) override;

    // Where the alert mail and the test mail read the SMTP login's password
    // (SecretStore::smtpKey of "SMTPserv" and "SMTPuser"), at each mail. Without
    // one, a mail with a login fails before it is sent. The store must outlive
    // the alerts.
    void setSecretStore(SecretStore *store);

    SMTPMail *mailWindow() const;
    TestDialer *dialerWindow() const;

    // Where the desktop notices of alerts and recoveries go (see AlertNotices);
    // it must outlive the alerts, or be taken away first.
    void setNotifier(Notifier *notifier) { m_notices.setNotifier(notifier); }

    // The settings' port and COM port texts: whole numbers from 1 to 32767.
    static std::optional<qint16> portValue(const QString &text);

private:
    // The modem alert through the dialer window, with its rows; an SMS names
    // `hosts`. Returns the call's result code.
    QCoro::Task<int> call(QStringList hosts);

    Services m_services;
    MonitorSettings &m_settings;
    EventLog &m_log;
    std::function<void()> m_resetAlertsInStreak;
    QPointer<QWidget> m_parentWindow;
    QPointer<SMTPMail> m_mail;
    QPointer<TestDialer> m_dialer;
    AlertNotices m_notices;
    RunSource m_life;
};

}  // namespace kox
