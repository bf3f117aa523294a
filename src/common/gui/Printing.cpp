#include "common/gui/Printing.h"

#include "common/Dialogs.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QWidget>

#include <algorithm>

namespace kox {

QCoro::Task<bool> setUpPrinter(Dialogs &dialogs, QWidget *parent, RunToken token, QPrinter &printer) {
    printer.setPageOrientation(QPageLayout::Landscape);
    const bool accepted = co_await dialogs.printSetup(parent, printer);
    if (!token) {
        co_return false;  // the caller's window has closed or gone meanwhile
    }
    co_return accepted;
}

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

int printLineCopies(QPrinter &printer, const QStringList &lines, int copies,
                    const std::function<void(int)> &jobDone) {
    // Copies are printed as separate jobs, so the printer must not repeat each one.
    printer.setCopyCount(1);
    int jobs = 0;
    for (int copy = 1; copy <= copies; ++copy) {
        QPainter painter;
        if (!painter.begin(&printer)) {
            break;
        }
        setPrintFontSize(painter, 10);
        // Only the first copy starts a fifteenth of the way down its page.
        const qreal top = copy == 1 ? painter.viewport().height() / 15.0 : 0.0;
        printLines(printer, painter, lines, top);
        painter.end();
        ++jobs;
        if (jobDone) {
            jobDone(copy);
        }
    }
    return jobs;
}

QCoro::Task<int> printTextCopies(Dialogs &dialogs, QWidget *parent, RunToken token,
                                 std::function<QStringList()> lines, std::function<void(int)> jobDone) {
    QPrinter printer(QPrinter::HighResolution);
    const bool ready = co_await setUpPrinter(dialogs, parent, token, printer);
    if (!ready) {
        co_return 0;
    }
    const int copies = std::max(1, printer.copyCount());
    co_return printLineCopies(printer, lines(), copies, jobDone);
}

}  // namespace kox
