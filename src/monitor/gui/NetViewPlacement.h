#pragma once

#include <QSize>

#include <optional>

class QScreen;
class QWidget;

namespace kox {

// The Monitor window's outer size in twips, frame included, and its place on
// the screen. The frame is only reported once the window is shown, so a stored
// size is applied at once and again when the frame becomes known.
class NetViewPlacement {
public:
    explicit NetViewPlacement(QWidget &window) : m_window(window) {}

    QSize outerSizeTwips() const;
    // Gives the window the stored outer size, no larger than its screen's free
    // area, and centres it on that screen.
    void applyStoredSize(QSize twips);
    // For every move and resize: once the shown window's frame differs from
    // the one the stored size was applied with, applies it again and centres.
    void fitStoredSize();

private:
    void applyOuterSizeTwips(QSize twips);
    void centreOnScreen();
    const QScreen *screen() const;

    QWidget &m_window;
    // The stored size until the window frame is known.
    std::optional<QSize> m_storedTwips;
    QSize m_frameUsed;
};

}  // namespace kox
