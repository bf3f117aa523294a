#include "tools/ping/gui/PingPage.h"

#include "common/gui/ControlBuilders.h"
#include "common/gui/Twips.h"
#include "tools/gui/LvCopyToClipboard.h"
#include "tools/gui/ToolTabs.h"
#include "tools/ping/PingTool.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kox {

namespace {

// The list is this much narrower and lower than the tab; the controls' column
// takes the room beside it.
const QSize kListLessTwips(4000, 400);

// Each column starts wide enough for the longest text it usually shows.
void fitColumns(QTreeWidget &list) {
    static const QString widest[] = {QStringLiteral("255.255.255.255  "),
                                     QStringLiteral("X Request Timed Out....  "),
                                     QStringLiteral("255.255.255.255  "),
                                     QStringLiteral("SendARP call failed  "), QStringLiteral("Timeout  ")};
    const QFontMetrics metrics(list.font());
    for (int c = 0; c < list.columnCount(); ++c) {
        list.setColumnWidth(c, metrics.horizontalAdvance(widest[c]) + 8);
    }
}

}  // namespace

const QString &PingPage::waitNoticeText() {
    static const QString text =
        QStringList{QStringLiteral(" Please Wait! "), QStringLiteral("*Pinging Host"),
                    QStringLiteral("*Resolving Host Name"), QStringLiteral("*ARPing For MAC address"),
                    QStringLiteral(" * This may take up to a minute *")}
            .join(QStringLiteral("\r\n"));
    return text;
}

PingPage::PingPage(const ToolContext &context, QWidget *parent)
    : ToolPage(ToolTabs::ping(), parent), m_tool(own(std::make_unique<PingTool>(*this, context))) {
    setObjectName(QStringLiteral("Frame1_2"));

    CboHosts = new QComboBox(this);
    CboHosts->setObjectName(QStringLiteral("CboHosts"));
    CboHosts->setEditable(true);
    CboHosts->setInsertPolicy(QComboBox::NoInsert);
    CboHosts->setToolTip(QStringLiteral(" Select the Host to Ping "));
    addHostPicker(CboHosts);

    txtWaitt = setupLineEdit(this, QStringLiteral("txtWaitt"), PingTool::kDefaultWait, 4, Qt::AlignCenter);
    setDigitsWidth(txtWaitt, 4);

    cmdRunPG = setupButton(this, QStringLiteral("cmdRunPG"), QStringLiteral("&Ping"),
                           QStringLiteral(" Send ICMP Ping to test for Host  "));
    cmdClear = setupButton(this, QStringLiteral("cmdClear"), QStringLiteral("&Reset"),
                           QStringLiteral(" Reset the form fields "));

    Label19 = new QLabel(this);
    Label19->setObjectName(QStringLiteral("Label19"));
    Label19->setAlignment(Qt::AlignCenter);
    Label19->setText(waitNoticeText());
    QPalette darkRed = Label19->palette();
    darkRed.setColor(QPalette::WindowText, QColor(192, 0, 0));
    Label19->setPalette(darkRed);
    QFont bold = Label19->font();
    bold.setBold(true);
    Label19->setFont(bold);
    Label19->setVisible(false);

    lstPING = new QTreeWidget(this);
    lstPING->setObjectName(QStringLiteral("lstPING"));
    lstPING->setHeaderLabels({QStringLiteral("Host"), QStringLiteral("Status"), QStringLiteral("Resolved"),
                              QStringLiteral("MAC"), QStringLiteral("Delay")});
    lstPING->setRootIsDecorated(false);
    lstPING->setUniformRowHeights(true);
    lstPING->setAllColumnsShowFocus(true);
    lstPING->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fitColumns(*lstPING);
    addResultList(lstPING, [this] { fitColumns(*lstPING); });
    // The copy is made whenever the menu closes, chosen or not, and with no
    // row selected too (the heading line alone).
    installCopyPopup(lstPING, CopyWhen::Always);

    auto *fields = new QGridLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    fields->addWidget(CboHosts, row++, 0, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("Timeout sec"), this), row, 0);
    fields->addWidget(txtWaitt, row, 1);
    fields->addWidget(new QLabel(QStringLiteral("milliseconds  "), this), row++, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdRunPG);
    buttons->addWidget(cmdClear);
    fields->addLayout(buttons, row++, 0, 1, 3);
    fields->addWidget(Label19, row++, 0, 1, 3);
    fields->setRowStretch(row, 1);
    fields->setColumnStretch(2, 1);

    auto *left = new QWidget(this);
    left->setLayout(fields);

    auto *body = new QHBoxLayout(this);
    body->addWidget(left);
    body->addWidget(lstPING, 1, Qt::AlignLeft | Qt::AlignTop);
    left->setFixedWidth(widthBeside(kListLessTwips.width(), *body));
    followFrame(lstPING, kListLessTwips);

    connect(cmdRunPG, &QPushButton::clicked, this, [this] { m_tool.run(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { m_tool.Reset(); });
}

PingPage::~PingPage() = default;

QString PingPage::hostText() const {
    return CboHosts->currentText();
}

void PingPage::setHostText(const QString &text) {
    CboHosts->setCurrentIndex(-1);
    CboHosts->setEditText(text);
}

void PingPage::focusHost() {
    CboHosts->setFocus();
}

QString PingPage::waitText() const {
    return txtWaitt->text();
}

void PingPage::setWaitText(const QString &text) {
    txtWaitt->setText(text);
}

void PingPage::setBusy(bool busy) {
    setBusyCursor(busy);
}

void PingPage::setWaitNotice(bool shown) {
    Label19->setVisible(shown);
}

void PingPage::clearList() {
    lstPING->clear();
}

void PingPage::insertRow(const PingRow &row) {
    auto *item = new QTreeWidgetItem(QStringList{row.Host, row.Status, row.Resolved, row.MAC, row.Delay});
    lstPING->insertTopLevelItem(0, item);
}

}  // namespace kox
