#include "support/gui/WholeControls.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QToolButton>

#include <algorithm>

namespace kox::test {

int captionCut(const QWidget *control) {
    const auto plain = [](QString text) {
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        text.remove(QLatin1Char('&'));
        return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    };
    const QFontMetrics metrics = control->fontMetrics();
    const QStyle *style = control->style();
    if (const auto *label = qobject_cast<const QLabel *>(control)) {
        if (label->text().isEmpty()) {
            return 0;
        }
        const QRect room = label->contentsRect();
        if (label->wordWrap()) {
            return std::max(0, label->heightForWidth(label->width()) - label->height());
        }
        // Spaces at its end show nothing.
        QString text = label->buddy() ? plain(label->text()) : label->text();
        while (text.endsWith(QLatin1Char(' '))) {
            text.chop(1);
        }
        return std::max(
            {0, metrics.horizontalAdvance(text) - room.width(), metrics.height() - room.height()});
    }
    if (const auto *button = qobject_cast<const QPushButton *>(control)) {
        if (button->text().isEmpty()) {
            return 0;
        }
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect room = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        return std::max(0, metrics.horizontalAdvance(plain(button->text())) - room.width());
    }
    if (const auto *tool = qobject_cast<const QToolButton *>(control)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly || tool->text().isEmpty()) {
            return 0;
        }
        return std::max(0, metrics.horizontalAdvance(plain(tool->text())) - tool->contentsRect().width());
    }
    if (const auto *box = qobject_cast<const QAbstractButton *>(control)) {
        const bool option = qobject_cast<const QRadioButton *>(box) != nullptr;
        const int tick = option ? style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, box) +
                                      style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, box)
                                : style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                                      style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
        return std::max(0,
                        tick + metrics.horizontalAdvance(plain(box->text())) - box->contentsRect().width());
    }
    if (const auto *frame = qobject_cast<const QGroupBox *>(control)) {
        // The style sizes the title's room for the title: it must lie within the frame.
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.textAlignment = frame->alignment();
        option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect room =
            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
        return std::max(0, room.right() + 1 - frame->width());
    }
    return 0;
}

QStringList cutControls(const QWidget *root) {
    QStringList cut;
    for (const QWidget *control : root->findChildren<QWidget *>()) {
        bool inner = !control->isVisible() || control->isWindow();
        for (const QWidget *up = control->parentWidget(); up && up != root && !inner;
             up = up->parentWidget()) {
            inner = qobject_cast<const QAbstractScrollArea *>(up) || qobject_cast<const QComboBox *>(up) ||
                    qobject_cast<const QAbstractSpinBox *>(up);
        }
        if (inner) {
            continue;
        }
        const QString name = QString::fromLatin1(control->metaObject()->className()) + QLatin1Char(' ') +
                             control->objectName();
        if (const int by = captionCut(control); by > 0) {
            const auto *label = qobject_cast<const QLabel *>(control);
            cut << name + QStringLiteral(": caption %1 cut by %2")
                              .arg(label ? label->text() : QString())
                              .arg(by);
        }
        for (const QWidget *holder = control->parentWidget(); holder; holder = holder->parentWidget()) {
            if (!holder->rect().contains(QRect(control->mapTo(holder, QPoint()), control->size()))) {
                cut << name + QStringLiteral(": past ") + holder->objectName();
            }
            if (holder == root) {
                break;
            }
        }
    }
    return cut;
}

}  // namespace kox::test
