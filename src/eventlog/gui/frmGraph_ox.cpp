#include "eventlog/gui/frmGraph_ox.h"

#include "common/Clock.h"
#include "common/Dialogs.h"
#include "common/EventWait.h"
#include "common/Services.h"
#include "common/gui/Printing.h"
#include "common/gui/Twips.h"
#include "eventlog/AxisLabelSpacing.h"
#include "eventlog/EventLog.h"
#include "eventlog/gui/GraphChartView.h"

#include <QCategoryAxis>
#include <QChart>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineSeries>
#include <QMenuBar>
#include <QPrinter>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

namespace kox {

namespace {

// The axis draws its labels as rich text.
QString axisLabelHtml(const QString &text) {
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// The smallest of 1, 2, 2.5 or 5 times a power of ten at or above `v`, at least 10.
double niceCeiling(double v) {
    if (v <= 10) {
        return 10;
    }
    const double magnitude = std::pow(10.0, std::floor(std::log10(v)));
    for (double step : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (step * magnitude >= v) {
            return step * magnitude;
        }
    }
    return 10 * magnitude;
}

}  // namespace

frmGraph_ox::frmGraph_ox(Services &services, const EventLog &log, QString host, QString timeoutText,
                         QWidget *parent)
    : QMainWindow(parent),
      m_services(services),
      m_log(log),
      m_host(std::move(host)),
      m_timeoutText(std::move(timeoutText)) {
    setObjectName(QStringLiteral("frmGraph_ox"));
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Graph-ox"));

    QAction *exit = menuBar()->addAction(QStringLiteral("&Exit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    connect(exit, &QAction::triggered, this, [this] {
        m_view->update();
        close();
    });
    QAction *print = menuBar()->addAction(QStringLiteral("&Print"));
    print->setObjectName(QStringLiteral("mnuPrint"));
    connect(print, &QAction::triggered, this, [this] { printChart(); });

    m_chart = new QChart;
    m_chart->legend()->hide();
    m_chart->setAnimationOptions(QChart::NoAnimation);
    QFont titleFont = m_chart->titleFont();
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    m_chart->setTitleFont(titleFont);

    m_series = new QLineSeries;
    m_series->setPointsVisible(true);
    m_series->setMarkerSize(6);
    QPen pen(QColor(30, 100, 200), 2);
    m_series->setPen(pen);
    m_chart->addSeries(m_series);
    connect(m_series, &QLineSeries::hovered, this, [this](const QPointF &p, bool state) {
        const auto i = static_cast<qsizetype>(std::lround(p.x())) - 1;
        if (state && i >= 0 && i < m_points.size()) {
            QToolTip::showText(QCursor::pos(),
                               QStringLiteral("%1\n%2 ms").arg(m_points[i].label).arg(m_points[i].value),
                               m_view);
        }
    });

    m_xAxis = GraphChartView::newTimeAxis();
    m_xAxis->setLabelsAngle(0);
    m_chart->addAxis(m_xAxis, Qt::AlignBottom);
    // A wider or narrower plot has room for more or fewer labels. Queued: the
    // chart is in the middle of its layout when it reports the change.
    connect(m_chart, &QChart::plotAreaChanged, this, &frmGraph_ox::updateLabels, Qt::QueuedConnection);
    m_series->attachAxis(m_xAxis);
    m_yAxis = GraphChartView::newValueAxis();
    m_chart->addAxis(m_yAxis, Qt::AlignLeft);
    m_series->attachAxis(m_yAxis);

    m_view = new GraphChartView(m_chart);
    m_footnote = new QLabel;
    m_footnote->setObjectName(QStringLiteral("footnote"));

    m_panel = new QWidget;
    m_panel->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footnote);
    auto *central = new QWidget;
    m_panel->setParent(central);
    setCentralWidget(central);

