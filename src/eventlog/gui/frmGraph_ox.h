#pragma once

#include "common/RunSource.h"
#include "eventlog/ResponseGraph.h"

#include <QList>
#include <QMainWindow>

#include <qcoro/qcorotask.h>

class QChart;
class QCategoryAxis;
class QLabel;
class QLineSeries;
class QValueAxis;

namespace kox {

class EventLog;
class GraphChartView;
struct Services;

// The response-time graph of one host: the delays the event log holds for it,
// oldest first, one point per row. It is built while the window opens, one
// point at a time with pending events handled in between, and does not follow
// later changes of the log. Closing the window ends the build and a print
// waiting on its dialog.
class frmGraph_ox : public QMainWindow {
    Q_OBJECT
public:
    // timeoutText is the monitor's timeout box text; its number goes into the footnote.
    frmGraph_ox(Services &services, const EventLog &log, QString host, QString timeoutText,
                QWidget *parent = nullptr);
    ~frmGraph_ox() override;

    // Fills the chart from the log; the window must not be built twice.
    QCoro::Task<> build();
    // Prints the chart, one copy whatever the print dialog says.
    QCoro::Task<> printChart();

    bool isBuilt() const { return m_built; }
    const QString &host() const { return m_host; }
    const QList<GraphPoint> &points() const { return m_points; }
    QString titleText() const;
    QString footnoteText() const;
    QChart *chart() const { return m_chart; }
    QCategoryAxis *timeAxis() const { return m_xAxis; }

Q_SIGNALS:
    void built();
    void printed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void addPoint(const GraphPoint &point);
    void updateAxes();
    void updateLabels();
    int labelWidth() const;

    Services &m_services;
    const EventLog &m_log;
    QString m_host;
    QString m_timeoutText;
    bool m_built = false;
    bool m_building = false;
    QList<GraphPoint> m_points;
    double m_maxValue = 0;
    int m_labelCapacity = -1;  // labels that fitted at the last labelling
    int m_labelledPoints = -1;

    QWidget *m_panel = nullptr;  // the chart with its footnote
    QChart *m_chart = nullptr;
    GraphChartView *m_view = nullptr;
    QLineSeries *m_series = nullptr;
    QCategoryAxis *m_xAxis = nullptr;
    QValueAxis *m_yAxis = nullptr;
    QLabel *m_footnote = nullptr;

    RunSource m_runs;
};

}  // namespace kox
