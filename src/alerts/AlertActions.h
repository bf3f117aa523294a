#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace kox {

// What the run loop and the Setup dialog ask of the alerts. Each call opens its
// own window (the mail transcript or the dialer) and finishes when the mail has
// been sent or has failed, or the call has ended.
class AlertActions {
public:
    virtual ~AlertActions() = default;

    // The hosts that failed the pass of the alert occasion about to be raised,
    // in host-file order; the run loop sets them before it sends.
    virtual void setFailingHosts(const QStringList &hosts) { m_failingHosts = hosts; }
    const QStringList &failingHosts() const { return m_failingHosts; }

    // The alert mail of an alert occasion; adds exactly one event-log row.
    virtual QCoro::Task<> SendEmail() = 0;
    // The pager call of an alert occasion; adds one event-log row per attempt.
    virtual QCoro::Task<> Calling() = 0;
    // The recovery notice of the first clean pass after an alert: one mail
    // naming `hostsBack`, the hosts that failed since the alert and answer
    // again; adds exactly one event-log row. It is mail, not an alert.
    virtual QCoro::Task<> SendRecovery(QStringList hostsBack) {
        Q_UNUSED(hostsBack);
        co_return;
    }

    // Setup's "Test Email": copies address, server and port into the running
    // settings and sends a test mail; the window stays open, no row is written.
    // A port text that is not a whole number leaves the settings intact and says so.
    virtual QCoro::Task<> TestEmail(QString address, QString server, QString portText) = 0;
    // Setup's "Test Page": dials `number` on COM port `comText` with the dialer
    // window; a COM text that is not a whole number leaves the settings intact and says so.
    virtual QCoro::Task<> TestPage(QString number, QString comText) = 0;

    // The channels an alert goes out by, as observers (the metrics) name them.
    enum class Channel { Mail, Pager, Sms };
    // Told of every alert of an alert occasion once it has been sent or has
    // failed (not of tests, nor of recovery notices); empty by default. Each
    // implementation calls reportOutcome once per SendEmail and per Calling.
    using OutcomeHook = std::function<void(Channel channel, bool delivered)>;
    void setOutcomeHook(OutcomeHook hook) { m_outcomeHook = std::move(hook); }

protected:
    void reportOutcome(Channel channel, bool delivered) const {
        if (m_outcomeHook) {
            m_outcomeHook(channel, delivered);
        }
    }

private:
    QStringList m_failingHosts;
    OutcomeHook m_outcomeHook;
};

}  // namespace kox
