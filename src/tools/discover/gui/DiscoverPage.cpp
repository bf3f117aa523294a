#include "tools/discover/gui/DiscoverPage.h"

#include "common/gui/ControlBuilders.h"
#include "common/gui/StatusLabel.h"
#include "common/gui/Twips.h"
#include "desktop/gui/HelpDocuments.h"
#include "tools/discover/DiscoverScan.h"
#include "tools/gui/LvCopyToClipboard.h"
#include "tools/gui/ToolTabs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kox {

namespace {

QLabel *countLabel(QWidget *parent, const QString &name, const QString &toolTip) {
    auto *label = new StatusLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAutoFillBackground(true);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setToolTip(toolTip);
    return label;
}

}  // namespace

DiscoverPage::DiscoverPage(const ToolContext &context, QWidget *parent)
    : ToolPage(ToolTabs::discover(), parent),
      m_context(context),
      m_scan(own(std::make_unique<DiscoverScan>(*this, context))) {
    setObjectName(QStringLiteral("Frame1_1"));

    auto *heading = new QLabel(QStringLiteral("Scan IP Range"), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);

    txtStart = setupLineEdit(this, QStringLiteral("txtStart"), QString());
    txtStart->setToolTip(QStringLiteral(" Enter the first IP address to start Scanning "));
    txtEnd = setupLineEdit(this, QStringLiteral("txtEnd"), QString());
    txtEnd->setToolTip(QStringLiteral(" Enter the last IP address to Scan"));
    txtWait = setupLineEdit(this, QStringLiteral("txtWait"), DiscoverScan::kDefaultWait, 4, Qt::AlignCenter);
    txtWait->setToolTip(QStringLiteral(" Enter the time to wait for a response from the Host "));
    setDigitsWidth(txtWait, 4);

    ChkFindHost = setupCheckBox(this, QStringLiteral("ChkFindHost"), QStringLiteral("Find Hostnames"));
    ChkFindHost->setToolTip(QStringLiteral("Finds DNS host name"));
    auto *longer = new QLabel(QStringLiteral("( Longer Scan )"), this);
    QPalette red = longer->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    longer->setPalette(red);

    Option1_0 = setupRadio(this, QStringLiteral("Option1_0"), QStringLiteral("Use ICMP Ping to Scan "));
    Option1_1 = setupRadio(this, QStringLiteral("Option1_1"), QStringLiteral("Use TCP Port to Scan"));
    Option1_0->setChecked(true);
    auto *mode = new QButtonGroup(this);
    mode->addButton(Option1_0);
    mode->addButton(Option1_1);
    txtPort = setupLineEdit(this, QStringLiteral("txtPort"), QString(), 6);
    txtPort->setToolTip(QStringLiteral(" Enter the TCP port to use for Scan"));
    setDigitsWidth(txtPort, 4);

    CMDRunD = setupButton(this, QStringLiteral("CMDRunD"), QStringLiteral("&Scan"),
                          QStringLiteral(" Start Scanning "));
    CMDResetD = setupButton(this, QStringLiteral("CMDResetD"), QStringLiteral("&Reset"),
                            QStringLiteral(" Reset the form fields "));
    Help2 = setupButton(this, QStringLiteral("Help2"), QStringLiteral("&Help"),
                        QStringLiteral(" Display a TCP port summary "));

    lbNhost =
        countLabel(this, QStringLiteral("lbNhost"), QStringLiteral(" Number of Host connections found"));
    lbChost = countLabel(this, QStringLiteral("lbChost"), QStringLiteral(" Current address being Scanned"));
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);

    lstDIS = new QTreeWidget(this);
    lstDIS->setObjectName(QStringLiteral("lstDIS"));
    lstDIS->setHeaderLabels({QStringLiteral("Host"), QStringLiteral("Hostname"), QStringLiteral("port"),
                             QStringLiteral("Delay")});
    lstDIS->setRootIsDecorated(false);
    lstDIS->setUniformRowHeights(true);
    lstDIS->setAllColumnsShowFocus(true);
    lstDIS->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstDIS->setColumnWidth(0, 90);
    lstDIS->setColumnWidth(1, 85);
    lstDIS->setColumnWidth(2, 45);
    addResultList(lstDIS);
    // The copy is made whenever the menu closes, chosen or not, and with no
    // row selected too (the heading line alone).
    installCopyPopup(lstDIS, CopyWhen::Always);

    // The fields and counters keep a column of their own on the left; the
    // list takes the rest of the tab.
    auto *fields = new QGridLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setVerticalSpacing(3);
    int row = 0;
    fields->addWidget(new QLabel(QStringLiteral("Start IP"), this), row, 0);
    fields->addWidget(txtStart, row++, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("End IP"), this), row, 0);
    fields->addWidget(txtEnd, row++, 1, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("Timeout"), this), row, 0);
    fields->addWidget(txtWait, row, 1);
    fields->addWidget(new QLabel(QStringLiteral("milliseconds   "), this), row++, 2, 1, 2);
    fields->addWidget(ChkFindHost, row, 0, 1, 2);
    fields->addWidget(longer, row++, 2, 1, 2);
    fields->addWidget(Option1_0, row++, 0, 1, 4);
    fields->addWidget(Option1_1, row, 0, 1, 2);
    auto *portRow = new QHBoxLayout;
    portRow->setSpacing(6);
    portRow->addWidget(new QLabel(QStringLiteral("Port"), this));
    portRow->addWidget(txtPort);
    portRow->addStretch(1);
    fields->addLayout(portRow, row++, 2, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CMDRunD);
    buttons->addWidget(CMDResetD);
    buttons->addWidget(Help2);
    fields->addLayout(buttons, row++, 0, 1, 4);
    fields->addWidget(new QLabel(QStringLiteral("Host Found"), this), row, 0);
    fields->addWidget(lbNhost, row++, 1);
    fields->addWidget(new QLabel(QStringLiteral("Now Scanning "), this), row, 0);
    fields->addWidget(lbChost, row++, 1, 1, 3);
    fields->setRowStretch(row, 1);
    fields->setColumnStretch(3, 1);
    auto *left = new QWidget(this);
    left->setLayout(fields);

    auto *body = new QHBoxLayout;
    body->addWidget(left);
    body->addWidget(lstDIS, 1, Qt::AlignLeft | Qt::AlignTop);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 4, 6, 4);
    outer->setSpacing(3);
    outer->addWidget(heading);
    outer->addLayout(body, 1);
    outer->addWidget(lblStatus);
    lblStatus->hide();
    // The list is 4000 twips narrower and 800 lower than the tab; the fields
    // take the room beside it.
    left->setFixedWidth(widthBeside(4000, *body));
    followFrame(lstDIS, QSize(4000, 800));

    connect(CMDRunD, &QPushButton::clicked, this, [this] { m_scan.run(); });
    connect(CMDResetD, &QPushButton::clicked, this, [this] { m_scan.Reset(); });
    connect(Help2, &QPushButton::clicked, this, [this] { openHelp(m_context, kPortsDocument); });
    connect(Option1_0, &QRadioButton::toggled, this, &DiscoverPage::updatePortBox);
    updatePortBox();
}

