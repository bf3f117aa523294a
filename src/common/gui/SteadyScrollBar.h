#pragma once

#include <QRect>
#include <QScrollBar>

namespace kox {

// A scroll bar that repaints only when what it shows changes. A plain scroll
// bar repaints with every change of its range, such as each row added to a long
// list, although its slider keeps its place and its length.
class SteadyScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit SteadyScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect sliderRect() const;

    QRect m_paintedSlider;  // where the slider was drawn last
};

}  // namespace kox
