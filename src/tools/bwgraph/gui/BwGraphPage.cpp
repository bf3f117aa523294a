#include "tools/bwgraph/gui/BwGraphPage.h"

#include "common/Dialogs.h"
#include "common/gui/ControlBuilders.h"
#include "common/gui/Printing.h"
#include "common/gui/StatusLabel.h"
#include "common/gui/Twips.h"
#include "eventlog/AxisLabelSpacing.h"
#include "eventlog/gui/GraphChartView.h"
#include "tools/bwgraph/BandwidthGraph.h"
#include "tools/bwgraph/OctetSamples.h"
#include "tools/gui/SnmpV3Box.h"
#include "tools/gui/ToolTabs.h"

#include <QButtonGroup>
#include <QCategoryAxis>
#include <QChart>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace kox {

namespace {

// The controls take this much of the frame's height, the chart the rest but
// for a narrow margin at each side.
constexpr int kControlsHeightTwips = 1400;
constexpr int kSideMarginTwips = 125;

const QColor kLoadingColour(255, 255, 0);
const QColor kRunningColour(0, 255, 0);
const QColor kStoppedColour(255, 0, 0);

const QString kInitialInterfaceText = QStringLiteral("IFTAble");

void setBackground(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

QComboBox *setupCombo(QWidget *parent, const QString &name, const QString &toolTip) {
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setToolTip(toolTip);
    return box;
}

}  // namespace

BwGraphPage::BwGraphPage(const ToolContext &context, QWidget *parent)
    : ToolPage(ToolTabs::bwGraph(), parent),
      m_context(context),
      m_graph(own(std::make_unique<BandwidthGraph>(*this, context))) {
    setObjectName(QStringLiteral("Frame1_5"));

    auto *controls = new QWidget(this);
    controls->setObjectName(QStringLiteral("GraphControls"));
    auto *grid = new QGridLayout(controls);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);

    CboGraph = setupCombo(controls, QStringLiteral("CboGraph"), QStringLiteral(" Select a Host device "));
    CboGraph->setEditText(QStringLiteral("Host"));
    addHostPicker(CboGraph);
    txtCoGraph = setupLineEdit(controls, QStringLiteral("txtCoGraph"), BandwidthGraph::DefaultCommunity);
    txtCoGraph->setToolTip(QStringLiteral(" Enter the SNMP Community String "));
    cboGraphVer = new QComboBox(controls);
    cboGraphVer->setObjectName(QStringLiteral("cboGraphVer"));
    cboGraphVer->setToolTip(QStringLiteral(" Select the SNMP version "));
    cboGraphVer->setAccessibleName(QStringLiteral("Version"));
    cboGraphVer->addItems(SnmpVersionTexts());
    cboIF = setupCombo(controls, QStringLiteral("cboIF"), QStringLiteral(" Select an interface to view "));
    cboIF->setEditText(kInitialInterfaceText);
    cboIF->setMinimumContentsLength(18);

    cmdGETIF = setupButton(controls, QStringLiteral("cmdGETIF"), QStringLiteral("&Get IF"),
                           QStringLiteral(" Retreive SNMP Iftable "));
    cmdGrun = setupButton(controls, QStringLiteral("cmdGrun"), QStringLiteral("&Run"),
                          QStringLiteral(" Run Graph "));
    cmdGStop = setupButton(controls, QStringLiteral("cmdGStop"), QStringLiteral("&Stop"),
                           QStringLiteral(" Stop graph "));
    cmdClearG = setupButton(controls, QStringLiteral("cmdClearG"), QStringLiteral("&Clear"),
                            QStringLiteral(" Clear all fields "));
    cmdGPrint = setupButton(controls, QStringLiteral("cmdGPrint"), QStringLiteral("&Print"),
                            QStringLiteral(" Print Graph "));