DiscoverPage::~DiscoverPage() = default;

QString DiscoverPage::startText() const {
    return txtStart->text();
}

QString DiscoverPage::endText() const {
    return txtEnd->text();
}

QString DiscoverPage::waitText() const {
    return txtWait->text();
}

void DiscoverPage::setWaitText(const QString &text) {
    txtWait->setText(text);
}

void DiscoverPage::setStartText(const QString &text) {
    txtStart->setText(text);
}

void DiscoverPage::setEndText(const QString &text) {
    txtEnd->setText(text);
}

void DiscoverPage::setPortText(const QString &text) {
    txtPort->setText(text);
}

void DiscoverPage::setFindHostnames(bool ticked) {
    ChkFindHost->setChecked(ticked);
}

void DiscoverPage::focusStart() {
    txtStart->setFocus();
}

bool DiscoverPage::tcpMode() const {
    return Option1_1->isChecked();
}

QString DiscoverPage::portText() const {
    return txtPort->text();
}

bool DiscoverPage::findHostnames() const {
    return ChkFindHost->isChecked();
}

void DiscoverPage::setScanning(bool scanning) {
    setBusyCursor(scanning);
    txtWait->setEnabled(!scanning);
}

void DiscoverPage::clearList() {
    lstDIS->clear();
}

void DiscoverPage::insertRow(const DiscoverRow &row) {
    auto *item = new QTreeWidgetItem(QStringList{row.Host, row.Hostname, row.port, row.Delay});
    lstDIS->insertTopLevelItem(0, item);
}

int DiscoverPage::rowCount() const {
    return lstDIS->topLevelItemCount();
}

void DiscoverPage::removeBottomRow() {
    delete lstDIS->takeTopLevelItem(lstDIS->topLevelItemCount() - 1);
}

void DiscoverPage::setHostsFound(const QString &text) {
    lbNhost->setText(text);
}

void DiscoverPage::setNowScanning(const QString &text) {
    lbChost->setText(text);
}

void DiscoverPage::setStatus(const QString &text) {
    lblStatus->setText(text);
    lblStatus->setVisible(!text.isEmpty());
}

void DiscoverPage::updatePortBox() {
    txtPort->setEnabled(Option1_1->isChecked());
}

}  // namespace kox
