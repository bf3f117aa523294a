#include "tools/trace/gui/TracePage.h"

#include "common/gui/ControlBuilders.h"
#include "common/gui/StatusLabel.h"
#include "common/gui/TopInsertListView.h"
#include "common/gui/Twips.h"
#include "tools/gui/AddressColumns.h"
#include "tools/gui/LvCopyToClipboard.h"
#include "tools/gui/ToolTabs.h"
#include "tools/trace/TraceRoute.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>

namespace kox {

namespace {

// A label showing a value, in a sunken frame.
QLabel *setupDisplay(QWidget *parent, const QString &name) {
    auto *label = new StatusLabel(parent);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

TracePage::TracePage(const ToolContext &context, QWidget *parent)
    : ToolPage(ToolTabs::trace(), parent), m_trace(own(std::make_unique<TraceRoute>(*this, context))) {
    setObjectName(QStringLiteral("Frame1_3"));

    auto *controls = new QWidget(this);
    controls->setObjectName(QStringLiteral("TraceControls"));
    auto *grid = new QGridLayout(controls);
    grid->setContentsMargins(0, 0, 0, 0);

    CboTHost = new QComboBox(controls);
    CboTHost->setObjectName(QStringLiteral("CboTHost"));
    CboTHost->setEditable(true);
    CboTHost->setInsertPolicy(QComboBox::NoInsert);
    CboTHost->setToolTip(QStringLiteral(" Select the Host to Trace "));
    addHostPicker(CboTHost);
    grid->addWidget(new QLabel(QStringLiteral("Host"), controls), 0, 0);
    grid->addWidget(CboTHost, 0, 1, 1, 2);

    chkSHostname = setupCheckBox(controls, QStringLiteral("chkSHostname"), QStringLiteral("Find Hostnames"));
    auto *longer = new QLabel(QStringLiteral("(Longer Scan)"), controls);
    longer->setObjectName(QStringLiteral("lblLongerScan"));
    QPalette red = longer->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    longer->setPalette(red);
    auto *names = new QHBoxLayout;
    names->addWidget(chkSHostname);
    names->addWidget(longer);
    names->addStretch(1);
    grid->addLayout(names, 1, 0, 1, 3);

    auto *buttons = new QHBoxLayout;
    CmdTRun = setupButton(controls, QStringLiteral("CmdTRun"), QStringLiteral("&Trace"),
                          QStringLiteral(" Start Tracing route to  host "));
    CmdTClear = setupButton(controls, QStringLiteral("CmdTClear"), QStringLiteral("&Reset"),
                            QStringLiteral(" Reset the form fields "));
    buttons->addWidget(CmdTRun);
    buttons->addWidget(CmdTClear);
    grid->addLayout(buttons, 2, 0, 1, 3);

    lblHostName = setupDisplay(controls, QStringLiteral("lblHostName"));
    grid->addWidget(new QLabel(QStringLiteral("Resolved IP"), controls), 3, 0);
    grid->addWidget(lblHostName, 3, 1, 1, 2);
    Label12 = setupDisplay(controls, QStringLiteral("Label12"));
    Label12->setMinimumWidth(twipsToPixels(900, *this));
    grid->addWidget(new QLabel(QStringLiteral("TTL "), controls), 4, 0);
    grid->addWidget(Label12, 4, 1);
    grid->setRowStretch(5, 1);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(2, 1);

    m_hops = new QStandardItemModel(0, 4, this);
    m_hops->setHorizontalHeaderLabels(
        {QStringLiteral("Hop"), QStringLiteral("Host"), QStringLiteral("IP"), QStringLiteral("Delay")});
    auto *list = new TopInsertListView(this);
    lstHopList = list;
    lstHopList->setObjectName(QStringLiteral("lstHopList"));
    lstHopList->setModel(m_hops);
    lstHopList->setRootIsDecorated(false);
    lstHopList->setUniformRowHeights(true);
    lstHopList->setAllColumnsShowFocus(true);
    lstHopList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstHopList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstHopList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstHopList->header()->setSectionsMovable(false);
    lstHopList->header()->setStretchLastSection(false);
    lstHopList->viewport()->installEventFilter(this);
    addResultList(lstHopList);

    // The hop list is 4000 twips narrower and 400 lower than the tab; the
    // controls take the room beside it.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->addWidget(controls);
    row->addWidget(lstHopList, 1, Qt::AlignLeft | Qt::AlignTop);
    controls->setFixedWidth(widthBeside(4000, *row));
    followFrame(lstHopList, QSize(4000, 400));

    // The copy is made whenever the menu closes, chosen or not, and with no
    // row selected too (the heading line alone).
    m_copyMenu = installCopyPopup(lstHopList, CopyWhen::Always);

    connect(CmdTRun, &QPushButton::clicked, this, [this] { m_trace.run(); });
    connect(CmdTClear, &QPushButton::clicked, this, [this] { m_trace.Reset(); });
}

TracePage::~TracePage() = default;

QString TracePage::hostText() const {
    return CboTHost->currentText();
}

void TracePage::setHostText(const QString &text) {
    CboTHost->setCurrentIndex(-1);
    CboTHost->setEditText(text);
}

void TracePage::focusHost() {
    CboTHost->setFocus();
}

bool TracePage::findHostnames() const {
    return chkSHostname->isChecked();
}

void TracePage::setResolved(const QString &text) {
    lblHostName->setText(text);
}

void TracePage::setTtl(const QString &text) {
    Label12->setText(text);
}

void TracePage::clearHops() {
    m_hops->removeRows(0, m_hops->rowCount());
}

void TracePage::insertHop(const QString &hop, const QString &host, const QString &ip, const QString &delay) {
    QList<QStandardItem *> cells;
    for (const QString &text : {hop, host, ip, delay}) {
        auto *cell = new QStandardItem(text);
        cell->setEditable(false);
        cells << cell;
    }
    m_hops->insertRow(0, cells);
}

void TracePage::setTraceEnabled(bool enabled) {
    CmdTRun->setEnabled(enabled);
}

void TracePage::setBusy(bool busy) {
    setBusyCursor(busy);
}

bool TracePage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == lstHopList->viewport() && event->type() == QEvent::Resize) {
        // The hop column keeps a quarter of the list's width; the others
        // share the rest.
        const int width = lstHopList->viewport()->width();
        const int hop = width / 4;
        const int each = (width - hop) / 3;
        lstHopList->setColumnWidth(0, hop);
        lstHopList->setColumnWidth(1, each);
        lstHopList->setColumnWidth(2, each);
        lstHopList->setColumnWidth(3, width - hop - 2 * each);
        fitAddressColumns(*lstHopList);
    }
    return ToolPage::eventFilter(watched, event);
}

}  // namespace kox
