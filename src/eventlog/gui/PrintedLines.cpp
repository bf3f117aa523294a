#include "eventlog/gui/PrintedLines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

namespace kox {

void setPrintFontSize(QPainter &painter, int points) {
    QFont font = painter.font();
    font.setPointSize(points);
    painter.setFont(font);
}

void printLines(QPrinter &printer, QPainter &painter, const QStringList &lines, qreal top) {
    const qreal pageHeight = painter.viewport().height();
    const QFontMetricsF metrics(painter.font(), &printer);
    const qreal lineHeight = metrics.lineSpacing();
    qreal y = top;
    for (const QString &line : lines) {
        if (y + lineHeight > pageHeight && y > 0) {
            printer.newPage();
            y = 0;
        }
        painter.drawText(QPointF(0, y + metrics.ascent()), line);
        y += lineHeight;
    }
}

}  // namespace kox
