#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTreeView>

namespace kox {

// A list (a tree view without branches) for lists whose new rows arrive at the
// top, as the logs' do. The view relays its rows out after every change and then
// repaints all it shows, although a row put on top only moves the rows below it
// down: while the list shows its top, and nothing else has changed since the last
// layout, the pixels already shown are moved down instead and only the new rows
// are painted. Rows removed below the part shown do not count as a change.
//
// Rows that keep coming are shown a frame at a time: the first row after a
// quiet frame is laid out at once, rows that follow it within the frame wait
// for the frame to end and are then laid out and painted together. Anything
// that asks the view where its rows are meanwhile lays them out at once.
//
// A selected row that is removed takes the current row with it: the view
// keeps showing what it showed, rather than moving to a row beside it.
class TopInsertListView : public QTreeView {
    Q_OBJECT
public:
    // One frame of a 60 Hz screen.
    static constexpr int kFrameMs = 16;

    explicit TopInsertListView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void doItemsLayout() override;

protected:
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void timerEvent(QTimerEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void otherChange();
    bool canMoveShownRows() const;
    QList<int> zeroTimers();
    void notePendingLayout(const QList<int> &zeroTimersBefore);
    bool putOffPendingLayout(int ms);
    void putOffWhileHidden(const QList<int> &zeroTimersBefore);
    void forgetPendingLayout();

    int m_topRows = 0;          // rows put on top since the last layout
    bool m_onlyTopRows = true;  // and nothing else changed since
    int m_rowHeight = 0;        // the height of a row at the last layout
    QElapsedTimer m_sinceLayout;
    // The timer of the view's pending layout (0 while unknown), and whether it
    // was put off to the end of the frame.
    int m_layoutTimer = 0;
    bool m_layoutPutOff = false;
    QList<int> m_zeroTimersBeforeRemoved;
    QPointer<QWidget> m_watchedWindow;  // whose paints lay the waiting rows out first
};

}  // namespace kox
