#include "monitor/gui/AppIcon.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

namespace kox {

namespace {

QPixmap emblem(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal u = size / 16.0;
    // A navy screen with a green pulse line, on a grey stand.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(192, 192, 192));
    painter.drawRect(QRectF(6 * u, 12 * u, 4 * u, 2 * u));
    painter.drawRect(QRectF(4 * u, 14 * u, 8 * u, 1.5 * u));
    painter.setBrush(QColor(0, 0, 128));
    painter.drawRoundedRect(QRectF(0.5 * u, 1 * u, 15 * u, 11 * u), 1.5 * u, 1.5 * u);
    QPen pulse(QColor(0, 220, 0), 1.4 * u);
    pulse.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pulse);
    const QPointF points[] = {{2 * u, 7 * u},  {5 * u, 7 * u},  {6.5 * u, 3.5 * u}, {8.5 * u, 10 * u},
                              {10 * u, 6 * u}, {11 * u, 7 * u}, {14 * u, 7 * u}};
    painter.drawPolyline(points, 7);
    return pixmap;
}

}  // namespace

QIcon applicationIcon() {
    const QIcon set = QApplication::windowIcon();
    if (!set.isNull()) {
        return set;
    }
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        icon.addPixmap(emblem(size));
    }
    return icon;
}

}  // namespace kox
