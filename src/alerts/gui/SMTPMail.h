#pragma once

#include "common/ClockTicker.h"
#include "common/RunSource.h"
#include "common/ScanResult.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QPlainTextEdit;
class QPushButton;

namespace kox {

class Clock;
class EventLog;
class SMTP;
struct MonitorSettings;

// The alert mail window "Korvane-OX SMTP": composes the alert mail from the
// event log, sends it with its SMTP component and shows the live transcript.
class SMTPMail : public QWidget {
    Q_OBJECT
public:
    // The program's own sender text for the "FROM:" header.
    static const QString SenderAddress;
    static constexpr Millis LogRefresh{100};

    SMTPMail(Clock &clock, const MonitorSettings &settings, const EventLog &log, QWidget *parent = nullptr);
    ~SMTPMail() override;

    // Shows the window, composes the mail and sends it; returns when the
    // dialogue has ended. result().Status is "XE Email Error" after a failure.
    QCoro::Task<> load();
    // The same with another subject and body (the recovery notice); the
    // headers and the dialogue are those of the alert mail.
    QCoro::Task<> load(QString subject, QString body);
    bool isSending() const;
    const ScanResult &result() const { return m_result; }

    SMTP &smtp() { return *m_smtp; }
    QPlainTextEdit *txtLog() const { return m_txtLog; }
    QPushButton *Command1() const { return m_command1; }
    const ClockTicker &tmrLog() const { return m_tmrLog; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refreshLog();

    const MonitorSettings &m_settings;
    const EventLog &m_log;
    ScanResult m_result;
    QString m_shownLog;  // the transcript txtLog shows
    SMTP *m_smtp;
    QPlainTextEdit *m_txtLog;
    QPushButton *m_command1;
    ClockTicker m_tmrLog;
    RunSource m_life;
};

}  // namespace kox
