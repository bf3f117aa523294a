#include "alerts/gui/TestDialer.h"

#include "alerts/PagerCall.h"
#include "alerts/SmsCall.h"
#include "store/MonitorSettings.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kox {

namespace {

QLineEdit *displayBox(QWidget *parent, const QString &name) {
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setEnabled(false);
    return box;
}

}  // namespace

TestDialer::TestDialer(Clock &clock, const MonitorSettings &settings, EventLog &log,
                       std::function<void()> resetAlertsInStreak, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_settings(settings),
      m_call(new PagerCall(clock, settings, log, resetAlertsInStreak, this)),
      m_sms(new SmsCall(clock, settings, log, std::move(resetAlertsInStreak), this)),
      m_active(m_call),
      m_txtPhone(displayBox(this, QStringLiteral("TxtPhone"))),
      m_txtCom(displayBox(this, QStringLiteral("TxtCom"))),
      m_txtDisplay(displayBox(this, QStringLiteral("TxtDisplay"))),
      m_label4(new QLabel(QStringLiteral("0"), this)),
      m_text1(new QLineEdit(QStringLiteral("Wait"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("TestDialer"));
    setWindowTitle(QStringLiteral("Korvane-OX Dialer"));
    m_label4->setObjectName(QStringLiteral("Label4"));
    m_label4->setFrameShape(QFrame::Box);
    m_label4->setAlignment(Qt::AlignCenter);
    m_label4->setMinimumWidth(40);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setFrame(false);
    m_text1->setReadOnly(true);
    m_text1->setFocusPolicy(Qt::NoFocus);
    m_cancel->setObjectName(QStringLiteral("Cancel"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Phone Number"), this), 0, 0);
    grid->addWidget(m_txtPhone, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Com"), this), 0, 1);
    grid->addWidget(m_txtCom, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Status"), this), 2, 0, 1, 2);
    grid->addWidget(m_txtDisplay, 3, 0, 1, 2);
    auto *progress = new QHBoxLayout;
    progress->addWidget(m_label4);
    progress->addWidget(m_text1);
    progress->addStretch();
    progress->addWidget(m_cancel);
    grid->addLayout(progress, 4, 0, 1, 2);

    connect(m_call, &PagerCall::textsChanged, this, &TestDialer::showTexts);
    connect(m_sms, &SmsCall::textsChanged, this, &TestDialer::showTexts);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_active->Cancel(); });
}

TestDialer::~TestDialer() = default;

QCoro::Task<int> TestDialer::load() {
    show();
    const RunToken alive = m_life.token();
    const int code = co_await Calling();
    if (alive) {
        close();
    }
    co_return code;
}

void TestDialer::setFailingHosts(const QStringList &hosts) {
    m_sms->setFailingHosts(hosts);
}

QCoro::Task<int> TestDialer::Calling() {
    m_calling = true;
    const bool sms = m_settings.PageMode == 1;
    m_active = sms ? static_cast<ModemCall *>(m_sms) : m_call;
    const RunToken alive = m_life.token();
    int code = 0;
    if (sms) {
        code = co_await m_sms->Calling();
    } else {
        code = co_await m_call->Calling();
    }
    if (alive) {
        m_calling = false;
    }
    co_return code;
}

void TestDialer::closeEvent(QCloseEvent *event) {
    // Closing the window mid-call ends the call as Cancel does; the window goes
    // once the call has logged its row.
    if (m_calling) {
        m_active->Cancel();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TestDialer::showTexts() {
    m_txtPhone->setText(m_active->phoneText());
    m_txtCom->setText(m_active->comText());
    // A modem's answer spans lines; the one-line box shows it on one.
    m_txtDisplay->setText(m_active->displayText().simplified());
    m_label4->setText(QString::number(m_active->counter()));
}

}  // namespace kox