    resize(twipsToPixels(10000, *this), twipsToPixels(6500, *this));
    updateAxes();
}

frmGraph_ox::~frmGraph_ox() = default;

QString frmGraph_ox::titleText() const {
    return m_chart->title();
}

QString frmGraph_ox::footnoteText() const {
    return m_footnote->text();
}

QCoro::Task<> frmGraph_ox::build() {
    if (m_building || m_built) {
        co_return;
    }
    m_building = true;
    EventWait wait(m_services.clock, m_runs.token());
    m_points.clear();
    m_series->clear();
    m_chart->setTitle(m_host);
    m_footnote->setText(graphFootnote(m_timeoutText));

    // Positions are read as they are at each step: rows may arrive or go while
    // pending events run between points.
    for (int position = m_log.size() - 1; position >= 0; --position) {
        if (position >= m_log.size() || m_log.at(position).Host != m_host) {
            continue;
        }
        const GraphPoint point = graphPoint(m_log.at(position));
        co_await wait.next(Millis(0));
        if (!wait.token()) {
            co_return;
        }
        addPoint(point);
    }
    m_building = false;
    m_built = true;
    Q_EMIT built();
}

void frmGraph_ox::addPoint(const GraphPoint &point) {
    m_points.append(point);
    m_maxValue = std::max(m_maxValue, point.value);
    m_series->append(static_cast<qreal>(m_points.size()), point.value);
    updateAxes();
}

void frmGraph_ox::updateAxes() {
    updateLabels();
    m_yAxis->setRange(0, niceCeiling(m_maxValue * 1.1));
    m_yAxis->setTickCount(6);
}

// The width of the widest label line, as the axis draws it.
int frmGraph_ox::labelWidth() const {
    if (m_points.isEmpty()) {
        return 0;
    }
    const QFontMetrics metrics(m_xAxis->labelsFont());
    int widest = 0;
    for (const GraphPoint *p : {&m_points.constFirst(), &m_points.constLast()}) {
        const QStringList one{p->label};
        for (const AxisLabel &label : timeAxisLabels(one, 1)) {
            for (const QString &line : label.text.split(QLatin1Char('\n'))) {
                widest = std::max(widest, metrics.horizontalAdvance(line));
            }
        }
    }
    return widest;
}

// The x axis numbers the points and labels as many of them with their time of
// day as fit side by side under the plot; every point's time shows in its
// tooltip. The axis hides a label that would reach past either end, so the
// points keep half a label's width clear of the ends.
void frmGraph_ox::updateLabels() {
    const auto n = static_cast<int>(m_points.size());
    const qreal plotWidth = m_chart->plotArea().width();
    const int width = labelWidth();
    const int gap = 3 * QFontMetrics(m_xAxis->labelsFont()).averageCharWidth();
    const int capacity = n == 0 ? 0 : labelsThatFit(plotWidth, width, gap);
    qreal margin = 0.5;
    if (n > 1 && plotWidth > 2 * width) {
        // With the range [1 - margin, n + margin], margin points span half a label.
        margin = std::max(margin, width * (n - 1) / (2 * (plotWidth - width)));
    }
    m_xAxis->setRange(1 - margin, std::max<qreal>(1, n) + margin);
    if (capacity == m_labelCapacity && n == m_labelledPoints) {
        return;
    }
    m_labelCapacity = capacity;
    m_labelledPoints = n;
    for (const QString &label : m_xAxis->categoriesLabels()) {
        m_xAxis->remove(label);
    }
    QStringList times;
    for (const GraphPoint &p : m_points) {
        times << p.label;
    }
    m_xAxis->setStartValue(1 - margin);
    for (const AxisLabel &label : timeAxisLabels(times, capacity)) {
        m_xAxis->append(axisLabelHtml(label.text), label.point + 1);
    }
}

void frmGraph_ox::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    const int w = pixelsToTwips(frameGeometry().width(), *this) - 200;
    const int h = pixelsToTwips(frameGeometry().height(), *this) - 800;
    m_panel->setGeometry(0, 0, std::max(0, twipsToPixels(w, *this)), std::max(0, twipsToPixels(h, *this)));
}

void frmGraph_ox::closeEvent(QCloseEvent *event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted()) {
        m_runs.end();
    }
}

QCoro::Task<> frmGraph_ox::printChart() {
    const RunToken token = m_runs.token();
    QPrinter printer(QPrinter::HighResolution);
    const bool ready = co_await setUpPrinter(m_services.dialogs, this, token, printer);
    if (!ready) {
        co_return;
    }
    printer.setCopyCount(1);
    const GraphChartView::Footnote footnote{m_footnote->text(), m_footnote->font(),
                                            m_panel->height() - m_view->height()};
    if (!m_view->print(printer, footnote)) {
        co_return;
    }
    Q_EMIT printed();
}

}  // namespace kox
