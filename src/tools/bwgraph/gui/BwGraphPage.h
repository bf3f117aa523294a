#pragma once

#include "tools/ToolContext.h"
#include "tools/bwgraph/BwGraphPanel.h"
#include "tools/gui/ToolPage.h"

#include <qcoro/qcorotask.h>

class QButtonGroup;
class QCategoryAxis;
class QChart;
class QComboBox;
class QLabel;
class QLineEdit;
class QLineSeries;
class QPushButton;
class QRadioButton;
class QValueAxis;

namespace kox {

class BandwidthGraph;
class GraphChartView;
class SnmpV3Box;

// The graph tab of the Tools window ("Graph-OX"): the host picker CboGraph,
// the community box, the interface box cboIF with "&Get IF", the interval
// options, "&Run", "&Stop", "&Clear", "&Print", the status label txtBWStat and
// the chart MSChart1 with the series "Out", "In" and "CPU". The graph itself
// is BandwidthGraph's; the page shows what it is told.
//
// The graph speaks through the Tools window's SNMP session (the context's),
// or through a session of its own when the context has none. While it runs
// the SNMP browser's tab is to be disabled, and Get IF puts a separator on top
// of the browser's value list: the page asks for both by its signals, which
// the program connects to the browser's tab.
class BwGraphPage : public ToolPage, public BwGraphPanel {
    Q_OBJECT
public:
    static inline const QString kPrintError = QStringLiteral("There was an error during printing");

    explicit BwGraphPage(const ToolContext &context, QWidget *parent = nullptr);
    ~BwGraphPage() override;

    // "&Print": the chart on a landscape page; any failure, a cancelled
    // dialog included, shows kPrintError.
    QCoro::Task<> Print();

    BandwidthGraph &graph() { return m_graph; }
    QChart *chart() const { return m_chart; }

Q_SIGNALS:
    // The SNMP browser's tab is to be usable (or not, while the graph runs).
    void snmpBrowserEnabled(bool enabled);
    // A row for the top of the SNMP browser's value list.
    void snmpBrowserRow(const QString &value);
    // A print job has ended.
    void printed();

public:
    // BwGraphPanel
    QString hostText() const override;
    void setHostText(const QString &text) override;
    QString communityText() const override;
    QString versionText() const override;
    void setVersionText(const QString &text) override;
    void setCommunityText(const QString &text) override;
    SnmpV3Fields v3Fields() const override;
    void setV3Fields(const SnmpV3Fields &fields) override;
    QString interfaceText() const override;
    void setInterfaceText(const QString &text) override;
    void clearInterfaces() override;
    void addInterface(const QString &item) override;
    int intervalSeconds() const override;
    void setStatus(GraphStatus status) override;
    void setBusy(bool busy) override;
    void setInputsEnabled(bool enabled) override;
    void showChart(const QString &title, const QList<BandwidthPoint> &points) override;
    void insertBrowserRow(const QString &value) override;
    QWidget *dialogParent() override { return this; }

private:
    void buildChart();
    void updateTimeLabels();

    ToolContext m_context;
    BandwidthGraph &m_graph;
    QList<BandwidthPoint> m_shown;

    QComboBox *CboGraph;
    QLineEdit *txtCoGraph;
    QComboBox *cboGraphVer;
    // The version 3 boxes, shown while cboGraphVer holds "3".
    SnmpV3Box *m_v3;
    QComboBox *cboIF;
    QPushButton *cmdGETIF;
    QPushButton *cmdGrun;
    QPushButton *cmdGStop;
    QPushButton *cmdClearG;
    QPushButton *cmdGPrint;
    QRadioButton *Op2;
    QRadioButton *Op10;
    QRadioButton *Op30;
    QRadioButton *Op60;
    QButtonGroup *m_intervals;
    QLabel *txtBWStat;
    GraphChartView *MSChart1;
    QChart *m_chart = nullptr;
    QLineSeries *m_outSeries = nullptr;
    QLineSeries *m_inSeries = nullptr;
    QLineSeries *m_cpuSeries = nullptr;
    QCategoryAxis *m_timeAxis = nullptr;
    QValueAxis *m_valueAxis = nullptr;
};

}  // namespace kox
