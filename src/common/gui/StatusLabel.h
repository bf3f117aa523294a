#pragma once

#include <QLabel>
#include <QSize>

namespace kox {

// A label whose text changes while a tool works (the address being probed,
// the hosts found, a rate): a new text repaints the label alone. Its size
// hint never shrinks, so a text no wider than one shown before leaves the
// layout as it was and the rest of the window unpainted; only a text wider
// than any before makes room for itself.
class StatusLabel : public QLabel {
    Q_OBJECT
public:
    explicit StatusLabel(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    mutable QSize m_hint;
    mutable QSize m_minimum;
};

}  // namespace kox
