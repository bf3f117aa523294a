#include "tools/snmp/gui/SnmpPage.h"

#include "common/gui/ControlBuilders.h"
#include "common/gui/TopInsertListView.h"
#include "common/gui/Twips.h"
#include "tools/gui/SnmpV3Box.h"
#include "tools/gui/ToolTabs.h"
#include "tools/snmp/SnmpBrowser.h"
#include "tools/snmp/gui/SnmpTableWindow.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace kox {

namespace {

QLabel *caption(QWidget *parent, const QString &text, QWidget *buddy) {
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

SnmpPage::SnmpPage(const ToolContext &context, QWidget *parent)
    : ToolPage(ToolTabs::snmp(), parent), m_browser(own(std::make_unique<SnmpBrowser>(*this, context))) {
    setObjectName(QStringLiteral("Frame1_4"));
    m_oidFrame = new QTimer(this);
    m_oidFrame->setSingleShot(true);
    connect(m_oidFrame, &QTimer::timeout, this, &SnmpPage::showOid);

    auto *controls = new QWidget(this);
    controls->setObjectName(QStringLiteral("SnmpControls"));
    auto *grid = new QGridLayout(controls);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(4);

    CboSNMP = new QComboBox(controls);
    CboSNMP->setObjectName(QStringLiteral("CboSNMP"));
    CboSNMP->setEditable(true);
    CboSNMP->setInsertPolicy(QComboBox::NoInsert);
    CboSNMP->setToolTip(QStringLiteral(" Enter Host name or address "));
    addHostPicker(CboSNMP);
    grid->addWidget(caption(controls, QStringLiteral("Host Address"), CboSNMP), 0, 0);
    grid->addWidget(CboSNMP, 0, 1);

    txtCoName = setupLineEdit(controls, QStringLiteral("txtCoName"), QStringLiteral("public"));
    txtCoName->setToolTip(QStringLiteral(" Enter SNMP Community Name "));
    grid->addWidget(caption(controls, QStringLiteral("Community String"), txtCoName), 0, 2);
    grid->addWidget(txtCoName, 0, 3);

    cboSnmpVer = new QComboBox(controls);
    cboSnmpVer->setObjectName(QStringLiteral("cboSnmpVer"));
    cboSnmpVer->setToolTip(QStringLiteral(" Select the SNMP version "));
    cboSnmpVer->addItems(SnmpVersionTexts());
    grid->addWidget(caption(controls, QStringLiteral("Version"), cboSnmpVer), 0, 4);
    grid->addWidget(cboSnmpVer, 0, 5);

    TxtOID = new QPlainTextEdit(controls);
    TxtOID->setObjectName(QStringLiteral("TxtOID"));
    TxtOID->setToolTip(QStringLiteral(" Enter SNMP object ID "));
    TxtOID->setTabChangesFocus(true);
    TxtOID->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    const QFontMetrics metrics(TxtOID->font());
    TxtOID->setFixedHeight(metrics.lineSpacing() * 2 + 2 * TxtOID->frameWidth() + 8);
    grid->addWidget(caption(controls, QStringLiteral("Current OID"), TxtOID), 1, 0);
    // Under the box, what it holds stands for: the name of its OID, the
    // numbers of a typed name.
    lblOidName = new QLabel(controls);
    lblOidName->setObjectName(QStringLiteral("lblOidName"));
    lblOidName->setAccessibleName(QStringLiteral("Name of the current OID"));
    lblOidName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // As wide as the box, one line high whether or not it says something.
    lblOidName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    lblOidName->setMinimumHeight(lblOidName->fontMetrics().lineSpacing());
    auto *oidColumn = new QVBoxLayout;
    oidColumn->setSpacing(0);
    oidColumn->addWidget(TxtOID);
    oidColumn->addWidget(lblOidName);
    grid->addLayout(oidColumn, 1, 1);

    CboMIB = new QComboBox(controls);
    CboMIB->setObjectName(QStringLiteral("CboMIB"));
    CboMIB->setToolTip(QStringLiteral(" Select a default OID start range "));
    CboMIB->setPlaceholderText(QStringLiteral("Default OID Ranges"));
    CboMIB->addItems(SnmpBrowser::mibItems());
    CboMIB->setCurrentIndex(-1);
    grid->addWidget(caption(controls, QStringLiteral("Select MIB Tree"), CboMIB), 1, 2);
    grid->addWidget(CboMIB, 1, 3, Qt::AlignTop);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 2);

    CmdSNMP = setupButton(controls, QStringLiteral("CmdSNMP"), QStringLiteral("&Get Current SNMP"),
                          QStringLiteral(" Request the value of current OID "));
    CmdNSNMP = setupButton(controls, QStringLiteral("CmdNSNMP"), QStringLiteral("Get &Next 10 SNMP"),
                           QStringLiteral(" Request the values of the next 10 OIDs "));
    cmdGetALL = setupButton(controls, QStringLiteral("cmdGetALL"), QStringLiteral("Get &All"),
                            QStringLiteral(" Get all values in selected MIB branch "));
    cmdSNClear = setupButton(controls, QStringLiteral("cmdSNClear"), QStringLiteral("&Clear"),
                             QStringLiteral(" Reset all fields "));
    cmdSNStop = setupButton(controls, QStringLiteral("cmdSNStop"), QStringLiteral("&Stop"),
                            QStringLiteral(" Stop all processes "));
    cmdSNTable = setupButton(controls, QStringLiteral("cmdSNTable"), QStringLiteral("&Table"),
                             QStringLiteral(" Show the last Get All as a table "));
    cmdSNTable->setAccessibleName(QStringLiteral("Table"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {CmdSNMP, CmdNSNMP, cmdGetALL, cmdSNClear, cmdSNStop, cmdSNTable}) {
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    cmdMibFolder = setupButton(controls, QStringLiteral("cmdMibFolder"), QStringLiteral("MIB &Folder..."),
                               QStringLiteral(" Choose a folder of MIB files for the names of OIDs "));
    cmdMibFolder->setAccessibleName(QStringLiteral("MIB Folder"));
    buttons->addWidget(cmdMibFolder);
    grid->addLayout(buttons, 2, 0, 1, 6);

    auto *list = new TopInsertListView(this);
    ListView2 = list;
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setToolTip(QStringLiteral("View SNMP values"));
    ListView2->setModel(&m_browser.namedValues());
    ListView2->setRootIsDecorated(false);
    ListView2->setUniformRowHeights(true);
    ListView2->setAllColumnsShowFocus(true);
    ListView2->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView2->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView2->header()->setSectionsMovable(false);
    ListView2->header()->setStretchLastSection(false);
    // The name stands beside the OID it names.
    ListView2->header()->moveSection(SnmpNamedValues::NameColumn, SnmpValueList::OidColumn + 1);
    ListView2->setContextMenuPolicy(Qt::CustomContextMenu);

    // Shown at the pointer by the right mouse button over the list.
    SNMenu = new QMenu(ListView2);
    SNMenu->setObjectName(QStringLiteral("SNMenu"));
    GetIFInfo = SNMenu->addAction(QStringLiteral("Get If Info"));
    GetIFInfo->setObjectName(QStringLiteral("GetIFInfo"));

    m_v3 = new SnmpV3Box(QString(), this);
    m_v3->setVisible(false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(controls);
    column->addWidget(m_v3);
    // The value list is 300 twips narrower and 1800 lower than the tab.
    column->addWidget(ListView2, 1, Qt::AlignHCenter | Qt::AlignTop);
    followFrame(ListView2, QSize(300, 1800));

    connect(TxtOID, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showingOid) {
            m_oid = TxtOID->toPlainText();
            m_oidFrame->stop();
            showOidName();
        }
    });
    connect(CboSNMP, &QComboBox::editTextChanged, this, [this] { m_browser.hostChosen(); });
    connect(cboSnmpVer, &QComboBox::currentIndexChanged, this, &SnmpPage::versionChosen);
    connect(CboMIB, &QComboBox::activated, this,
            [this](int item) { m_browser.chooseMib(CboMIB->itemText(item)); });
    connect(CmdSNMP, &QPushButton::clicked, this, [this] { m_browser.run(); });
    connect(CmdNSNMP, &QPushButton::clicked, this, [this] { m_browser.GetNext10(); });
    connect(cmdGetALL, &QPushButton::clicked, this, [this] { m_browser.GetAll(); });
    connect(cmdSNClear, &QPushButton::clicked, this, [this] { m_browser.Clear(); });
    connect(cmdSNStop, &QPushButton::clicked, this, [this] { m_browser.Stop(); });
    connect(cmdMibFolder, &QPushButton::clicked, this, [this] { m_browser.chooseMibFolder(); });
    connect(&m_browser, &SnmpBrowser::namesChanged, this, &SnmpPage::showOidName);
    connect(cmdSNTable, &QPushButton::clicked, this, &SnmpPage::openTable);
    connect(ListView2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { SNMenu->popup(ListView2->viewport()->mapToGlobal(at)); });
    connect(GetIFInfo, &QAction::triggered, this, [this] { m_browser.GetIFInfo(); });
}

SnmpPage::~SnmpPage() = default;

QString SnmpPage::hostText() const {
    return CboSNMP->currentText();
}

void SnmpPage::setHostText(const QString &text) {
    CboSNMP->setCurrentIndex(-1);
    CboSNMP->setEditText(text);
}

QString SnmpPage::communityText() const {
    return txtCoName->text();
}

void SnmpPage::setCommunityText(const QString &text) {
    txtCoName->setText(text);
}

QString SnmpPage::versionText() const {
    return cboSnmpVer->currentText();
}

void SnmpPage::setVersionText(const QString &text) {
    const int item = cboSnmpVer->findText(text);
    cboSnmpVer->setCurrentIndex(item < 0 ? 0 : item);
}

SnmpV3Fields SnmpPage::v3Fields() const {
    return m_v3->fields();
}

void SnmpPage::setV3Fields(const SnmpV3Fields &fields) {
    m_v3->setFields(fields);
}

void SnmpPage::versionChosen() {
    // Version 3 sends a user in place of the community.
    const bool v3 = SnmpVersionFromText(cboSnmpVer->currentText()) == SnmpVersion::V3;
    m_v3->setVisible(v3);
    txtCoName->setEnabled(!v3);
}

QString SnmpPage::oidText() const {
    return m_oid;
}

void SnmpPage::setOidText(const QString &text) {
    m_oid = text;
    if (m_oidFrame->isActive()) {
        return;
    }
    const qint64 since = m_oidShown.isValid() ? m_oidShown.elapsed() : TopInsertListView::kFrameMs;
    if (m_busy && since < TopInsertListView::kFrameMs) {
        m_oidFrame->start(static_cast<int>(TopInsertListView::kFrameMs - since));
        return;
    }
    showOid();
}

void SnmpPage::showOid() {
    m_oidFrame->stop();
    m_oidShown.start();
    if (TxtOID->toPlainText() != m_oid) {
        m_showingOid = true;
        TxtOID->setPlainText(m_oid);
        m_showingOid = false;
    }
    showOidName();
}

void SnmpPage::showOidName() {
    // A long name the box's width cuts off shows whole over it.
    const QString note = m_browser.oidNote(m_oid);
    lblOidName->setText(note);
    lblOidName->setToolTip(note);
}

void SnmpPage::openTable() {
    std::optional<SnmpTable> table = m_browser.openTable();
    if (!table) {
        return;
    }
    if (!m_tableWindow) {
        m_tableWindow = new SnmpTableWindow(this);
    }
    // A column is headed by its object's name where the names know it.
    const auto namer = [this](const QString &columnOid) {
        const SnmpOidName name = m_browser.names().nameOf(columnOid);
        return name.Index.isEmpty() ? name.Name : QString();
    };
    m_tableWindow->showTable(std::move(*table), namer);
    m_tableWindow->show();
    m_tableWindow->raise();
    m_tableWindow->activateWindow();
}

std::optional<QString> SnmpPage::selectedOid() const {
    const QModelIndexList rows = ListView2->selectionModel()->selectedRows(SnmpValueList::OidColumn);
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return rows.constFirst().data().toString();
}

void SnmpPage::setBusy(bool busy) {
    m_busy = busy;
    if (!busy && m_oidFrame->isActive()) {
        showOid();
    }
    setBusyCursor(busy);
}

void SnmpPage::resizeEvent(QResizeEvent *event) {
    ToolPage::resizeEvent(event);
    // A quarter each for value, OID and description, a fifth for the host, of
    // the frame's width (the tools log's, which fills it).
    const int width = this->width();
    ListView2->setColumnWidth(SnmpValueList::ValueColumn, width / 4);
    ListView2->setColumnWidth(SnmpValueList::OidColumn, width / 4);
    ListView2->setColumnWidth(SnmpValueList::DescriptionColumn, width / 4);
    ListView2->setColumnWidth(SnmpValueList::HostColumn, width / 5);
    ListView2->setColumnWidth(SnmpNamedValues::NameColumn, width / 5);
}

}  // namespace kox
