#pragma once

#include "common/EventWait.h"
#include "common/SimClock.h"
#include "snmp/SnmpResponse.h"
#include "store/MonitorSettings.h"
#include "support/ScriptedDialogs.h"
#include "tools/bwgraph/BandwidthGraph.h"
#include "tools/bwgraph/BwGraphPanel.h"

#include <QMap>
#include <QQueue>
#include <QStringList>

#include <functional>

#include <ostream>

namespace kox {

inline void PrintTo(const BandwidthPoint &p, std::ostream *os) {
    *os << "{" << p.Out << ", " << p.In << ", " << p.Cpu << (p.CpuAvailable ? "" : " not available") << "}";
}

}  // namespace kox

namespace kox::test {

// The graph's tab as plain fields.
struct FakeGraphPanel final : BwGraphPanel {
    QString host = QStringLiteral("10.77.0.2");
    QString community = QStringLiteral("public");
    QString interface = QStringLiteral("2) eth0");
    QStringList interfaces;
    int interval = 10;
    QString version = QStringLiteral("1");
    SnmpV3Fields v3;
    GraphStatus status = GraphStatus::Stopped;
    bool busy = false;
    bool inputsEnabled = true;
    QString title;
    QList<BandwidthPoint> points;
    int charts = 0;
    QStringList browserRows;

    QString hostText() const override { return host; }
    void setHostText(const QString &text) override { host = text; }
    QString communityText() const override { return community; }
    void setCommunityText(const QString &text) override { community = text; }
    QString versionText() const override { return version; }
    void setVersionText(const QString &text) override { version = text; }
    SnmpV3Fields v3Fields() const override { return v3; }
    void setV3Fields(const SnmpV3Fields &fields) override { v3 = fields; }
    QString interfaceText() const override { return interface; }
    void setInterfaceText(const QString &text) override { interface = text; }
    void clearInterfaces() override {
        interfaces.clear();
        interface.clear();
    }
    void addInterface(const QString &item) override { interfaces << item; }
    int intervalSeconds() const override { return interval; }
    void setStatus(GraphStatus s) override { status = s; }
    void setBusy(bool b) override { busy = b; }
    void setInputsEnabled(bool enabled) override { inputsEnabled = enabled; }
    void showChart(const QString &t, const QList<BandwidthPoint> &p) override {
        title = t;
        points = p;
        ++charts;
    }
    void insertBrowserRow(const QString &value) override { browserRows << value; }
    QWidget *dialogParent() override { return nullptr; }
};

// An agent whose every answer the test writes: each OID asked for gets the
// next of its queued value texts, then its steady value. The value kSilent
// stands for a request that gets no reply (the 4-second wait runs out). Every
// answer takes a few milliseconds of the simulated clock.
struct ScriptedAgent {
    static inline const QString kSilent = QStringLiteral("<no reply>");
    static constexpr Millis kLatency{5};
    static constexpr Millis kWait{4000};

    struct Asked {
        QString oid;
        quint8 type;
        qint64 atMs;
    };

    explicit ScriptedAgent(SimClock &c) : clock(c) {}

    SimClock &clock;
    QMap<QString, QStringList> queued;
    QMap<QString, QString> steady;
    // Get-next answers, in order: the OID and the value, or an error status
    // (the agent's end) when the OID is empty.
    QQueue<std::pair<QString, QString>> walk;
    QList<Asked> asked;

    QStringList askedFor(const QString &oid) const {
        QStringList out;
        for (const Asked &a : asked) {
            if (a.oid == oid) {
                out << QString::number(a.atMs);
            }
        }
        return out;
    }

    BandwidthGraph::SnmpExchange exchange() {
        return
            [this](SnmpRequest request, RunToken token) { return answer(this, std::move(request), token); };
    }

    static QCoro::Task<SnmpReply> answer(ScriptedAgent *agent, SnmpRequest request, RunToken token) {
        agent->asked.append({request.Oid, request.Type, agent->clock.monotonic().count()});
        QString value;
        QString oid = request.Oid;
        qint64 errorStatus = 0;
        if (request.Type == SnmpGetNextRequest) {
            if (agent->walk.isEmpty()) {
                value = kSilent;
            } else {
                const auto next = agent->walk.dequeue();
                if (next.first.isEmpty()) {
                    errorStatus = 2;
                    value = SnmpNullValue;
                } else {
                    oid = next.first;
                    value = next.second;
                }
            }
        } else if (!agent->queued.value(request.Oid).isEmpty()) {
            value = agent->queued[request.Oid].takeFirst();
        } else {
            value = agent->steady.value(request.Oid, kSilent);
        }
        const bool silent = value == kSilent;
        EventWait wait(agent->clock, token);
        const Deadline deadline(agent->clock, silent ? kWait : kLatency);
        while (token && !deadline.expired()) {
            co_await wait.next(deadline.remaining());
        }
        SnmpReply reply;
        if (!token) {
            co_return reply;  // abandoned
        }
        if (silent) {
            reply.Outcome = SnmpOutcome::TimedOut;
            co_return reply;
        }
        reply.Outcome = SnmpOutcome::Replied;
        reply.Response.PduType = SnmpGetResponse;
        reply.Response.ErrorStatus = errorStatus;
        reply.Response.Oid = oid;
        reply.Response.ValueText = value;
        reply.Response.Quiet = request.Quiet;
        co_return reply;
    }
};

}  // namespace kox::test
