#include "common/gui/TopInsertListView.h"

#include "common/gui/SteadyScrollBar.h"

#include <QHeaderView>
#include <QScrollBar>

namespace kox {

TopInsertListView::TopInsertListView(QWidget *parent) : QTreeView(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
}

void TopInsertListView::setModel(QAbstractItemModel *model) {
    if (QAbstractItemModel *old = this->model()) {
        disconnect(old, nullptr, this, nullptr);
    }
    QTreeView::setModel(model);
    otherChange();
    if (!model) {
        return;
    }
    const auto changed = [this] { otherChange(); };
    connect(model, &QAbstractItemModel::dataChanged, this, changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, changed);
    connect(model, &QAbstractItemModel::modelReset, this, changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, changed);
    connect(model, &QAbstractItemModel::columnsInserted, this, changed);
    connect(model, &QAbstractItemModel::columnsRemoved, this, changed);
    connect(model, &QAbstractItemModel::headerDataChanged, this, changed);
}

void TopInsertListView::rowsInserted(const QModelIndex &parent, int start, int end) {
    if (parent.isValid() || start != 0) {
        otherChange();
    } else {
        m_topRows += end - start + 1;
    }
    QTreeView::rowsInserted(parent, start, end);
    // Laid out at once rather than on the next pass of the event loop: a paint
    // already pending would lay the rows out inside its paint event, where the
    // pixels shown cannot be moved.
    if (canMoveShownRows()) {
        executeDelayedItemsLayout();
    }
}

void TopInsertListView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) {
    // Rows below the bottom edge leave nothing to repaint.
    if (parent.isValid() || m_topRows > 0 ||
        visualRect(model()->index(start, 0)).top() < viewport()->height()) {
        otherChange();
    }
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
}

bool TopInsertListView::canMoveShownRows() const {
    // Moved pixels are right only for rows of one height that keep their look
    // when they move down: no alternating colours, no hover mark under the mouse,
    // and the list scrolled to its top, where the rows shown move by exactly the
    // rows added.
    return m_onlyTopRows && m_topRows > 0 && isVisible() && uniformRowHeights() && !alternatingRowColors() &&
           verticalScrollBar()->value() == 0 && !viewport()->underMouse() && model() &&
           model()->rowCount() > m_topRows;
}

void TopInsertListView::doItemsLayout() {
    const bool move = canMoveShownRows();
    const int rows = m_topRows;
    m_topRows = 0;
    m_onlyTopRows = true;
    if (!move) {
        QTreeView::doItemsLayout();
        return;
    }
    // The layout ends by asking for the whole list and its heading to be
    // repainted; neither is needed, so those requests are dropped.
    QWidget *heading = header()->viewport();
    viewport()->setAttribute(Qt::WA_UpdatesDisabled, true);
    heading->setAttribute(Qt::WA_UpdatesDisabled, true);
    QTreeView::doItemsLayout();
    heading->setAttribute(Qt::WA_UpdatesDisabled, false);
    viewport()->setAttribute(Qt::WA_UpdatesDisabled, false);
    const int rowHeight = visualRect(model()->index(0, 0)).height();
    // Moves what is shown and repaints the strip it leaves at the top.
    viewport()->scroll(0, rows * rowHeight);
}

}  // namespace kox
