#pragma once

#include "common/ClockTicker.h"
#include "common/RunSource.h"
#include "snmp/SnmpSession.h"
#include "tools/ToolContext.h"
#include "tools/ToolWork.h"
#include "tools/bwgraph/BwGraphPanel.h"
#include "tools/bwgraph/OctetSamples.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace kox {

// The bandwidth and CPU graph: at a fixed interval it reads the outgoing and
// incoming octet counters of one interface of a device and a CPU load object
// over SNMP, and draws the utilization of both directions, in percent of the
// interface's speed, and the CPU value as one point of the chart. It stops by
// itself after 300 points.
//
// Every request is quiet (no rows in the SNMP browser's list, no tools-log
// rows) and goes through the Tools window's SNMP session (the context's), or
// through a session of its own when the context has none.
// A reading without reply records nothing: its tick draws no point, and no
// value of an earlier reply stands in for it. A tick that comes while the
// previous one still waits for its replies is let pass. A counter found reset
// (the agent restarted) draws no point either. A host name that does not
// resolve ends Get IF or the graph at once, without a message of the graph's
// own: the session's row and socket error say it.
//
// Over version 3 the graph sends the host's user (its choices from the
// settings, its passwords from the secret store); an agent's Report ends Get
// IF or Run with the Report's message, and at a tick draws no point.
//
// Over version 2c and 3, Run first asks for the interface's 64-bit octet counters
// (ifHCOutOctets, ifHCInOctets), which do not wrap within any interval on a
// fast link; when the agent has both, the graph reads them, else the 32-bit
// ones, and the chart's title says which. Over version 1 it reads the 32-bit
// counters and the title says nothing of them.
//
// The CPU value is the CPU object's while the agent has it; an agent without
// it gives the average load of its processors (hrProcessorLoad), else 100
// less its idle share (ssCpuIdle); an agent with none of them draws no CPU
// line, and the title says "CPU not available".
//
// The graph drives its tab only through BwGraphPanel. The panel and the
// services outlive the graph; the graph may be destroyed while it waits for a
// reply (the wait then ends without touching anything).
class BandwidthGraph : public ToolWork {
public:
    using SnmpExchange = std::function<QCoro::Task<SnmpReply>(SnmpRequest request, RunToken token)>;

    static constexpr int MaxPoints = 300;
    // The CPU object reads a percentage.
    static constexpr double CpuCeiling = 100.0;

    // The interface list: ifDescr, walked from its first entry.
    static inline const QString IfDescrStart = QStringLiteral("1.3.6.1.2.1.2.2.1.2.0");
    static inline const QString IfSpeedColumn = QStringLiteral("1.3.6.1.2.1.2.2.1.5.");
    static inline const QString IfOutOctetsColumn = QStringLiteral("1.3.6.1.2.1.2.2.1.16.");
    static inline const QString IfInOctetsColumn = QStringLiteral("1.3.6.1.2.1.2.2.1.10.");
    static inline const QString IfHCOutOctetsColumn = QStringLiteral("1.3.6.1.2.1.31.1.1.1.10.");
    static inline const QString IfHCInOctetsColumn = QStringLiteral("1.3.6.1.2.1.31.1.1.1.6.");
    static inline const QString CpuOid = QStringLiteral("1.3.6.1.4.1.9.2.1.57.0");
    static inline const QString ProcessorLoadColumn = QStringLiteral("1.3.6.1.2.1.25.3.3.1.2");
    static inline const QString CpuIdleOid = QStringLiteral("1.3.6.1.4.1.2021.11.11.0");
    static inline const QString CpuUnavailableNote = QStringLiteral(" - CPU not available");

    static inline const QString DefaultCommunity = QStringLiteral("public");
    static inline const QString InterfacesListed = QStringLiteral(" Select below");
    static inline const QString InterfaceError = QStringLiteral("Error");
    static inline const QString Separator = QStringLiteral("***");
    static inline const QString TitleStart = QStringLiteral("Total bandwidth = ");
    static inline const QString ClearedTitle = QStringLiteral("Total bandwidth = 0");
    // After the title over version 2c: the counters the graph reads.
    static inline const QString WideCountersNote = QStringLiteral(" (64-bit counters)");
    static inline const QString NarrowCountersNote = QStringLiteral(" (32-bit counters)");

    static inline const QString FieldsMessage =
        QStringLiteral("Please check that all required fields are entered");
    static inline const QString BandwidthMessage =
        QStringLiteral("Unable to retrieve interface bandwidth. Please check connection and try again");
    static inline const QString MaxLengthMessage =
        QStringLiteral("You have reached the max length for the set Interval.");

    BandwidthGraph(BwGraphPanel &panel, ToolContext context);
    ~BandwidthGraph() override;
    BandwidthGraph(const BandwidthGraph &) = delete;
    BandwidthGraph &operator=(const BandwidthGraph &) = delete;

    // The session the requests go through.
    SnmpSession &session() const { return *m_session; }
    // Sends every request through `exchange` instead of the session.
    void setExchange(SnmpExchange exchange) { m_exchange = std::move(exchange); }

