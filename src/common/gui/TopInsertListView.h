#pragma once

#include <QTreeView>

namespace kox {

// A list (a tree view without branches) for lists whose new rows arrive at the
// top, as the logs' do. The view relays its rows out after every change and then
// repaints all it shows, although a row put on top only moves the rows below it
// down: while the list shows its top, and nothing else has changed since the last
// layout, the pixels already shown are moved down instead and only the new rows
// are painted. Rows removed below the part shown do not count as a change.
class TopInsertListView : public QTreeView {
    Q_OBJECT
public:
    explicit TopInsertListView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    void doItemsLayout() override;

protected:
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;

private:
    void otherChange() { m_onlyTopRows = false; }
    bool canMoveShownRows() const;

    int m_topRows = 0;          // rows put on top since the last layout
    bool m_onlyTopRows = true;  // and nothing else changed since
};

}  // namespace kox
