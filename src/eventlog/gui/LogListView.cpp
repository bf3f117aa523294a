#include "eventlog/gui/LogListView.h"

#include "eventlog/LogListLayout.h"
#include "eventlog/LogTable.h"

#include <QEvent>
#include <QHeaderView>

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
}

void LogListView::setFontPointSize(int points) {
    QFont shown = font();
    shown.setPointSize(points);
    setFont(shown);
}

void LogListView::shareColumns() {
    const QList<int> widths = logColumnWidths(viewport()->width(), m_table.schema().columnPercents);
    for (int c = 0; c < widths.size(); ++c) {
        header()->resizeSection(c, widths[c]);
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
