#include "setup/gui/SetupGeneralTab.h"

#include "common/gui/ControlBuilders.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kox {

SetupGeneralTab::SetupGeneralTab(QWidget *parent)
    : TabPage(
          {QStringLiteral("General"), kKey, QStringLiteral(" Configure 'Run Loop', Log File and Scan Type ")},
          parent) {
    const SetupValues initial;
    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1_0"));
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(frame);
    auto *column = new QVBoxLayout(frame);

    auto *monitor = new QGroupBox(QStringLiteral("Monitor"), frame);
    auto *monitorLayout = new QGridLayout(monitor);
    Chk1Run = setupCheckBox(monitor, QStringLiteral("Chk1Run"), QStringLiteral("'Run Monitor' &On Start  "));
    TxtRunI = setupLineEdit(monitor, QStringLiteral("TxtRunI"), initial.runInterval, 4, Qt::AlignCenter);
    setDigitsWidth(TxtRunI, 4);
    monitorLayout->addWidget(Chk1Run, 0, 0, 1, 3);
    monitorLayout->addWidget(new QLabel(QStringLiteral("Wait"), monitor), 1, 0);
    monitorLayout->addWidget(TxtRunI, 1, 1);
    monitorLayout->addWidget(new QLabel(QStringLiteral(" Minutes Between Scans"), monitor), 1, 2);
    monitorLayout->addWidget(
        new QLabel(QStringLiteral("Set between 1 Minute and 1440 minutes (1 day)"), monitor), 2, 0, 1, 3);
    ChkToolsKeep = setupCheckBox(monitor, QStringLiteral("ChkToolsKeep"),
                                 QStringLiteral("&Keep monitoring while Tools is open"));
    ChkToolsKeep->setAccessibleName(QStringLiteral("Keep monitoring while Tools is open"));
    ChkToolsKeep->setToolTip(
        QStringLiteral(" Let Run Monitor go on scanning while the Tools window is open; otherwise opening "
                       "Tools stops monitoring "));
    monitorLayout->addWidget(ChkToolsKeep, 3, 0, 1, 3);
    monitorLayout->setColumnStretch(3, 1);
    column->addWidget(monitor);

    auto *log = new QGroupBox(QStringLiteral("Log File "), frame);
    auto *logLayout = new QVBoxLayout(log);
    LogCk0 = setupRadio(log, QStringLiteral("LogCk0"), QStringLiteral("&Log All Events to Log File"));
    LogCk1 = setupRadio(log, QStringLiteral("LogCk1"), QStringLiteral("&Log Only Errors to Log File"));
    LogCk0->setChecked(initial.logAll);
    logLayout->addWidget(LogCk0);
    logLayout->addWidget(LogCk1);
    column->addWidget(log);

    auto *scan = new QGroupBox(QStringLiteral("Scan Type "), frame);
    auto *scanLayout = new QGridLayout(scan);
    PingCk0 =
        setupRadio(scan, QStringLiteral("PingCk0"), QStringLiteral("Scan &Host Using ICMP PING Request"));
    PingCk1 =
        setupRadio(scan, QStringLiteral("PingCk1"), QStringLiteral("Scan &Host Using TCP Port Connections "));
    PingCk0->setChecked(initial.scanIcmp);
    txtPortA = setupLineEdit(scan, QStringLiteral("txtPortA"), initial.portA, 5);
    txtPortB = setupLineEdit(scan, QStringLiteral("txtPortB"), initial.portB, 5);
    setDigitsWidth(txtPortA, 5);
    setDigitsWidth(txtPortB, 5);
    scanLayout->addWidget(PingCk0, 0, 0, 1, 5);
    scanLayout->addWidget(PingCk1, 1, 0, 1, 5);
    scanLayout->addWidget(new QLabel(QStringLiteral("Use TCP Ports"), scan), 2, 0);
    scanLayout->addWidget(txtPortA, 2, 1);
    scanLayout->addWidget(new QLabel(QStringLiteral("and"), scan), 2, 2);
    scanLayout->addWidget(txtPortB, 2, 3);
    scanLayout->setColumnStretch(4, 1);
    column->addWidget(scan);

    // The order host names are looked up in; an address typed as such is
    // always itself.
    auto *names = new QGroupBox(QStringLiteral("Host Names "), frame);
    names->setObjectName(QStringLiteral("FrameAddrFamily"));
    auto *namesLayout = new QHBoxLayout(names);
    CboAddrFamily = new QComboBox(names);
    CboAddrFamily->setObjectName(QStringLiteral("CboAddrFamily"));
    CboAddrFamily->setAccessibleName(QStringLiteral("Look up host names as"));
    CboAddrFamily->setToolTip(
        QStringLiteral(" Which address family a host name is looked up in first, or the only one used "));
    CboAddrFamily->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    CboAddrFamily->addItem(QStringLiteral("IPv4 First, then IPv6"), 0);
    CboAddrFamily->addItem(QStringLiteral("IPv6 First, then IPv4"), 1);
    CboAddrFamily->addItem(QStringLiteral("IPv4 Only"), 4);
    CboAddrFamily->addItem(QStringLiteral("IPv6 Only"), 6);
    auto *namesLabel = new QLabel(QStringLiteral("Look Up &Names As"), names);
    namesLabel->setBuddy(CboAddrFamily);
    namesLayout->addWidget(namesLabel);
    namesLayout->addWidget(CboAddrFamily);
    namesLayout->addStretch(1);
    column->addWidget(names);
    // Where the monitor's results are served for a scraper; empty serves none.
    auto *metrics = new QGroupBox(QStringLiteral("Metrics "), frame);
    metrics->setObjectName(QStringLiteral("FrameMetrics"));
    auto *metricsLayout = new QHBoxLayout(metrics);
    txtMetrics = setupLineEdit(metrics, QStringLiteral("txtMetrics"), initial.metrics, 127);
    txtMetrics->setAccessibleName(QStringLiteral("Serve metrics at"));
    txtMetrics->setToolTip(
        QStringLiteral(" The address and port to serve the results at for scraping, such as "
                       "127.0.0.1:9100 or [::1]:9100; leave empty to serve none "));
    auto *metricsLabel = new QLabel(QStringLiteral("Serve &Metrics At"), metrics);
    metricsLabel->setBuddy(txtMetrics);
    metricsLayout->addWidget(metricsLabel);
    metricsLayout->addWidget(txtMetrics, 1);
    column->addWidget(metrics);
    column->addStretch(1);

    // Each pair is its own exclusive group; both sit in the same frame.
    auto *logGroup = new QButtonGroup(this);
    logGroup->addButton(LogCk0);
    logGroup->addButton(LogCk1);
    auto *scanGroup = new QButtonGroup(this);
    scanGroup->addButton(PingCk0);
    scanGroup->addButton(PingCk1);
    connect(PingCk0, &QRadioButton::toggled, this, &SetupGeneralTab::updatePortBoxes);
    connect(PingCk1, &QRadioButton::toggled, this, &SetupGeneralTab::updatePortBoxes);
    updatePortBoxes();
}