    Op2 = setupRadio(controls, QStringLiteral("Op2"), QStringLiteral("2sec"));
    Op10 = setupRadio(controls, QStringLiteral("Op10"), QStringLiteral("10sec"));
    Op30 = setupRadio(controls, QStringLiteral("Op30"), QStringLiteral("30sec"));
    Op60 = setupRadio(controls, QStringLiteral("Op60"), QStringLiteral("60sec"));
    // Each option selects itself and deselects the other three.
    m_intervals = new QButtonGroup(this);
    m_intervals->setExclusive(true);
    m_intervals->addButton(Op2, 2);
    m_intervals->addButton(Op10, 10);
    m_intervals->addButton(Op30, 30);
    m_intervals->addButton(Op60, 60);
    Op10->setChecked(true);

    txtBWStat = new StatusLabel(controls);
    txtBWStat->setObjectName(QStringLiteral("txtBWStat"));
    txtBWStat->setAlignment(Qt::AlignCenter);
    txtBWStat->setFrameShape(QFrame::Panel);
    txtBWStat->setFrameShadow(QFrame::Sunken);
    txtBWStat->setAutoFillBackground(true);
    QFont bold = txtBWStat->font();
    bold.setBold(true);
    txtBWStat->setFont(bold);
    txtBWStat->setMinimumWidth(txtBWStat->fontMetrics().horizontalAdvance(QStringLiteral("  Running  ")));

    grid->addWidget(new QLabel(QStringLiteral("Host"), controls), 0, 0);
    auto *communityCaptions = new QHBoxLayout;
    communityCaptions->addWidget(new QLabel(QStringLiteral("Community String"), controls), 1);
    communityCaptions->addWidget(new QLabel(QStringLiteral("Version"), controls));
    grid->addLayout(communityCaptions, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Select an interface to graph"), controls), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Interval"), controls), 0, 4);
    grid->addWidget(CboGraph, 1, 0);
    auto *community = new QHBoxLayout;
    community->addWidget(txtCoGraph, 1);
    community->addWidget(cboGraphVer);
    grid->addLayout(community, 1, 1);
    grid->addWidget(cboIF, 1, 2);
    grid->addWidget(cmdGETIF, 1, 3);
    auto *options = new QHBoxLayout;
    options->addWidget(Op2);
    options->addWidget(Op10);
    options->addWidget(Op30);
    options->addWidget(Op60);
    grid->addLayout(options, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdGrun);
    buttons->addWidget(cmdGStop);
    buttons->addWidget(cmdClearG);
    buttons->addWidget(cmdGPrint);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 0, 1, 4);
    grid->addWidget(txtBWStat, 2, 4);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 2);
    controls->setFixedHeight(twipsToPixels(kControlsHeightTwips, logicalDpiY()) - 8);

    buildChart();

    auto *body = new QVBoxLayout(this);
    const int side = twipsToPixels(kSideMarginTwips, *this);
    // The chart reaches down to the tab's edge.
    body->setContentsMargins(side, 4, side, 0);
    body->setSpacing(4);
    body->addWidget(controls);
    m_v3 = new SnmpV3Box(QStringLiteral("Graph"), this);
    m_v3->setVisible(false);
    body->addWidget(m_v3);
    // The chart is 250 twips narrower and 1400 lower than the tab.
    body->addWidget(MSChart1, 1, Qt::AlignHCenter | Qt::AlignTop);
    followFrame(MSChart1, QSize(250, 1400));

    setStatus(GraphStatus::Stopped);

    connect(CboGraph, &QComboBox::editTextChanged, this, [this] { m_graph.hostChosen(); });
    connect(cboGraphVer, &QComboBox::currentIndexChanged, this, [this] {
        // Version 3 sends a user in place of the community.
        const bool v3 = SnmpVersionFromText(cboGraphVer->currentText()) == SnmpVersion::V3;
        m_v3->setVisible(v3);
        txtCoGraph->setEnabled(!v3);
    });
    connect(cmdGETIF, &QPushButton::clicked, this, [this] { m_graph.GetIF(); });
    connect(cmdGrun, &QPushButton::clicked, this, [this] { m_graph.run(); });
    connect(cmdGStop, &QPushButton::clicked, this, [this] { m_graph.Stop(); });
    connect(cmdClearG, &QPushButton::clicked, this, [this] { m_graph.Clear(); });
    connect(cmdGPrint, &QPushButton::clicked, this, [this] { Print(); });
}

BwGraphPage::~BwGraphPage() = default;

