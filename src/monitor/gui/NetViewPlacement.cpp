#include "monitor/gui/NetViewPlacement.h"

#include "common/gui/Twips.h"
#include "monitor/gui/WindowSizeRule.h"
#include "store/MonitorSettings.h"
#include "store/SettingsStore.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kox {

NetViewPlacement::~NetViewPlacement() {
    m_clock.cancel(m_storeTimer);
}

void NetViewPlacement::resized(QSize twips) {
    if (m_settings.IniFile.isEmpty()) {
        return;
    }
    m_pendingTwips = twips;
    // Every step of a drag starts the quiet period again.
    m_clock.cancel(m_storeTimer);
    m_storeTimer = m_clock.callAfter(kResizeQuiet, [this] {
        m_storeTimer = 0;
        storePendingSize();
    });
}

void NetViewPlacement::storePendingSize() {
    m_clock.cancel(m_storeTimer);
    m_storeTimer = 0;
    if (!m_pendingTwips) {
        return;
    }
    const QSize twips = *m_pendingTwips;
    m_pendingTwips.reset();
    WriteWindowSize(m_settings, twips.width(), twips.height());
}

QSize NetViewPlacement::outerSizeTwips() const {
    const QSize outer = m_window.frameGeometry().size();
    return QSize(pixelsToTwips(outer.width(), m_window.logicalDpiX()),
                 pixelsToTwips(outer.height(), m_window.logicalDpiY()));
}

void NetViewPlacement::applyStoredSize(QSize twips) {
    m_storedTwips = twips;
    applyOuterSizeTwips(twips);
    centreOnScreen();
}

void NetViewPlacement::applyOuterSizeTwips(QSize twips) {
    const QSize frame = m_window.frameGeometry().size() - m_window.geometry().size();
    m_frameUsed = frame;
    QSize outer(twipsToPixels(twips.width(), m_window.logicalDpiX()),
                twipsToPixels(twips.height(), m_window.logicalDpiY()));
    // A size stored on a larger screen (or typed into the file) would put the
    // title bar out of reach; the window never opens larger than its screen.
    if (const QScreen *display = screen()) {
        outer = outer.boundedTo(display->availableGeometry().size());
    }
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

const QScreen *NetViewPlacement::screen() const {
    return m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
}

void NetViewPlacement::centreOnScreen() {
    const QScreen *display = screen();
    if (!display) {
        return;
    }
    QRect frame = m_window.frameGeometry();
    frame.moveCenter(display->availableGeometry().center());
    m_window.move(frame.topLeft());
}

}  // namespace kox
