#include "monitor/gui/NetViewPlacement.h"

#include "monitor/gui/WindowSizeRule.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kox {

QSize NetViewPlacement::outerSizeTwips() const {
    const QSize outer = m_window.frameGeometry().size();
    return QSize(WindowSizeRule::toTwips(outer.width(), m_window.logicalDpiX()),
                 WindowSizeRule::toTwips(outer.height(), m_window.logicalDpiY()));
}

void NetViewPlacement::applyStoredSize(QSize twips) {
    m_storedTwips = twips;
    applyOuterSizeTwips(twips);
    centreOnScreen();
}

void NetViewPlacement::applyOuterSizeTwips(QSize twips) {
    const QSize frame = m_window.frameGeometry().size() - m_window.geometry().size();
    m_frameUsed = frame;
    const QSize outer(WindowSizeRule::toPixels(twips.width(), m_window.logicalDpiX()),
                      WindowSizeRule::toPixels(twips.height(), m_window.logicalDpiY()));
    m_window.resize((outer - frame).expandedTo(QSize(1, 1)));
}

void NetViewPlacement::fitStoredSize() {
    if (!m_storedTwips || !m_window.isVisible()) {
        return;
    }
    const QSize frame = m_window.frameGeometry().size() - m_window.geometry().size();
    if (frame == m_frameUsed) {
        return;
    }
    const QSize twips = *m_storedTwips;
    m_storedTwips.reset();
    applyOuterSizeTwips(twips);
    centreOnScreen();
}

void NetViewPlacement::centreOnScreen() {
    const QScreen *display = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    if (!display) {
        return;
    }
    QRect frame = m_window.frameGeometry();
    frame.moveCenter(display->availableGeometry().center());
    m_window.move(frame.topLeft());
}

}  // namespace kox
