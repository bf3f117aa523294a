#include "tools/portscan/gui/PortScanPage.h"

#include "common/gui/ControlBuilders.h"
#include "common/gui/StatusLabel.h"
#include "common/gui/TopInsertListView.h"
#include "common/gui/Twips.h"
#include "desktop/gui/HelpDocuments.h"
#include "tools/gui/LvCopyToClipboard.h"
#include "tools/gui/ToolTabs.h"
#include "tools/portscan/PortScanner.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <utility>

namespace kox {

namespace {

const QColor kConnectedColour(24, 228, 3);
const QColor kStatusColour(224, 224, 224);

// A label with a sunken frame, centred bold text and its own background.
QLabel *setupDisplay(QWidget *parent, const QString &name, const QString &toolTip) {
    auto *label = new StatusLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAutoFillBackground(true);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    if (!toolTip.isEmpty()) {
        label->setToolTip(toolTip);
    }
    return label;
}

void setBackground(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

}  // namespace

PortScanPage::PortScanPage(const ToolContext &context, QWidget *parent)
    : ToolPage(ToolTabs::portScan(), parent),
      m_context(context),
      m_scanner(own(std::make_unique<PortScanner>(*this, context))) {
    setObjectName(QStringLiteral("Frame1_0"));

    auto *controls = new QWidget(this);
    controls->setObjectName(QStringLiteral("PortScanControls"));
    auto *grid = new QGridLayout(controls);
    grid->setContentsMargins(0, 0, 0, 0);

    CboPHost = new QComboBox(controls);
    CboPHost->setObjectName(QStringLiteral("CboPHost"));
    CboPHost->setEditable(true);
    CboPHost->setInsertPolicy(QComboBox::NoInsert);
    CboPHost->setToolTip(QStringLiteral(" Select the Host to Scan "));
    addHostPicker(CboPHost);
    grid->addWidget(new QLabel(QStringLiteral("Host"), controls), 0, 0);
    grid->addWidget(CboPHost, 0, 1, 1, 3);

    txtSTP = setupLineEdit(controls, QStringLiteral("txtSTP"), QStringLiteral("1"));
    txtSTP->setToolTip(QStringLiteral(" Enter the first TCP port to Scan "));
    setDigitsWidth(txtSTP, 4);
    txtEndP = setupLineEdit(controls, QStringLiteral("txtEndP"), QStringLiteral("1000"), 6);
    txtEndP->setToolTip(QStringLiteral(" Enter the last TCP port to Scan"));
    setDigitsWidth(txtEndP, 4);
    grid->addWidget(new QLabel(QStringLiteral("Start Port"), controls), 1, 0);
    grid->addWidget(txtSTP, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("End Port"), controls), 1, 2);
    grid->addWidget(txtEndP, 1, 3);

    txtWaittime = setupLineEdit(controls, QStringLiteral("txtWaittime"), QStringLiteral("500"), 4);
    txtWaittime->setToolTip(QStringLiteral(" Enter the time to wait for a response from the Host "));
    setDigitsWidth(txtWaittime, 4);
    grid->addWidget(new QLabel(QStringLiteral("Timeout"), controls), 2, 0);
    grid->addWidget(txtWaittime, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("milliseconds"), controls), 2, 2, 1, 2);

    auto *buttons = new QHBoxLayout;
    CMDRunP = setupButton(controls, QStringLiteral("CMDRunP"), QStringLiteral("&Scan"),
                          QStringLiteral(" Start Scanning "));
    CMDResetP = setupButton(controls, QStringLiteral("CMDResetP"), QStringLiteral("&Reset"),
                            QStringLiteral(" Reset the form fields "));
    Help = setupButton(controls, QStringLiteral("Help"), QStringLiteral("&Help"),
                       QStringLiteral(" Display a TCP port  summary "));
    buttons->addWidget(CMDRunP);
    buttons->addWidget(CMDResetP);
    buttons->addWidget(Help);
    grid->addLayout(buttons, 3, 0, 1, 4);

    txtConnect = setupDisplay(controls, QStringLiteral("txtConnect"),
                              QStringLiteral(" Number of successful connections "));
    grid->addWidget(new QLabel(QStringLiteral("Ports Connected"), controls), 4, 0, 1, 2);
    grid->addWidget(txtConnect, 4, 2, 1, 2);
    txtPStat = setupDisplay(controls, QStringLiteral("txtPStat"), QString());
    setBackground(txtPStat, kStatusColour);
    grid->addWidget(new QLabel(QStringLiteral("Status"), controls), 5, 0);
    grid->addWidget(txtPStat, 5, 1, 1, 3);
    grid->setRowStretch(6, 1);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(3, 1);

