#include "monitor/gui/NetViewMenus.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

namespace kox {
namespace {

// The button's image as the toolbar draws it in `mode`, on its background.
QImage shown(const QIcon &icon, QIcon::Mode mode) {
    QImage out(32, 32, QImage::Format_RGB32);
    out.fill(QApplication::palette().color(QPalette::Button));
    QPainter p(&out);
    icon.paint(&p, out.rect(), Qt::AlignCenter, mode);
    return out;
}

// Mean difference of two pictures per pixel and colour channel, 0 to 255.
double difference(const QImage &a, const QImage &b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor ca = a.pixelColor(x, y);
            const QColor cb = b.pixelColor(x, y);
            sum += std::abs(ca.red() - cb.red()) + std::abs(ca.green() - cb.green()) +
                   std::abs(ca.blue() - cb.blue());
        }
    }
    return sum / (3.0 * a.width() * a.height());
}

// Disabled, a button's image stands out from the toolbar at most half as much
// as enabled: faded, not only greyed, for a grey image greyed looks the same.
TEST(ToolbarLook, EveryButtonLooksOffWhenDisabled) {
    QMainWindow window;
    NetViewMenus menus(window);
    const NetViewMenus::Buttons &b = menus.buttons();
    const QList<QAction *> buttons = {b.runOnce,  b.runMonitor, b.stop,  b.selectAll,
                                      b.clearAll, b.viewLog,    b.tools, b.exit};
    QImage background(32, 32, QImage::Format_RGB32);
    background.fill(QApplication::palette().color(QPalette::Button));
    for (const QAction *button : buttons) {
        const double enabled = difference(shown(button->icon(), QIcon::Normal), background);
        const double disabled = difference(shown(button->icon(), QIcon::Disabled), background);
        EXPECT_LE(disabled, 0.5 * enabled) << button->objectName().toStdString();
        EXPECT_GT(disabled, 0.1 * enabled) << button->objectName().toStdString() << " is still to be seen";
    }
}

}  // namespace
}  // namespace kox
