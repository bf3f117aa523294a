#include "eventlog/gui/LogIconDelegate.h"

#include "eventlog/EventLog.h"
#include "eventlog/gui/LogIcons.h"

namespace kox {

void LogIconDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant icon = index.data(EventLog::IconRole);
    if (icon.isValid()) {
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = LogIcons::icon(icon.toInt());
        option->decorationSize = QSize(16, 16);
    }
}

}  // namespace kox
