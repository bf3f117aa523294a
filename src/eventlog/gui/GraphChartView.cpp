#include "eventlog/gui/GraphChartView.h"

#include "common/gui/Printing.h"

#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QPainter>
#include <QPrinter>
#include <QValueAxis>

#include <algorithm>

namespace kox {

GraphChartView::GraphChartView(QChart *chart, QWidget *parent) : QChartView(chart, parent) {
    setRenderHint(QPainter::Antialiasing);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
}

QCategoryAxis *GraphChartView::newTimeAxis() {
    auto *axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setTruncateLabels(false);
    return axis;
}

QValueAxis *GraphChartView::newValueAxis() {
    auto *axis = new QValueAxis;
    axis->setLabelFormat(QStringLiteral("%g"));
    return axis;
}

void GraphChartView::layOutChart() {
    if (QGraphicsLayout *layout = chart()->layout()) {
        layout->activate();
    }
}

bool GraphChartView::print(QPrinter &printer, const std::optional<Footnote> &footnote) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    setPrintFontSize(painter, 10);
    printLines(printer, painter, {QStringLiteral(" ")}, painter.viewport().height() / 15.0);
    layOutChart();
    const int footHeight = footnote ? footnote->height : 0;
    const qreal scale = printer.logicalDpiX() / static_cast<qreal>(logicalDpiX());
    const QRect page = painter.viewport();
    const qreal fit =
        std::min({1.0, page.width() / (width() * scale), page.height() / ((height() + footHeight) * scale)});
    const qreal s = scale * fit;
    const QRectF chartArea(0, 0, width() * s, height() * s);
    render(&painter, chartArea, viewport()->rect());
    if (footnote) {
        QFont font = footnote->font;
        font.setPointSizeF(font.pointSizeF() * fit);
        painter.setFont(font);
        painter.drawText(QRectF(0, chartArea.bottom(), chartArea.width(), footHeight * s),
                         Qt::AlignLeft | Qt::AlignVCenter, footnote->text);
    }
    return painter.end();
}

}  // namespace kox
