#pragma once

#include "common/Clock.h"

#include <QSize>

#include <optional>

class QScreen;
class QWidget;

namespace kox {

struct MonitorSettings;

// The Monitor window's outer size in twips, frame included, and its place on
// the screen. The frame is only reported once the window is shown, so a stored
// size is applied at once and again when the frame becomes known.
//
// The size goes to the settings file once a resize has ended: a drag sends
// many resize steps, and each write replaces the whole file.
class NetViewPlacement {
public:
    // How long the size must stay the same before it is stored.
    static constexpr Millis kResizeQuiet{500};

    NetViewPlacement(QWidget &window, Clock &clock, const MonitorSettings &settings)
        : m_window(window), m_clock(clock), m_settings(settings) {}
    ~NetViewPlacement();
    NetViewPlacement(const NetViewPlacement &) = delete;
    NetViewPlacement &operator=(const NetViewPlacement &) = delete;

    QSize outerSizeTwips() const;
    // Gives the window the stored outer size, no larger than its screen's free
    // area, and centres it on that screen.
    void applyStoredSize(QSize twips);
    // For every move and resize: once the shown window's frame differs from
    // the one the stored size was applied with, applies it again and centres.
    void fitStoredSize();

    // For every resize: `twips` is stored once no further resize has come for
    // kResizeQuiet. Before the settings are loaded there is no file to write to.
    void resized(QSize twips);
    // Stores a size that is still waiting for its quiet period (the program ends).
    void storePendingSize();

private:
    void applyOuterSizeTwips(QSize twips);
    void centreOnScreen();
    const QScreen *screen() const;

    QWidget &m_window;
    Clock &m_clock;
    const MonitorSettings &m_settings;
    std::optional<QSize> m_pendingTwips;
    Clock::TimerId m_storeTimer = 0;
    // The stored size until the window frame is known.
    std::optional<QSize> m_storedTwips;
    QSize m_frameUsed;
};

}  // namespace kox
