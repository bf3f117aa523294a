#include "common/gui/TopInsertListView.h"

#include "common/gui/FramePacer.h"
#include "common/gui/SteadyScrollBar.h"

#include <QAbstractEventDispatcher>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>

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
    // After the view's own handling of the removal.
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this] { notePendingLayout(m_zeroTimersBeforeRemoved); });
}

void TopInsertListView::otherChange() {
    m_onlyTopRows = false;
    // Another change is shown on the next pass of the event loop, not at the
    // end of the frame.
    if (m_layoutPutOff) {
        putOffPendingLayout(0);
    }
}

void TopInsertListView::rowsInserted(const QModelIndex &parent, int start, int end) {
    const bool onTop = !parent.isValid() && start == 0;
    if (onTop) {
        m_topRows += end - start + 1;
    } else {
        otherChange();
    }
    // Only the first change since the last layout starts the view's layout
    // timer; a hidden view starts one for every row.
    const bool hidden = !isVisible();
    const bool noting = m_layoutTimer == 0;
    const QList<int> before = noting || hidden ? zeroTimers() : QList<int>();
    QTreeView::rowsInserted(parent, start, end);
    if (noting) {
        notePendingLayout(before);
    }
    if (hidden) {
        putOffWhileHidden(before);
        return;
    }
    if (!onTop || !m_onlyTopRows) {
        return;
    }
    const qint64 sinceLayout = m_sinceLayout.isValid() ? m_sinceLayout.elapsed() : kFrameMs;
    if (sinceLayout < kFrameMs &&
        (m_layoutPutOff || putOffPendingLayout(static_cast<int>(kFrameMs - sinceLayout)))) {
        return;
    }
    // Laid out at once rather than on the next pass of the event loop: a paint
    // already pending would lay the rows out inside its paint event, where the
    // pixels shown cannot be moved.
    if (canMoveShownRows()) {
        executeDelayedItemsLayout();
    }
}

void TopInsertListView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) {
    // A current row that goes (the oldest rows trimmed at the bottom) would hand
    // its place to the row above it, which the view then scrolls to, away from
    // the new rows on top. The list has no current row afterwards instead: the
    // row and its selection are simply gone, and the view stays where it is.
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.parent() == parent && current.row() >= start && current.row() <= end) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    // Rows below the bottom edge leave nothing to repaint, and neither do they
    // once the rows put on top meanwhile have pushed the rows shown down.
    const bool belowShown = !parent.isValid() && m_rowHeight > 0 && verticalScrollBar()->value() == 0 &&
                            start * m_rowHeight >= viewport()->height();
    if (!belowShown) {
        otherChange();
    }
    const bool noting = m_layoutTimer == 0;
    const QList<int> before = noting ? zeroTimers() : QList<int>();
    QTreeView::rowsAboutToBeRemoved(parent, start, end);
    if (noting) {
        notePendingLayout(before);
    }
    // The layout may also be started once the rows have gone.
    m_zeroTimersBeforeRemoved = m_layoutTimer == 0 ? zeroTimers() : QList<int>();
}

void TopInsertListView::timerEvent(QTimerEvent *event) {
    if (event->timerId() == m_layoutTimer) {
        // The view stops its pending layout's timer when it fires, and lays the
        // rows out unless it is hidden.
        forgetPendingLayout();
    }
    QTreeView::timerEvent(event);
}

QList<int> TopInsertListView::zeroTimers() {
    QList<int> ids;
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread())) {
        for (const QAbstractEventDispatcher::TimerInfo &timer : dispatcher->registeredTimers(this)) {
            if (timer.interval == 0) {
                ids.append(timer.timerId);
            }
        }
    }
    return ids;
}

void TopInsertListView::notePendingLayout(const QList<int> &zeroTimersBefore) {
    // The view lays its rows out after a change on the next pass of the event
    // loop, by a zero-time timer of its own: the one the first change since the
    // last layout starts.
    if (m_layoutTimer != 0) {
        return;
    }
    QList<int> started = zeroTimers();
    started.removeIf([&](int id) { return zeroTimersBefore.contains(id); });
    if (started.size() == 1) {
        m_layoutTimer = started.constFirst();
    }
}

