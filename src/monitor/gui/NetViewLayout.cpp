#include "monitor/gui/NetViewLayout.h"

#include "common/DateTimeText.h"
#include "common/gui/Twips.h"
#include "monitor/HostListModel.h"
#include "monitor/gui/HostListStyle.h"
#include "monitor/gui/WaittimeRule.h"
#include "monitor/gui/WindowSizeRule.h"
#include "probes/HostAddress.h"

#include <QDateTime>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>

#include <algorithm>

namespace kox {

namespace {

const QColor kNavy(0, 0, 128);
const QColor kYellow(255, 255, 0);

// Design geometry of the controls, in twips of the area below the toolbar.
constexpr int kListLeft = 150;
constexpr int kListTop = 560;
constexpr QSize kListDesign(7692, 3740);
constexpr int kLabel35Height = 285;

QFont arialBold(double points) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

QLabel *whiteLabel(const QString &text, const QString &name, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    return label;
}

QLabel *yellowLine(const QString &name, const QFont &font, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(1);
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, kYellow);
    pal.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(pal);
    return label;
}

// Texts as wide as the delay and time cells get: the longest timeout text,
// and a date and time of every month at the widest hours.
QStringList delaySamples() {
    return {QStringLiteral("> 5000"), QStringLiteral(">5000")};
}

QStringList timeSamples() {
    QStringList out;
    for (int month = 1; month <= 12; ++month) {
        for (int hour : {10, 23}) {
            out << dateTimeText(QDateTime(QDate(2028, month, 28), QTime(hour, 58, 58)));
        }
    }
    return out;
}

}  // namespace

NetViewLayout::NetViewLayout(QMainWindow &window, HostListModel &hosts)
    : QObject(&window), m_window(window), m_hosts(hosts), m_listTwips(kListDesign) {
    build(hosts);
    place();
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    // A host list with IPv6 addresses may need a wider host column.
    connect(&hosts, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                for (int row = first; row <= last && row < m_hosts.size(); ++row) {
                    if (m_hosts.at(row).Host.contains(QLatin1Char(':'))) {
                        fitColumns();
                        return;
                    }
                }
            });
    connect(&hosts, &QAbstractItemModel::modelReset, this, [this] { fitColumns(); });
}

void NetViewLayout::build(HostListModel &hosts) {
    auto *area = new QWidget(&m_window);
    area->setObjectName(QStringLiteral("NetViewArea"));
    area->setAutoFillBackground(true);
    QPalette pal = area->palette();
    pal.setColor(QPalette::Window, kNavy);
    area->setPalette(pal);
    m_window.setCentralWidget(area);

    m_label33 = whiteLabel(QStringLiteral("Timeout after:"), QStringLiteral("Label33"), area);
    m_waittime = new QLineEdit(WaittimeRule::defaultText(), area);
    m_waittime->setObjectName(QStringLiteral("Waittime"));
    m_waittime->setAlignment(Qt::AlignCenter);
    m_waittime->setMaxLength(4);
    m_waittime->setFont(arialBold(10.5));
    m_label1 = whiteLabel(QStringLiteral("milliseconds"), QStringLiteral("Label1"), area);
    m_label34 = whiteLabel(QStringLiteral("Status:"), QStringLiteral("Label34"), area);
    m_text2 = yellowLine(QStringLiteral("Text2"), arialBold(10.5), area);

    auto *style = new HostListStyle(&m_window);
    style->setSourceModel(&hosts);
    m_list = new QTreeView(area);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setModel(style);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFont(arialBold(10.5));
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionsMovable(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);

    QFont nextScanFont(QStringLiteral("Arial"));
    nextScanFont.setPointSizeF(10.5);
    m_label35 = yellowLine(QStringLiteral("Label35"), nextScanFont, area);
    m_label35->hide();
}

QRect NetViewLayout::twipsRect(int x, int y, int w, int h) const {
    const double dx = m_window.logicalDpiX();
    const double dy = m_window.logicalDpiY();
    return QRect(twipsToPixels(x, dx), twipsToPixels(y, dy), twipsToPixels(w, dx), twipsToPixels(h, dy));
}

