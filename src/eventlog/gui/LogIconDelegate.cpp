#include "eventlog/gui/LogIconDelegate.h"

#include "eventlog/EventLog.h"
#include "eventlog/gui/LogIcons.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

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

void LogIconDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget *widget = cell.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();

    // The style lays a cell's text out five times to draw it once (three times to
    // place the parts of the cell, twice to elide and draw the text). A text
    // that fits its cell on one line is laid out once here instead and drawn
    // where and as the style draws it; the style draws the rest of the cell.
    // That is known of the Fusion style, for cells whose text takes the whole
    // width beside the icon (rows selected whole) and that show no focus frame
    // over their text.
    const bool plainCell = qstrcmp(style->metaObject()->className(), "QFusionStyle") == 0 &&
                           cell.showDecorationSelected && !cell.text.isEmpty() &&
                           !(cell.features & QStyleOptionViewItem::WrapText) &&
                           !(cell.state & (QStyle::State_HasFocus | QStyle::State_Editing));
    if (!plainCell) {
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        return;
    }
    QStyleOptionViewItem bare = cell;
    bare.text.clear();
    bare.features &= ~QStyleOptionViewItem::HasDisplay;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect =
        style->subElementRect(QStyle::SE_ItemViewItemText, &bare, widget).adjusted(margin, 0, -margin, 0);

    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(cell.direction);
    textOption.setAlignment(QStyle::visualAlignment(cell.direction, cell.displayAlignment));
    QTextLayout text(cell.text, cell.font);
    text.setTextOption(textOption);
    text.setCacheEnabled(true);  // the shaped glyphs are drawn, not shaped again
    text.beginLayout();
    QTextLine line = text.createLine();
    line.setLineWidth(textRect.width());
    line.setPosition(QPointF(0, 0));
    const bool oneLine = !text.createLine().isValid();
    text.endLayout();
    if (!oneLine || line.naturalTextWidth() > textRect.width()) {
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        return;
    }

    style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, cell.displayAlignment,
                                             text.boundingRect().size().toSize(), textRect);
    QPalette::ColorGroup group = cell.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(cell.state & QStyle::State_Active)) {
        group = QPalette::Inactive;
    }
    painter->save();
    painter->setClipRect(cell.rect, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter->setPen(cell.palette.color(
        group, cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    text.draw(painter, QPointF(textRect.x(), placed.top()));
    painter->restore();
}

}  // namespace kox