    m_ports = new QStandardItemModel(0, 3, this);
    m_ports->setHorizontalHeaderLabels(
        {QStringLiteral("Port"), QStringLiteral("Status"), QStringLiteral("Delay")});
    auto *list = new TopInsertListView(this);
    lstPS = list;
    lstPS->setObjectName(QStringLiteral("lstPS"));
    lstPS->setModel(m_ports);
    lstPS->setRootIsDecorated(false);
    lstPS->setUniformRowHeights(true);
    lstPS->setAllColumnsShowFocus(true);
    lstPS->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstPS->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstPS->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstPS->header()->setSectionsMovable(false);
    lstPS->header()->setStretchLastSection(false);
    lstPS->setContextMenuPolicy(Qt::CustomContextMenu);
    lstPS->viewport()->installEventFilter(this);
    addResultList(lstPS);

    // The port list is 4000 twips narrower and 900 lower than the tab; the
    // controls take the room beside it.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->addWidget(controls);
    row->addWidget(lstPS, 1, Qt::AlignLeft | Qt::AlignTop);
    controls->setFixedWidth(widthBeside(4000, *row));
    followFrame(lstPS, QSize(4000, 900));

    // The copy follows the menu's closing, chosen or not; with no row
    // selected the clipboard keeps what it holds.
    m_copyMenu = installCopyPopup(lstPS, CopyWhen::RowIsSelected);
    m_copyMenu->setObjectName(QStringLiteral("mnuCopy"));

    connect(CMDRunP, &QPushButton::clicked, this, [this] { m_scanner.run(); });
    connect(CMDResetP, &QPushButton::clicked, this, [this] { m_scanner.Reset(); });
    connect(Help, &QPushButton::clicked, this, [this] { openHelp(m_context, kPortsDocument); });

    setConnectCount(QString(), ConnectColour::ButtonFace);
}

PortScanPage::~PortScanPage() = default;

QWidget *PortScanPage::control(PortScanField field) const {
    switch (field) {
        case PortScanField::Waittime: return txtWaittime;
        case PortScanField::Host: return CboPHost;
        case PortScanField::StartPort: return txtSTP;
        case PortScanField::EndPort: return txtEndP;
        case PortScanField::ScanButton: return CMDRunP;
    }
    return nullptr;
}

QString PortScanPage::text(PortScanField field) const {
    switch (field) {
        case PortScanField::Waittime: return txtWaittime->text();
        case PortScanField::Host: return CboPHost->currentText();
        case PortScanField::StartPort: return txtSTP->text();
        case PortScanField::EndPort: return txtEndP->text();
        case PortScanField::ScanButton: return CMDRunP->text();
    }
    return QString();
}

void PortScanPage::setText(PortScanField field, const QString &text) {
    switch (field) {
        case PortScanField::Waittime: txtWaittime->setText(text); break;
        case PortScanField::Host:
            CboPHost->setCurrentIndex(-1);
            CboPHost->setEditText(text);
            break;
        case PortScanField::StartPort: txtSTP->setText(text); break;
        case PortScanField::EndPort: txtEndP->setText(text); break;
        case PortScanField::ScanButton: break;
    }
}

void PortScanPage::setEnabled(PortScanField field, bool enabled) {
    control(field)->setEnabled(enabled);
}

void PortScanPage::setConnectCount(const QString &text, ConnectColour colour) {
    txtConnect->setText(text);
    const QColor background =
        colour == ConnectColour::Connected ? kConnectedColour : palette().color(QPalette::Button);
    setBackground(txtConnect, background);
}

void PortScanPage::setStatus(const QString &text) {
    txtPStat->setText(text);
}

void PortScanPage::clearPorts() {
    m_ports->removeRows(0, m_ports->rowCount());
}

void PortScanPage::insertPort(const QString &port, const QString &status, const QString &delay) {
    QList<QStandardItem *> cells;
    for (const QString &text : {port, status, delay}) {
        auto *cell = new QStandardItem(text);
        cell->setEditable(false);
        cells << cell;
    }
    m_ports->insertRow(0, cells);
}

void PortScanPage::setBusy(bool busy) {
    setBusyCursor(busy);
}

bool PortScanPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == lstPS->viewport() && event->type() == QEvent::Resize) {
        // The port column keeps 30 % of the list's width; the status text
        // gets 40 %, the delay what is left.
        const int width = lstPS->viewport()->width();
        lstPS->setColumnWidth(0, width * 30 / 100);
        lstPS->setColumnWidth(1, width * 40 / 100);
        lstPS->setColumnWidth(2, width - width * 30 / 100 - width * 40 / 100);
    }
    return ToolPage::eventFilter(watched, event);
}

}  // namespace kox
