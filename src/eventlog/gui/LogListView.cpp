#include "eventlog/gui/LogListView.h"

#include "eventlog/LogListLayout.h"
#include "eventlog/LogTable.h"
#include "probes/HostAddress.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

#include <algorithm>

namespace kox {

LogListView::LogListView(LogTable &table, SortSettings &sort, Qt::SortOrder textOrder, QWidget *parent)
    : TopInsertListView(parent), m_table(table), m_columnSort(table, sort, textOrder) {
    setObjectName(QStringLiteral("ListView1"));
    setModel(&table);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView *heading = header();
    heading->setStretchLastSection(false);
    heading->setSectionsClickable(true);
    heading->setSortIndicatorShown(false);
    connect(heading, &QHeaderView::sectionClicked, this, &LogListView::onHeaderClicked);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { Q_EMIT menuRequested(viewport()->mapToGlobal(pos)); });
    connect(&table, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsArrived(first, last); });
    // Rows going (trimmed, cleared) may take the widest address with them.
    connect(&table, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                m_widestGoing = m_addressNeed > 0 && addressNeed(first, last) >= m_addressNeed;
            });
    const auto reshare = [this] {
        if (m_widestGoing && m_followsWidth) {
            shareColumns();
        }
        m_widestGoing = false;
    };
    connect(&table, &QAbstractItemModel::rowsRemoved, this, reshare);
    connect(&table, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_widestGoing = m_addressNeed > 0; });
    connect(&table, &QAbstractItemModel::modelReset, this, reshare);
}

void LogListView::setFontPointSize(int points) {
    QFont shown = font();
    shown.setPointSize(points);
    setFont(shown);
}

void LogListView::shareColumns() {
    const LogSchema &schema = m_table.schema();
    m_addressNeed = addressNeed();
    QList<int> needs(schema.columnCount(), 0);
    if (schema.hostColumn >= 0 && schema.hostColumn < needs.size()) {
        needs[schema.hostColumn] = m_addressNeed;
    }
    const QList<int> widths = logColumnWidths(viewport()->width(), schema.columnPercents, needs);
    for (int c = 0; c < widths.size(); ++c) {
        header()->resizeSection(c, widths[c]);
    }
}

int LogListView::addressNeed() const {
    return m_table.rowCount() > 0 ? addressNeed(0, m_table.rowCount() - 1) : 0;
}

int LogListView::addressNeed(int first, int last) const {
    const int column = m_table.schema().hostColumn;
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int row = first; row <= last; ++row) {
        const QString host = m_table.cell(row, column);
        if (host.contains(QLatin1Char(':')) && isIPv6Literal(host)) {
            widest = std::max(widest, metrics.horizontalAdvance(host));
        }
    }
    if (widest == 0) {
        return 0;
    }
    // The cell's margins on either side of its text.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return widest + 2 * margin + 2;
}

void LogListView::rowsArrived(int first, int last) {
    if (m_followsWidth && addressNeed(first, last) > m_addressNeed) {
        shareColumns();
    }
}

void LogListView::changeEvent(QEvent *event) {
    TopInsertListView::changeEvent(event);
    // Another font: the addresses need another width.
    if (event->type() == QEvent::FontChange && m_followsWidth && (m_addressNeed > 0 || addressNeed() > 0)) {
        shareColumns();
    }
}

QModelIndex LogListView::selectedCell(int column) const {
    const QModelIndexList rows = selectionModel()->selectedRows(column);
    return rows.isEmpty() ? QModelIndex() : rows.constFirst();
}

void LogListView::onHeaderClicked(int section) {
    m_columnSort.columnClicked(section + 1);
    header()->setSortIndicator(m_columnSort.sortColumn(), m_columnSort.sortOrder());
    header()->setSortIndicatorShown(true);
}

bool LogListView::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::Resize && m_followsWidth) {
        shareColumns();
    }
    return TopInsertListView::viewportEvent(event);
}

}  // namespace kox