void NetViewLayout::place() {
    m_label33->setGeometry(twipsRect(150, 180, 1380, 255));
    m_waittime->setGeometry(twipsRect(1560, 120, 660, 360));
    m_label1->setGeometry(twipsRect(2280, 180, 1260, 255));
    m_label34->setGeometry(twipsRect(3570, 180, 720, 255));
    m_text2->setGeometry(twipsRect(4320, 120, kListLeft + m_listTwips.width() - 4320, 360));

    m_list->setGeometry(twipsRect(kListLeft, kListTop, m_listTwips.width(), m_listTwips.height()));
    m_label35->setGeometry(twipsRect(kListLeft,
                                     kListTop + m_listTwips.height() + WindowSizeRule::kNextScanGap,
                                     m_listTwips.width(), kLabel35Height));
    fitColumns();
}

int NetViewLayout::cellWidth(const QString &text, bool hostCell) const {
    QStyleOptionViewItem option;
    option.initFrom(m_list);
    option.font = m_list->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.features = QStyleOptionViewItem::HasDisplay;
    if (hostCell) {
        // The host cell has its tick box and room for the result icon.
        option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
        const int icon = m_list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_list);
        option.decorationSize = m_list->iconSize().isValid() ? m_list->iconSize() : QSize(icon, icon);
    }
    option.text = text;
    return m_list->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), m_list).width();
}

int NetViewLayout::widestAddressCell() const {
    int width = 0;
    for (int row = 0; row < m_hosts.size(); ++row) {
        const QString &host = m_hosts.at(row).Host;
        if (host.contains(QLatin1Char(':')) && isIPv6Literal(host)) {
            width = std::max(width, cellWidth(host, true));
        }
    }
    return width;
}

QList<int> NetViewLayout::columnNeeds() const {
    QList<int> needs;
    for (int column = 0; column < m_list->header()->count(); ++column) {
        needs << m_list->header()->sectionSizeHint(column);
    }
    const auto widest = [this](const QStringList &texts) {
        int width = 0;
        for (const QString &text : texts) {
            width = std::max(width, cellWidth(text));
        }
        return width;
    };
    if (needs.size() == 4) {
        // A description is of use cut short, an address only whole: with an
        // address wider than the host's heading the description gives up its
        // room first, its heading included.
        const int address = widestAddressCell();
        if (address > needs.at(0)) {
            needs[0] = address;
            needs[1] = 0;
        }
        needs[2] = std::max(needs.at(2), widest(delaySamples()));
        needs[3] = std::max(needs.at(3), widest(timeSamples()));
    }
    return needs;
}

void NetViewLayout::fitColumns() {
    // Shared out over the list's inside, so that the columns fit without a
    // horizontal scroll bar: beside the vertical one when the rows need it.
    int inside = m_list->maximumViewportSize().width();
    const QScrollBar *rows = m_list->verticalScrollBar();
    if (rows->isVisibleTo(m_list) && m_list->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOn) {
        inside -= rows->sizeHint().width();
    }
    const QList<int> widths = WindowSizeRule::columnWidths(inside, columnNeeds());
    for (int column = 0; column < widths.size(); ++column) {
        m_list->header()->resizeSection(column, widths.at(column));
    }
}

bool NetViewLayout::eventFilter(QObject *watched, QEvent *event) {
    const bool fontChanged = watched == m_list && event->type() == QEvent::FontChange;
    // The viewport narrows when the vertical scroll bar comes and widens when it goes.
    const bool roomChanged = watched == m_list->viewport() && event->type() == QEvent::Resize;
    if (fontChanged || roomChanged) {
        fitColumns();
    }
    return QObject::eventFilter(watched, event);
}

void NetViewLayout::fitToWindow(QSize outerTwips) {
    if (const auto list = WindowSizeRule::listSize(outerTwips)) {
        m_listTwips = *list;
        place();
    }
}

}  // namespace kox