void TopInsertListView::putOffWhileHidden(const QList<int> &zeroTimersBefore) {
    // A hidden view has nothing to show, yet every row put into it starts a
    // timer for the next pass of the event loop (to look for more rows to
    // fetch; the first also for the layout, which showing the view does in any
    // case). While rows keep coming, those passes wait for the end of the frame.
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread());
    if (!dispatcher) {
        return;
    }
    for (const int id : zeroTimers()) {
        if (!zeroTimersBefore.contains(id) && dispatcher->unregisterTimer(id)) {
            dispatcher->registerTimer(id, kFrameMs, Qt::CoarseTimer, this);
        }
    }
}

bool TopInsertListView::putOffPendingLayout(int ms) {
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread());
    if (m_layoutTimer == 0 || !dispatcher) {
        return false;
    }
    // Only that timer, still waiting for this view as it was started or put
    // off, is given its new time; the view keeps it and stops it as before.
    const QList<QAbstractEventDispatcher::TimerInfo> timers = dispatcher->registeredTimers(this);
    const bool waiting = std::any_of(timers.cbegin(), timers.cend(), [this](const auto &timer) {
        return timer.timerId == m_layoutTimer && (timer.interval == 0 || m_layoutPutOff);
    });
    if (!waiting || !dispatcher->unregisterTimer(m_layoutTimer)) {
        forgetPendingLayout();
        return false;
    }
    dispatcher->registerTimer(m_layoutTimer, ms, Qt::PreciseTimer, this);
    m_layoutPutOff = ms > 0;
    if (m_layoutPutOff && !m_watchedWindow) {
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    return true;
}

void TopInsertListView::forgetPendingLayout() {
    m_layoutTimer = 0;
    m_layoutPutOff = false;
    if (m_watchedWindow) {
        m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = nullptr;
    }
}

bool TopInsertListView::eventFilter(QObject *watched, QEvent *event) {
    // The window is about to paint what has changed (unless it waits for its
    // own frame to end): rows waiting for the end of the frame are laid out first, where the pixels shown can
    // still be moved, rather than inside the paint.
    if (event->type() == QEvent::UpdateRequest && m_layoutPutOff && watched == m_watchedWindow &&
        !FramePacer::holds(m_watchedWindow)) {
        executeDelayedItemsLayout();
    }
    return QTreeView::eventFilter(watched, event);
}

bool TopInsertListView::canMoveShownRows() const {
    // Moved pixels are right only for rows of one height that keep their look
    // when they move down: no alternating colours, and the list scrolled to its
    // top, where the rows shown move by exactly the rows added. A hover mark
    // belongs to its row and moves with it, as a fresh drawing would show it,
    // until the mouse itself moves. Inside a paint the pixels shown cannot be moved.
    return m_onlyTopRows && m_topRows > 0 && m_rowHeight > 0 && isVisible() && uniformRowHeights() &&
           !alternatingRowColors() && verticalScrollBar()->value() == 0 &&
           !viewport()->testAttribute(Qt::WA_WState_InPaintEvent) && model() &&
           model()->rowCount() > m_topRows;
}

void TopInsertListView::doItemsLayout() {
    const bool move = canMoveShownRows();
    const int rows = m_topRows;
    const int shownRowHeight = m_rowHeight;
    m_topRows = 0;
    m_onlyTopRows = true;
    // A layout ends the one pending.
    forgetPendingLayout();
    m_sinceLayout.start();
    const auto firstRowHeight = [this] {
        return model() && model()->rowCount() > 0 ? rowHeight(model()->index(0, 0)) : 0;
    };
    if (!move) {
        QTreeView::doItemsLayout();
        m_rowHeight = firstRowHeight();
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
    m_rowHeight = firstRowHeight();
    if (m_rowHeight != shownRowHeight) {
        // The rows shown were drawn at another height (another font).
        viewport()->update();
        return;
    }
    // Moves what is shown and repaints the strip it leaves at the top.
    viewport()->scroll(0, rows * m_rowHeight);
}

}  // namespace kox
