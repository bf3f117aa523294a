#include "tools/bwgraph/BandwidthGraph.h"

#include "common/Clock.h"
#include "common/Dialogs.h"
#include "snmp/SnmpOid.h"
#include "snmp/SnmpResponse.h"
#include "store/MonitorSettings.h"
#include "store/SettingsStore.h"
#include "tools/SnmpV3Keeper.h"

#include <QLocale>
#include <QRegularExpression>

#include <utility>

namespace kox {

namespace {

// The interface list ends where the walk leaves the description column.
const QString kIfDescrBranch = QStringLiteral("1.3.6.1.2.1.2.2.1.2.");
// A walk is bounded even on an agent that never leaves the column.
constexpr int kMaxInterfaceRequests = 1001;

QString timeOfDayFormat() {
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    format.replace(zone, QStringLiteral(" "));
    return format.trimmed();
}

}  // namespace

BandwidthGraph::BandwidthGraph(BwGraphPanel &panel, ToolContext context)
    : m_panel(panel),
      m_services(context.services),
      m_settings(context.settings),
      m_secrets(context.secrets),
      m_ownSession(context.snmp ? nullptr : std::make_unique<SnmpSession>(context.services.clock)),
      m_session(context.snmp ? context.snmp : m_ownSession.get()),
      Timer5(context.services.clock) {
    SnmpSession *session = m_session;
    m_exchange = [session](SnmpRequest request, RunToken token) {
        return session->request(std::move(request), std::move(token));
    };
}

BandwidthGraph::~BandwidthGraph() = default;

QString BandwidthGraph::timeOfDayText(const QDateTime &t) {
    static const QString format = timeOfDayFormat();
    return QLocale::system().toString(t.time(), format);
}

bool BandwidthGraph::running() const {
    return Timer5.isActive() || m_runs.inFlight() > 0;
}

Millis BandwidthGraph::chosenInterval() const {
    return Millis(1000LL * m_panel.intervalSeconds());
}

qint64 BandwidthGraph::second() const {
    return m_services.clock.monotonic().count() / 1000;
}

void BandwidthGraph::refreshChart() {
    m_panel.showChart(m_title, m_points);
}

QCoro::Task<SnmpReply> BandwidthGraph::ask(QString oid, quint8 type, RunToken token) {
    SnmpRequest request;
    request.Host = m_panel.hostText();
    request.Community = m_panel.communityText();
    request.Oid = std::move(oid);
    request.Type = type;
    request.Version = SnmpVersionFromText(m_panel.versionText());
    if (request.Version == SnmpVersion::V3) {
        request.Security = m_security;
    }
    request.Quiet = true;
    co_return co_await m_exchange(std::move(request), std::move(token));
}

QCoro::Task<> BandwidthGraph::showMessage(QString text) {
    // Nothing of the graph is touched once the box is up.
    co_await m_services.dialogs.message(m_panel.dialogParent(), std::move(text));
}

bool BandwidthGraph::isV3() const {
    return SnmpVersionFromText(m_panel.versionText()) == SnmpVersion::V3;
}

QCoro::Task<bool> BandwidthGraph::prepareV3(RunToken token) {
    if (!isV3()) {
        co_return true;
    }
    const SnmpV3Keeper::Ready ready =
        co_await SnmpV3Keeper::prepare(m_secrets, m_settings, m_panel.hostText(), m_panel.v3Fields());
    if (!token) {
        co_return false;
    }
    if (ready.Security) {
        m_security = *ready.Security;
    }
    // A password the store could not keep is said once, not at every run
    // that goes on with it.
    const bool repeated = ready.Security && ready.Message == m_keepNoticeShown;
    m_keepNoticeShown = ready.Security ? ready.Message : QString();
    if (!ready.Message.isEmpty() && !repeated) {
        showMessage(ready.Message);
    }
    co_return ready.Security.has_value();
}

QCoro::Task<> BandwidthGraph::showReport(const SnmpReply &reply) {
    Stop();
    co_await showMessage(reply.Report);
}

QCoro::Task<> BandwidthGraph::GetIF() {
    m_panel.clearInterfaces();
    const QString who = isV3() ? m_panel.v3Fields().User.trimmed() : m_panel.communityText();
    if (m_panel.hostText().isEmpty() || who.isEmpty()) {
        co_await showMessage(FieldsMessage);
        co_return;
    }
    WriteSnmpVersion(m_settings, m_panel.hostText(),
                     SnmpVersionText(SnmpVersionFromText(m_panel.versionText())));
    // A Get IF still under way gives way to this one.
    m_runs.end();
    const RunSource::Operation op = m_runs.begin();
    const RunToken token = op.token();
    m_graphStop = false;
    m_panel.setBusy(true);
    const bool ready = co_await prepareV3(token);
    if (!ready) {
        if (token) {
            Stop();
        }
        co_return;
    }
    m_panel.insertBrowserRow(Separator);

    QString oid = IfDescrStart;
    for (int i = 0; i < kMaxInterfaceRequests; ++i) {
        const SnmpReply reply = co_await ask(oid, SnmpGetNextRequest, token);
        if (!token) {
            co_return;
        }
        if (reply.Outcome == SnmpOutcome::Reported) {
            m_panel.setInterfaceText(InterfaceError);
            co_await showReport(reply);
            co_return;
        }
        if (!reply.replied()) {
            m_panel.setInterfaceText(InterfaceError);
            Stop();
            co_return;
        }
        const SnmpResponse &response = reply.Response;
        // The list ends past the description column, at an error (the end of
        // the agent's objects), or at an answer that does not follow the
        // question (an agent that loops).
        if (response.ErrorStatus != 0 || !SnmpOidFollows(response.Oid, oid) ||
            !response.Oid.startsWith(kIfDescrBranch)) {
            break;
        }
        const QString index = response.Oid.mid(response.Oid.lastIndexOf(QLatin1Char('.')) + 1);
        m_panel.addInterface(index + QStringLiteral(") ") + response.ValueText);
        oid = response.Oid;
    }
    m_panel.setInterfaceText(InterfacesListed);
    m_panel.setBusy(false);
}

QCoro::Task<> BandwidthGraph::failRun() {
    Stop();
    co_await showMessage(BandwidthMessage);
}

QCoro::Task<> BandwidthGraph::Run() {
    if (m_panel.interfaceText().isEmpty() || m_panel.hostText().isEmpty()) {
        co_await failRun();
        co_return;
    }
    WriteSnmpVersion(m_settings, m_panel.hostText(),
                     SnmpVersionText(SnmpVersionFromText(m_panel.versionText())));
    // A Get IF still under way gives way.
    m_runs.end();
    Timer5.stop();
    const RunSource::Operation op = m_runs.begin();
    const RunToken token = op.token();
    m_graphStop = false;
    m_panel.setInputsEnabled(false);
    m_panel.setBusy(true);
    m_panel.setStatus(GraphStatus::Loading);
    refreshChart();

    const QString item = m_panel.interfaceText();
    const qsizetype close = item.lastIndexOf(QLatin1Char(')'));
    if (close < 0) {
        co_await failRun();
        co_return;
    }
    m_snmpIfIndex = item.left(close);
    const bool ready = co_await prepareV3(token);
    if (!ready) {
        if (token) {
            Stop();
        }
        co_return;
    }
    const SnmpReply reply = co_await ask(IfSpeedColumn + m_snmpIfIndex, SnmpGetRequest, token);
    if (!token) {
        co_return;
    }
    if (reply.Outcome == SnmpOutcome::Reported) {
        co_await showReport(reply);
        co_return;
    }
    if (reply.Outcome == SnmpOutcome::Unresolved) {
        // The session has said so (its row and the socket's error): no second message.
        Stop();
        co_return;
    }
    // A speed that did not come (no reply, an OID that cannot be sent) or
    // that the agent does not know leaves nothing to compute against.
    if (!reply.replied() || reply.Response.ValueText == SnmpNullValue || reply.Response.hasException()) {
        co_await failRun();
        co_return;
    }
    m_ifSpeed = reply.Response.ValueText;
    m_cpuSource = CpuSource::Unknown;
    useCounters(false, false);
    if (SnmpVersionFromText(m_panel.versionText()) != SnmpVersion::V1) {
        bool wide = true;
        for (const QString &column : {IfHCOutOctetsColumn, IfHCInOctetsColumn}) {
            const std::optional<bool> has = co_await hasWideCounter(column, token);
            if (!has) {
                co_return;
            }
            wide = wide && *has;
        }
        useCounters(wide, true);
    }
    m_panel.setBusy(true);
    m_panel.setStatus(GraphStatus::Loading);
    const std::function<void()> tick = [this] { Timer5Tick(); };
    Timer5.start(chosenInterval(), tick);
}

QCoro::Task<std::optional<bool>> BandwidthGraph::hasWideCounter(QString column, RunToken token) {
    const SnmpReply reply = co_await ask(column + m_snmpIfIndex, SnmpGetRequest, token);
    if (!token) {
        co_return std::nullopt;
    }
    if (reply.Outcome == SnmpOutcome::Unresolved) {
        Stop();
        co_return std::nullopt;
    }
    // No reply, an error or an exception: the 32-bit counters, which the
    // speed's reply shows the agent has.
    const SnmpResponse &response = reply.Response;
    co_return reply.replied() && response.ErrorStatus == 0 && response.Bindings.size() == 1 &&
        response.Bindings[0].Type == SnmpCounter64;
}

void BandwidthGraph::useCounters(bool wide, bool noted) {
    m_outColumn = wide ? IfHCOutOctetsColumn : IfOutOctetsColumn;
    m_inColumn = wide ? IfHCInOctetsColumn : IfInOctetsColumn;
    const int bits = wide ? OctetSamples::WideBits : OctetSamples::NarrowBits;
    m_out.CounterBits = bits;
    m_in.CounterBits = bits;
    m_countersNote = !noted ? QString() : wide ? WideCountersNote : NarrowCountersNote;
}

void BandwidthGraph::Timer5Tick() {
    m_panel.setBusy(false);
    // A change of the option takes effect from the next tick on.
    const Millis interval = chosenInterval();
    if (interval != Timer5.interval()) {
        const std::function<void()> tick = [this] { Timer5Tick(); };
        Timer5.start(interval, tick);
    }
    if (m_sampleCount >= MaxPoints) {
        // The graph is full: it stops as Stop leaves it, so that Run starts
        // again at the first row.
        Stop();
        showMessage(MaxLengthMessage);
        return;
    }
    if (m_graphStop) {
        Timer5.stop();
        return;
    }
    if (m_sampling) {
        return;
    }
    GraphSample(m_runs.token());
}

QCoro::Task<bool> BandwidthGraph::readCounter(QString column, OctetSamples *samples, RunToken token) {
    const SnmpReply reply = co_await ask(column + m_snmpIfIndex, SnmpGetRequest, token);
    if (!token) {
        co_return false;
    }
    if (reply.Outcome == SnmpOutcome::Unresolved) {
        Stop();  // the host's name no longer resolves: the graph ends here
        co_return false;
    }
    // A reading without reply records nothing.
    if (reply.replied()) {
        samples->record(reply.Response.ValueText, second(), m_ifSpeed);
    }
    co_return true;
}

QCoro::Task<bool> BandwidthGraph::SNMPOut(RunToken token) {
    co_return co_await readCounter(m_outColumn, &m_out, std::move(token));
}

QCoro::Task<bool> BandwidthGraph::SNMPIn(RunToken token) {
    co_return co_await readCounter(m_inColumn, &m_in, std::move(token));
}

QCoro::Task<std::optional<double>> BandwidthGraph::pointOf(QString column, OctetSamples *samples,
                                                           RunToken token) {
    if (!samples->Sample2.complete()) {
        co_return std::nullopt;  // the first tick after Run, or a reading without reply
    }
    if (!samples->Reset && OctetSamples::needsFreshReading(samples->Utilization)) {
        // A new sample 2 replaces the old one.
        const bool goOn = co_await readCounter(column, samples, token);
        if (!goOn) {
            co_return std::nullopt;
        }
    }
    if (samples->Reset) {
        // The counter started again (the agent restarted): nothing to draw
        // this time; the next point is measured from this reading.
        samples->shift();
        co_return std::nullopt;
    }
    samples->shift();
    const std::optional<double> value = OctetSamples::pointValue(samples->Utilization);
    if (value) {
        samples->Utilization = *value;
    }
    co_return value;
}

QCoro::Task<> BandwidthGraph::GraphSample(RunToken token) {
    if (!token) {
        co_return;
    }
    // The graph runs until its tick has returned, a tick that Stop ended
    // included: the page is not taken away while the tick waits.
    const RunSource::Operation op = m_runs.begin();
    m_sampling = true;
    // Whatever way the tick ends while the graph is on, the next one may come.
    struct Done {
        BandwidthGraph *graph;
        const RunToken &token;
        ~Done() {
            if (token) {
                graph->m_sampling = false;
            }
        }
    } done{this, token};

    const bool outRead = co_await SNMPOut(token);
    if (!outRead) {
        co_return;
    }
    const bool inRead = co_await SNMPIn(token);
    if (!inRead) {
        co_return;
    }
    const std::optional<double> out = co_await pointOf(m_outColumn, &m_out, token);
    if (!token || !out) {
        co_return;
    }
    const std::optional<double> in = co_await pointOf(m_inColumn, &m_in, token);
    if (!token || !in) {
        co_return;
    }
    const std::optional<BandwidthPoint> cpu = co_await readCpu(token);
    if (!token || !cpu) {
        co_return;  // no CPU value: no point
    }
    ++m_sampleCount;
    m_panel.setStatus(GraphStatus::Running);
    m_points.resize(m_sampleCount);
    m_points.last() =
        BandwidthPoint{timeOfDayText(m_services.clock.now()), *out, *in, cpu->Cpu, cpu->CpuAvailable};
    m_title = titleFor(m_ifSpeed) + m_countersNote + (cpu->CpuAvailable ? QString() : CpuUnavailableNote);
    refreshChart();
}

QCoro::Task<std::optional<QString>> BandwidthGraph::cpuValue(QString oid, RunToken token, bool *ended) {
    const SnmpReply reply = co_await ask(std::move(oid), SnmpGetRequest, token);
    *ended = !token || !reply.replied();
    if (token && reply.Outcome == SnmpOutcome::Unresolved) {
        Stop();
    }
    const SnmpResponse &response = reply.Response;
    if (*ended || response.ErrorStatus != 0 || response.hasException() ||
        response.ValueText == SnmpNullValue) {
        co_return std::nullopt;
    }
    co_return response.ValueText;
}

QCoro::Task<std::optional<BandwidthPoint>> BandwidthGraph::readCpu(RunToken token) {
    bool ended = false;
    if (m_cpuSource == CpuSource::Unknown || m_cpuSource == CpuSource::CpuObject) {
        const std::optional<QString> value = co_await cpuValue(CpuOid, token, &ended);
        if (ended) {
            co_return std::nullopt;
        }
        // An agent that had the object keeps it: what it reads now is drawn
        // as any reading of it is.
        if (value || m_cpuSource == CpuSource::CpuObject) {
            m_cpuSource = CpuSource::CpuObject;
            co_return BandwidthPoint{{}, 0, 0, cpuPoint(value.value_or(SnmpNullValue))};
        }
        m_cpuSource = CpuSource::Processors;
    }
    if (m_cpuSource == CpuSource::Processors) {
        // The processors' loads, walked along their column.
        double sum = 0;
        int processors = 0;
        QString oid = ProcessorLoadColumn;
        for (int i = 0; i < kMaxInterfaceRequests; ++i) {
            const SnmpReply reply = co_await ask(oid, SnmpGetNextRequest, token);
            if (!token || !reply.replied()) {
                if (token && reply.Outcome == SnmpOutcome::Unresolved) {
                    Stop();
                }
                co_return std::nullopt;
            }
            const SnmpResponse &response = reply.Response;
            if (response.ErrorStatus != 0 || response.hasException() || !SnmpOidFollows(response.Oid, oid) ||
                !response.Oid.startsWith(ProcessorLoadColumn + QLatin1Char('.'))) {
                break;
            }
            bool isNumber = false;
            const double load = response.ValueText.trimmed().toDouble(&isNumber);
            if (isNumber) {
                sum += load;
                ++processors;
            }
            oid = response.Oid;
        }
        if (processors > 0) {
            co_return BandwidthPoint{{}, 0, 0, cpuPoint(QString::number(sum / processors))};
        }
        m_cpuSource = CpuSource::Idle;
    }
    if (m_cpuSource == CpuSource::Idle) {
        const std::optional<QString> idle = co_await cpuValue(CpuIdleOid, token, &ended);
        if (ended) {
            co_return std::nullopt;
        }
        bool isNumber = false;
        const double share = idle.value_or(QString()).trimmed().toDouble(&isNumber);
        if (isNumber) {
            co_return BandwidthPoint{{}, 0, 0, cpuPoint(QString::number(CpuCeiling - share))};
        }
        m_cpuSource = CpuSource::None;
    }
    co_return BandwidthPoint{{}, 0, 0, 0, false};
}

double BandwidthGraph::cpuPoint(const QString &valueText) {
    bool isNumber = false;
    const double value = valueText.trimmed().toDouble(&isNumber);
    return isNumber && value >= 0.0 && value <= CpuCeiling ? value : 0.0;
}

void BandwidthGraph::Stop() {
    m_runs.end();
    Timer5.stop();
    m_sampling = false;
    refreshChart();
    m_panel.setBusy(false);
    m_graphStop = true;
    m_panel.setStatus(GraphStatus::Stopped);
    m_panel.setInputsEnabled(true);
    m_sampleCount = 0;
    m_out.clearForStop();
    m_in.clearForStop();
}

void BandwidthGraph::hostChosen() {
    m_panel.setVersionText(ReadSnmpVersion(m_settings, m_panel.hostText()));
    m_panel.setV3Fields(SnmpV3Keeper::load(m_settings, m_panel.hostText()));
}

void BandwidthGraph::Clear() {
    m_panel.setHostText(QString());
    m_panel.setCommunityText(DefaultCommunity);
    m_panel.setVersionText(SnmpVersionText(SnmpVersion::V1));
    m_panel.setV3Fields(SnmpV3Keeper::load(m_settings, QString()));
    m_panel.clearInterfaces();
    Stop();
    m_sampleCount = 1;
    m_points = {BandwidthPoint{timeOfDayText(m_services.clock.now()), 0.0, 0.0, 0.0}};
    m_title = ClearedTitle;
    refreshChart();
}

}  // namespace kox
