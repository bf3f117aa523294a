#pragma once

#include <QStyledItemDelegate>

namespace kox {

// Shows the event log's icon index as its picture in the first column.
class LogIconDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

}  // namespace kox
