#pragma once

#include "common/RunSource.h"

#include <QStringList>
#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kox {

class Clock;
class EventLog;
class ModemCall;
class PagerCall;
class SmsCall;
struct MonitorSettings;

// The dialer window "Korvane-OX Dialer": places one pager call, or sends one
// SMS when the settings' PageMode asks for one, shows its progress, and closes
// itself when the call has ended.
class TestDialer : public QWidget {
    Q_OBJECT
public:
    TestDialer(Clock &clock, const MonitorSettings &settings, EventLog &log,
               std::function<void()> resetAlertsInStreak, QWidget *parent = nullptr);
    ~TestDialer() override;

    // Shows the window, places the call (which logs its row) and closes the
    // window again; returns the call's result code.
    QCoro::Task<int> load();
    QCoro::Task<int> Calling();
    bool isCalling() const { return m_calling; }

    // The hosts an SMS names.
    void setFailingHosts(const QStringList &hosts);

    PagerCall &call() { return *m_call; }
    SmsCall &smsCall() { return *m_sms; }
    QLineEdit *TxtPhone() const { return m_txtPhone; }
    QLineEdit *TxtCom() const { return m_txtCom; }
    QLineEdit *TxtDisplay() const { return m_txtDisplay; }
    QLabel *Label4() const { return m_label4; }
    QPushButton *CancelButton() const { return m_cancel; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showTexts();

    const MonitorSettings &m_settings;
    PagerCall *m_call;
    SmsCall *m_sms;
    ModemCall *m_active;  // the one whose texts show and whom Cancel ends
    QLineEdit *m_txtPhone;
    QLineEdit *m_txtCom;
    QLineEdit *m_txtDisplay;
    QLabel *m_label4;
    QLineEdit *m_text1;
    QPushButton *m_cancel;
    bool m_calling = false;
    RunSource m_life;
};

}  // namespace kox