    // "&Get IF": lists the device's interfaces in the interface box as
    // "index) description", then shows " Select below".
    QCoro::Task<> GetIF();
    // "&Run": reads the chosen interface's speed and starts the timer; the
    // first tick takes the first readings, every later one draws a point.
    QCoro::Task<> Run();
    // "&Stop": ends the graph (and a Get IF), a tick under way included, and
    // gives the inputs back; the chart keeps its points.
    void Stop();
    // "&Clear": empties the fields, version "1", stops, and leaves one row of zeros.
    void Clear();
    // The host box has changed: the version box shows the version kept for
    // the host (the browser's and the graph's alike).
    void hostChosen();

    // The timer's tick (`Timer5`).
    void Timer5Tick();

    // The graph or a Get IF is under way, or a tick has yet to return.
    bool running() const override;

    // ToolWork: run is Run, stop is Stop; reset is the Tools window's reset of
    // the graph, Stop and then Clear.
    void run() override { Run(); }
    void stop() override { Stop(); }
    void reset() override {
        Stop();
        Clear();
    }

    // What the graph holds, for its tab and for tests.
    bool graphStop() const { return m_graphStop; }
    int sampleCount() const { return m_sampleCount; }
    const QString &ifSpeed() const { return m_ifSpeed; }
    const QString &snmpIfIndex() const { return m_snmpIfIndex; }
    const QString &title() const { return m_title; }
    const QList<BandwidthPoint> &points() const { return m_points; }
    const OctetSamples &outSamples() const { return m_out; }
    const OctetSamples &inSamples() const { return m_in; }
    bool timerActive() const { return Timer5.isActive(); }
    Millis timerInterval() const { return Timer5.interval(); }

    // A row's label: the time of day in the system's long time format.
    static QString timeOfDayText(const QDateTime &t);
    // The CPU value drawn for the CPU object's value text: the percentage it
    // reads, from 0 to 100. Anything else ("NULL " included) is no CPU value,
    // and drawn as 0.
    static double cpuPoint(const QString &valueText);
    // The chart title for an interface speed text.
    static QString titleFor(const QString &speed) { return TitleStart + speed + QStringLiteral("bps"); }

private:
    // One tick's work: the two counter readings, the point, the CPU value.
    QCoro::Task<> GraphSample(RunToken token);
    // One reading of each counter; false when the tick is to end (Stop).
    QCoro::Task<bool> SNMPOut(RunToken token);
    QCoro::Task<bool> SNMPIn(RunToken token);
    QCoro::Task<bool> readCounter(QString column, OctetSamples *samples, RunToken token);
    // After both readings: the value to draw for one direction, nothing when
    // the tick draws no point; a utilization out of range first gets one fresh reading.
    QCoro::Task<std::optional<double>> pointOf(QString column, OctetSamples *samples, RunToken token);
    QCoro::Task<SnmpReply> ask(QString oid, quint8 type, RunToken token);
    // Over version 2c: whether the agent has a 64-bit value at `column` for
    // the interface; nothing when Run is to end.
    QCoro::Task<std::optional<bool>> hasWideCounter(QString column, RunToken token);
    // The counters the graph reads and the title's note for them.
    void useCounters(bool wide, bool noted);
    // The tick's CPU value from the first object the agent has: a
    // percentage, or one not available; nothing when the tick draws no
    // point (a request without reply, Stop).
    QCoro::Task<std::optional<BandwidthPoint>> readCpu(RunToken token);
    // One Get for the CPU: its number, nothing when the agent has no such
    // object; `ended` when the tick draws no point.
    QCoro::Task<std::optional<QString>> cpuValue(QString oid, RunToken token, bool *ended);
    QCoro::Task<> failRun();
    bool isV3() const;
    // Version 3: the security of Get IF or Run from the boxes and the secret
    // store; false when it is not to go on (a message says why).
    QCoro::Task<bool> prepareV3(RunToken token);
    // A Report of the agent ends Get IF or Run with its message.
    QCoro::Task<> showReport(const SnmpReply &reply);
    QCoro::Task<> showMessage(QString text);

    Millis chosenInterval() const;
    qint64 second() const;
    void refreshChart();

    BwGraphPanel &m_panel;
    Services m_services;
    MonitorSettings &m_settings;
    SecretStore *m_secrets;
    std::unique_ptr<SnmpSession> m_ownSession;
    SnmpSession *m_session;
    SnmpExchange m_exchange;
    ClockTicker Timer5;

    bool m_graphStop = true;  // GraphStop
    bool m_sampling = false;  // a tick waits for its replies
    int m_sampleCount = 0;    // SampleCount
    QString m_ifSpeed;        // IfSpeed
    QString m_snmpIfIndex;    // SnmpIfIndex
    OctetSamples m_out;
    OctetSamples m_in;
    QString m_outColumn = IfOutOctetsColumn;
    QString m_inColumn = IfInOctetsColumn;
    QString m_countersNote;
    SnmpSecurity m_security;
    // The secret store's last "not kept" notice, said once while it stays the same.
    QString m_keepNoticeShown;
    // Where the CPU value comes from, found at the first tick that asks.
    enum class CpuSource { Unknown, CpuObject, Processors, Idle, None };
    CpuSource m_cpuSource = CpuSource::Unknown;
    QString m_title;
    QList<BandwidthPoint> m_points;
    // Get IF, Run and the ticks; Stop and the graph's end end it.
    RunSource m_runs;
};

}  // namespace kox
