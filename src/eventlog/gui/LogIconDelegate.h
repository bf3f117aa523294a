#pragma once

#include <QStyledItemDelegate>

namespace kox {

// Shows the event log's icon index as its picture in the first column, and
// draws the cells as the style does, most of them at a fraction of its cost.
class LogIconDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

}  // namespace kox