void SetupGeneralTab::readValues(SetupValues &values) const {
    values.runOnStart = Chk1Run->isChecked();
    values.runInterval = TxtRunI->text();
    values.toolsKeepMonitor = ChkToolsKeep->isChecked();
    values.logAll = LogCk0->isChecked();
    values.logErrorsOnly = LogCk1->isChecked();
    values.scanIcmp = PingCk0->isChecked();
    values.scanTcp = PingCk1->isChecked();
    values.portA = txtPortA->text();
    values.portB = txtPortB->text();
    values.addrFamily = CboAddrFamily->currentData().toInt();
    values.metrics = txtMetrics->text();
}

void SetupGeneralTab::showValues(const SetupValues &values) {
    Chk1Run->setChecked(values.runOnStart);
    TxtRunI->setText(values.runInterval);
    ChkToolsKeep->setChecked(values.toolsKeepMonitor);
    setPair(LogCk0, LogCk1, values.logAll);
    setPair(PingCk0, PingCk1, values.scanIcmp);
    txtPortA->setText(values.portA);
    txtPortB->setText(values.portB);
    const int family = CboAddrFamily->findData(values.addrFamily);
    CboAddrFamily->setCurrentIndex(family >= 0 ? family : 0);
    txtMetrics->setText(values.metrics);
    updatePortBoxes();
}

void SetupGeneralTab::uncheckRunOnStart() {
    Chk1Run->setChecked(false);
}

void SetupGeneralTab::focusRunInterval() {
    TxtRunI->setFocus();
}

void SetupGeneralTab::updatePortBoxes() {
    const bool tcp = PingCk1->isChecked();
    txtPortA->setEnabled(tcp);
    txtPortB->setEnabled(tcp);
}

}  // namespace kox
