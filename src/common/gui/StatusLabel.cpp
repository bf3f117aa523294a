#include "common/gui/StatusLabel.h"

namespace kox {

StatusLabel::StatusLabel(QWidget *parent) : QLabel(parent) {}

QSize StatusLabel::sizeHint() const {
    m_hint = m_hint.expandedTo(QLabel::sizeHint());
    return m_hint;
}

QSize StatusLabel::minimumSizeHint() const {
    m_minimum = m_minimum.expandedTo(QLabel::minimumSizeHint());
    return m_minimum;
}

}  // namespace kox