SnmpV3Fields BwGraphPage::v3Fields() const {
    return m_v3->fields();
}

void BwGraphPage::setV3Fields(const SnmpV3Fields &fields) {
    m_v3->setFields(fields);
}

void BwGraphPage::buildChart() {
    m_chart = new QChart;
    m_chart->setAnimationOptions(QChart::NoAnimation);
    m_chart->legend()->setAlignment(Qt::AlignRight);
    QFont titleFont = m_chart->titleFont();
    titleFont.setPointSize(11);
    titleFont.setBold(true);
    m_chart->setTitleFont(titleFont);

    m_timeAxis = GraphChartView::newTimeAxis();
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_valueAxis = GraphChartView::newValueAxis();
    m_valueAxis->setTitleText(QStringLiteral("%"));
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);

    const struct {
        QLineSeries **series;
        const char *name;
        QColor colour;
    } columns[] = {
        {&m_outSeries, "Out", QColor(30, 100, 200)},
        {&m_inSeries, "In", QColor(220, 60, 40)},
        {&m_cpuSeries, "CPU", QColor(40, 160, 60)},
    };
    for (const auto &column : columns) {
        auto *series = new QLineSeries;
        series->setName(QString::fromLatin1(column.name));
        series->setPen(QPen(column.colour, 2));
        series->setPointsVisible(true);
        series->setMarkerSize(5);
        m_chart->addSeries(series);
        series->attachAxis(m_timeAxis);
        series->attachAxis(m_valueAxis);
        *column.series = series;
    }

    MSChart1 = new GraphChartView(m_chart, this);
    MSChart1->setObjectName(QStringLiteral("MSChart1"));
    connect(m_chart, &QChart::plotAreaChanged, this, &BwGraphPage::updateTimeLabels, Qt::QueuedConnection);
    showChart(QString(), {});
}

void BwGraphPage::showChart(const QString &title, const QList<BandwidthPoint> &points) {
    m_chart->setTitle(title);
    m_shown = points;
    QList<QPointF> out;
    QList<QPointF> in;
    QList<QPointF> cpu;
    // Whatever a point holds, the chart draws it within 0 to 400 percent, so
    // that the axis and its ticks stay few.
    const auto plotted = [](double value) {
        return std::isfinite(value) ? std::clamp(value, 0.0, OctetSamples::PointCeiling) : 0.0;
    };
    double top = 0.0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const BandwidthPoint &p = points.at(i);
        const auto x = static_cast<qreal>(i + 1);
        const double pOut = plotted(p.Out);
        const double pIn = plotted(p.In);
        const double pCpu = p.CpuAvailable ? plotted(p.Cpu) : 0.0;
        out << QPointF(x, pOut);
        in << QPointF(x, pIn);
        if (p.CpuAvailable) {
            cpu << QPointF(x, pCpu);
        }
        top = std::max({top, pOut, pIn, pCpu});
    }
    m_outSeries->replace(out);
    m_inSeries->replace(in);
    m_cpuSeries->replace(cpu);
    // Percent: at least 0 to 100, in steps of 50 above that, at most 400: no
    // more than nine ticks.
    const double ceiling = top <= 100.0 ? 100.0 : std::ceil(top / 50.0) * 50.0;
    m_valueAxis->setRange(0.0, ceiling);
    m_valueAxis->setTickCount(static_cast<int>(ceiling / (ceiling <= 100.0 ? 20.0 : 50.0)) + 1);
    updateTimeLabels();
}

// The rows are numbered along the axis; as many of them as fit side by side
// show their time of day, spread evenly from the first to the last.
void BwGraphPage::updateTimeLabels() {
    const auto n = static_cast<int>(m_shown.size());
    m_timeAxis->setRange(0.5, std::max(1, n) + 0.5);
    for (const QString &label : m_timeAxis->categoriesLabels()) {
        m_timeAxis->remove(label);
    }
    m_timeAxis->setStartValue(0.5);
    if (n == 0) {
        return;
    }
    const QFontMetrics metrics(m_timeAxis->labelsFont());
    const int capacity =
        labelsThatFit(m_chart->plotArea().width(), metrics.horizontalAdvance(m_shown.constLast().Label),
                      4 * metrics.averageCharWidth());
    for (const int i : labelledPoints(n, capacity)) {
        // Category labels must differ; a label repeated (two rows in one
        // second) is told apart by a trailing blank the axis does not show.
        QString label = m_shown.at(i).Label;
        while (m_timeAxis->categoriesLabels().contains(label)) {
            label += QLatin1Char(' ');
        }
        m_timeAxis->append(label, i + 1);
    }
}

