#include "eventlog/gui/LogIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace kox {

namespace {

// Pictures are drawn on a 16 by 16 grid and rendered at two sizes so they stay
// sharp on high-density screens.
using Painter = void (*)(QPainter &);

void failure(QPainter &p) {
    p.setPen(QPen(QColor(140, 20, 20), 1));
    p.setBrush(QColor(215, 40, 40));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 5), QPointF(11, 11));
    p.drawLine(QPointF(11, 5), QPointF(5, 11));
}

void success(QPainter &p) {
    p.setPen(QPen(QColor(20, 110, 30), 1));
    p.setBrush(QColor(40, 170, 60));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(4.5, 8.5);
    tick.lineTo(7, 11);
    tick.lineTo(11.5, 5);
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

void pager(QPainter &p) {
    // A pager: a rounded case with a display and two keys.
    p.setPen(QPen(QColor(120, 80, 0), 1));
    p.setBrush(QColor(240, 170, 30));
    p.drawRoundedRect(QRectF(1.5, 3.5, 13, 10), 2, 2);
    p.setBrush(QColor(210, 240, 210));
    p.drawRect(QRectF(3.5, 5.5, 9, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 80, 0));
    p.drawEllipse(QRectF(4, 10.5, 2, 2));
    p.drawEllipse(QRectF(10, 10.5, 2, 2));
}

void email(QPainter &p) {
    // An envelope with its flap.
    p.setPen(QPen(QColor(20, 60, 130), 1));
    p.setBrush(QColor(90, 150, 230));
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1.2));
    QPainterPath flap;
    flap.moveTo(2, 4);
    flap.lineTo(8, 9);
    flap.lineTo(14, 4);
    p.drawPath(flap);
}

QIcon render(Painter draw) {
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(16 * scale, 16 * scale);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        draw(p);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

QIcon LogIcons::icon(int index) {
    static const std::array<QIcon, 4> icons{render(failure), render(success), render(pager), render(email)};
    return index >= 1 && index <= 4 ? icons[index - 1] : icons[0];
}

}  // namespace kox
