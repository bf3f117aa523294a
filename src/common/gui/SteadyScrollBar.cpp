#include "common/gui/SteadyScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace kox {

SteadyScrollBar::SteadyScrollBar(Qt::Orientation orientation, QWidget *parent)
    : QScrollBar(orientation, parent) {}

QRect SteadyScrollBar::sliderRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

void SteadyScrollBar::sliderChange(SliderChange change) {
    // The step buttons show as disabled at the ends: a new range that leaves the
    // slider where it was drawn, short of the far end, changes nothing shown.
    if (change == SliderRangeChange && maximum() > minimum() && value() < maximum() &&
        sliderRect() == m_paintedSlider) {
        return;
    }
    QScrollBar::sliderChange(change);
}

void SteadyScrollBar::paintEvent(QPaintEvent *event) {
    m_paintedSlider = sliderRect();
    QScrollBar::paintEvent(event);
}

}  // namespace kox