QCoro::Task<> BwGraphPage::Print() {
    Dialogs &dialogs = m_context.services.dialogs;
    const RunToken token = lifeToken();
    QPrinter printer(QPrinter::HighResolution);
    const bool ready = co_await setUpPrinter(dialogs, this, token, printer);
    if (!token) {
        co_return;
    }
    bool printedOk = false;
    if (ready) {
        // The labels follow the chart's layout, which a change just made has
        // not had yet.
        MSChart1->layOutChart();
        updateTimeLabels();
        printedOk = MSChart1->print(printer);
    }
    if (!printedOk) {
        co_await dialogs.message(this, kPrintError);
        co_return;
    }
    Q_EMIT printed();
}

QString BwGraphPage::hostText() const {
    return CboGraph->currentText();
}

void BwGraphPage::setHostText(const QString &text) {
    CboGraph->setCurrentIndex(-1);
    CboGraph->setEditText(text);
}

QString BwGraphPage::communityText() const {
    return txtCoGraph->text();
}

void BwGraphPage::setCommunityText(const QString &text) {
    txtCoGraph->setText(text);
}

QString BwGraphPage::versionText() const {
    return cboGraphVer->currentText();
}

void BwGraphPage::setVersionText(const QString &text) {
    const int item = cboGraphVer->findText(text);
    cboGraphVer->setCurrentIndex(item < 0 ? 0 : item);
}

QString BwGraphPage::interfaceText() const {
    return cboIF->currentText();
}

void BwGraphPage::setInterfaceText(const QString &text) {
    cboIF->setCurrentIndex(-1);
    cboIF->setEditText(text);
}

void BwGraphPage::clearInterfaces() {
    cboIF->clear();
}

void BwGraphPage::addInterface(const QString &item) {
    const QString typed = cboIF->currentText();
    cboIF->addItem(item);
    if (cboIF->currentText() != typed) {
        cboIF->setCurrentIndex(-1);
        cboIF->setEditText(typed);
    }
}

int BwGraphPage::intervalSeconds() const {
    const int id = m_intervals->checkedId();
    return id > 0 ? id : 10;
}

void BwGraphPage::setStatus(GraphStatus status) {
    switch (status) {
        case GraphStatus::Loading:
            txtBWStat->setText(QStringLiteral("Loading"));
            setBackground(txtBWStat, kLoadingColour);
            break;
        case GraphStatus::Running:
            txtBWStat->setText(QStringLiteral("Running"));
            setBackground(txtBWStat, kRunningColour);
            break;
        case GraphStatus::Stopped:
            txtBWStat->setText(QStringLiteral("Stopped"));
            setBackground(txtBWStat, kStoppedColour);
            break;
    }
}

void BwGraphPage::setBusy(bool busy) {
    setBusyCursor(busy);
}

void BwGraphPage::setInputsEnabled(bool enabled) {
    for (QWidget *w :
         {static_cast<QWidget *>(cmdGETIF), static_cast<QWidget *>(cmdGrun),
          static_cast<QWidget *>(txtCoGraph), static_cast<QWidget *>(cboGraphVer),
          static_cast<QWidget *>(CboGraph), static_cast<QWidget *>(cboIF), static_cast<QWidget *>(m_v3)}) {
        w->setEnabled(enabled);
    }
    // The community box stays off while version 3 sends a user in its place.
    if (enabled && SnmpVersionFromText(cboGraphVer->currentText()) == SnmpVersion::V3) {
        txtCoGraph->setEnabled(false);
    }
    Q_EMIT snmpBrowserEnabled(enabled);
}

void BwGraphPage::insertBrowserRow(const QString &value) {
    Q_EMIT snmpBrowserRow(value);
}

}  // namespace kox
