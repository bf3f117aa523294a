#include "monitor/gui/MonitorIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kox {

namespace {

constexpr int kSize = 64;  // drawn large, scaled down by the toolbar

QPixmap canvas() {
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    return pm;
}

void prepare(QPainter &p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 20, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void drawPlay(QPainter &p, QRectF r, const QColor &fill) {
    QPainterPath tri;
    tri.moveTo(r.left(), r.top());
    tri.lineTo(r.right(), r.center().y());
    tri.lineTo(r.left(), r.bottom());
    tri.closeSubpath();
    p.setBrush(fill);
    p.drawPath(tri);
}

void drawTick(QPainter &p, QRectF r, const QColor &colour) {
    QPen pen(colour, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolyline(QPolygonF({QPointF(r.left(), r.center().y()),
                              QPointF(r.left() + r.width() * 0.4, r.bottom()), QPointF(r.right(), r.top())}));
}

void drawCross(QPainter &p, QRectF r, const QColor &colour) {
    QPen pen(colour, 6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

void drawCheckBoxes(QPainter &p, bool ticked) {
    for (int i = 0; i < 3; ++i) {
        const QRectF box(8, 6 + i * 19, 15, 15);
        p.setPen(QPen(QColor(20, 20, 40), 2));
        p.setBrush(Qt::white);
        p.drawRect(box);
        p.setPen(QPen(QColor(90, 90, 110), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(30, box.center().y()), QPointF(58, box.center().y()));
        if (ticked) {
            QPen pen(QColor(0, 150, 60), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            p.drawPolyline(QPolygonF(
                {QPointF(10, box.center().y()), QPointF(14, box.bottom() - 2), QPointF(22, box.top() + 1)}));
        }
    }
}

QPixmap drawToolbar(int image) {
    QPixmap pm = canvas();
    QPainter p(&pm);
    prepare(p);
    switch (image) {
        case 1:  // run once: one green arrow
            drawPlay(p, QRectF(16, 10, 36, 44), QColor(40, 190, 80));
            break;
        case 2: {  // run monitor: arrow inside a circular "repeat" arc
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(30, 110, 220), 6, Qt::SolidLine, Qt::RoundCap));
            p.drawArc(QRectF(6, 6, 52, 52), 60 * 16, 300 * 16);
            p.setPen(QPen(QColor(20, 20, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            drawPlay(p, QRectF(24, 18, 22, 28), QColor(40, 190, 80));
            break;
        }
        case 3:  // stop: red square
            p.setBrush(QColor(220, 40, 40));
            p.drawRoundedRect(QRectF(12, 12, 40, 40), 5, 5);
            break;
        case 4: drawCheckBoxes(p, true); break;
        case 5: drawCheckBoxes(p, false); break;
        case 6: {  // view log: a page with lines
            p.setBrush(QColor(250, 250, 235));
            p.drawRect(QRectF(12, 6, 40, 52));
            p.setPen(QPen(QColor(60, 60, 140), 3, Qt::SolidLine, Qt::RoundCap));
            for (int y = 16; y <= 48; y += 8) {
                p.drawLine(QPointF(18, y), QPointF(46, y));
            }
            break;
        }
        case 7: {  // tools: a spanner, blued steel
            p.save();
            p.translate(32, 32);
            p.rotate(-45);
            p.setBrush(QColor(70, 130, 210));
            p.drawRoundedRect(QRectF(-5, -6, 10, 34), 3, 3);
            QPainterPath head;
            head.addEllipse(QPointF(0, -16), 13, 13);
            QPainterPath jaw;
            jaw.addRect(QRectF(-5, -32, 10, 16));
            p.drawPath(head.subtracted(jaw));
            p.restore();
            break;
        }
        case 8: {  // exit: a door with an arrow leaving it
            p.setBrush(QColor(150, 95, 45));
            p.drawRect(QRectF(10, 6, 26, 52));
            p.setBrush(QColor(240, 200, 60));
            p.drawEllipse(QPointF(30, 34), 3, 3);
            p.setPen(QPen(QColor(220, 40, 40), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(30, 22), QPointF(56, 22));
            p.drawPolyline(QPolygonF({QPointF(47, 13), QPointF(56, 22), QPointF(47, 31)}));
            break;
        }
        default: break;
    }
    return pm;
}

// A disabled button's image: grey and faint, so that it reads as off whatever
// the colours of the image itself (a grey image greyed looks just the same).
QPixmap faded(const QPixmap &image) {
    QImage out = image.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int grey = 100 + qGray(line[x]) * 2 / 5;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 2);
        }
    }
    return QPixmap::fromImage(out);
}

}  // namespace

QIcon MonitorIcons::toolbar(int image) {
    const QPixmap drawn = drawToolbar(image);
    QIcon icon(drawn);
    icon.addPixmap(faded(drawn), QIcon::Disabled);
    return icon;
}

QIcon MonitorIcons::row(int image) {
    if (image != 1 && image != 2) {
        return {};
    }
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(image == 1 ? QColor(220, 30, 30) : QColor(0, 170, 80));
    p.drawEllipse(QRectF(4, 4, 56, 56));
    const QRectF inner(18, 18, 28, 28);
    if (image == 1) {
        drawCross(p, inner, Qt::white);
    } else {
        drawTick(p, inner, Qt::white);
    }
    return QIcon(pm);
}

QIcon MonitorIcons::window() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    paintWindow(p, kSize);
    return QIcon(pm);
}

void MonitorIcons::paintWindow(QPainter &p, int size) {
    p.save();
    p.scale(qreal(size) / kSize, qreal(size) / kSize);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 0), 3));
    p.setBrush(QColor(0, 0, 128));
    p.drawRoundedRect(QRectF(3, 3, 58, 58), 10, 10);
    // a pulse line: the monitor's heartbeat
    p.setPen(QPen(QColor(0, 230, 120), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(8, 36), QPointF(20, 36), QPointF(26, 18), QPointF(34, 50),
                              QPointF(40, 30), QPointF(44, 36), QPointF(56, 36)}));
    p.restore();
}

}  // namespace kox
