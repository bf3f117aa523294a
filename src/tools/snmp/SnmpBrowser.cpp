#include "tools/snmp/SnmpBrowser.h"

#include "common/Clock.h"
#include "common/Dialogs.h"
#include "common/EventWait.h"
#include "probes/OffThread.h"
#include "snmp/SnmpMibFolder.h"
#include "snmp/SnmpOid.h"
#include "store/MonitorSettings.h"
#include "store/SettingsStore.h"
#include "tools/SnmpV3Keeper.h"
#include "tools/snmp/SnmpPanel.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace kox {

namespace {

const QString kRequiredFields = QStringLiteral("Please check that all required fields are entered");
const QString kDecodeError = QStringLiteral("Error connecting to remote device");
const QString kSocketError = QStringLiteral("Socket Error");
const QString kSelectInterface = QStringLiteral("Please sellect a SNMP interface.");
const QString kNoTable = QStringLiteral(
    "The last Get All holds no table: walk a table, its entry or one of its columns, then press Table");
const QString kDefaultCommunity = QStringLiteral("public");
const QString kLogCode = QStringLiteral("SN");

// The rows a command puts on the list itself.
const QString kSeparator = QStringLiteral("***");
const QString kFirstNoReply = QStringLiteral("error");
const QString kNoReply = QStringLiteral("Error");
const QString kNoAddress = QStringLiteral("No IP");
const QString kNoAddressStatus = QStringLiteral("NoIP");
// Said once a command, with its first request that got no reply.
const QString kNoReplyHint =
    QStringLiteral("No reply within 4 seconds: check the host address and the community string");
const QString kNoReplyHintV3 =
    QStringLiteral("No reply within 4 seconds: check the host address and the SNMPv3 user settings");
// An agent drops an encrypted request it cannot decrypt without a word: when
// it has answered the engine's discovery, the privacy settings are at fault.
const QString kNoReplyHintPriv = QStringLiteral(
    "SNMPv3: the agent does not answer the encrypted request: check the privacy password and protocol");

// The MIB folder's chooser and the rows that tell how its files were read.
const QString kChooseMibFolder = QStringLiteral("Select the MIB Folder");
const QString kDefaultMibFolder = QStringLiteral("/usr/share/snmp/mibs");
const QString kMibFileNotRead = QStringLiteral("MIB file not read");
const QString kMibFolderNotRead = QStringLiteral("MIB folder not found");
const QString kMibFolderRead = QStringLiteral("MIB folder read");
const QString kUnknownName = QStringLiteral("(no such name in the MIBs)");

// The interface description column; an interface's row lies in it.
const QString kIfDescrColumn = QStringLiteral("1.3.6.1.2.1.2.2.1.2");
// The address table's columns: the addresses, the interface index of each,
// the masks. An entry's index is the address itself (.192.168.1.1).
const QString kAddrColumn = QStringLiteral("1.3.6.1.2.1.4.20.1.1");
const QString kAddrIfIndexColumn = QStringLiteral("1.3.6.1.2.1.4.20.1.2");
const QString kAddrMaskColumn = QStringLiteral("1.3.6.1.2.1.4.20.1.3");
const QString kFindAddress = QStringLiteral("Find IP");

// The interface's details, each its column of the interface tables with the
// interface's index after it.
struct InterfaceStep {
    const char *column;
    const char *description;
};
constexpr InterfaceStep kInterfaceSteps[] = {
    {"1.3.6.1.2.1.2.2.1.1.", "INDEX"},
    {"1.3.6.1.2.1.2.2.1.2.", "IF"},
    {"1.3.6.1.2.1.2.2.1.4.", "MTU"},
    {"1.3.6.1.2.1.2.2.1.5.", "SPEED"},
    {"1.3.6.1.2.1.2.2.1.6.", "MAC ADDRESS"},
    {"1.3.6.1.2.1.2.2.1.7.", "ADMIN STATUS (1-up 2-down 3-test)"},
    {"1.3.6.1.2.1.2.2.1.8.", "OP STATUS (1-up 2-down 3-test 4-? 5-dorm 6-notpres 7-layerdown) "},
    {"1.3.6.1.2.1.31.1.1.1.18.", "XDESCRIPTION"},
};

// A get-next that the agent answered without moving on: an error status (a
// version 1 agent's end of its objects), or a name that does not come after
// the one asked for (an agent that loops).
bool walkStalled(const SnmpReply &reply, const QString &asked) {
    return reply.replied() && (reply.Response.ErrorStatus != 0 || reply.Response.hasException() ||
                               !SnmpOidFollows(reply.Response.Oid, asked));
}

// A request the agent will not answer (version 3's Reports) or that cannot
// reach it (a name that does not resolve) ends the command with its own row.
bool endsCommand(const SnmpReply &reply) {
    return reply.Outcome == SnmpOutcome::Unresolved || reply.Outcome == SnmpOutcome::Reported;
}

// The agent holds a value under the very OID asked for.
bool namesAnObject(const SnmpReply &reply) {
    return reply.replied() && reply.Response.ErrorStatus == 0 && !reply.Response.Bindings.isEmpty() &&
           !reply.Response.Bindings.last().isMissing();
}

// "2 modules, 37 names".
QString mibFolderSummary(const SnmpMibFolder &read) {
    const auto count = [](qsizetype n, const char *one, const char *many) {
        return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
    };
    return count(read.Modules.size(), "module", "modules") + QStringLiteral(", ") +
           count(read.Entries.size(), "name", "names");
}

}  // namespace

SnmpBrowser::SnmpBrowser(SnmpPanel &panel, ToolContext context)
    : m_panel(panel), m_context(std::move(context)), m_session(m_context.snmp) {
    if (!m_session) {
        m_ownSession = std::make_unique<SnmpSession>(m_context.services.clock);
        m_session = m_ownSession.get();
    }
    if (const QString folder = ReadMibFolder(m_context.settings); !folder.isEmpty()) {
        loadMibFolder(folder, /*announce=*/false);
    }
    connect(m_session, &SnmpSession::replyArrived, this, &SnmpBrowser::onReply);
    connect(m_session, &SnmpSession::replyUndecodable, this, [this] { message(kDecodeError); });
    connect(m_session, &SnmpSession::sendFailed, this, &SnmpBrowser::onSendFailed);
    connect(m_session, &SnmpSession::reportArrived, this, &SnmpBrowser::onReport);
    connect(m_session, &SnmpSession::socketError, this,
            [this](int, const QString &description, const QString &source) {
                onSocketError(description, source);
            });
}

SnmpBrowser::~SnmpBrowser() = default;

QStringList SnmpBrowser::mibItems() {
    return {
        QStringLiteral("MIB2- 1.3.6.1.2.1."),
        QStringLiteral("Enterprise- 1.3.6.1.4.1"),
        QStringLiteral("SNMP Modules- 1.3.6.1.6.3"),
        QStringLiteral("---------- RFC1213 MIB ----------"),
        QStringLiteral("System- 1.3.6.1.2.1.1.1.0"),
        QStringLiteral("IFTable- 1.3.6.1.2.1.2.2.1.2.1"),
        QStringLiteral("ipAddrEntry- 1.3.6.1.2.1.4.20.1.1.1"),
        QStringLiteral("ipRouteTable- 1.3.6.1.2.1.4.21.1"),
        QStringLiteral("IfXEntry- 1.3.6.1.2.1.31.1.1.1"),
        QStringLiteral("IfMIB ifAlias- 1.3.6.1.2.1.31.1.1.1.18.1"),
    };
}

QString SnmpBrowser::mibItemOid(const QString &item) {
    // Between the first "-" and the second: the separator's dashes hold nothing.
    return item.section(QLatin1Char('-'), 1, 1).trimmed();
}

void SnmpBrowser::chooseMib(const QString &item) {
    m_panel.setOidText(mibItemOid(item));
}

QString SnmpBrowser::oidFor(const QString &typed) const {
    return m_names.resolve(typed).value_or(typed);
}

QString SnmpBrowser::oidNote(const QString &typed) const {
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        return {};
    }
    if (const std::optional<QString> oid = m_names.resolve(text)) {
        return QStringLiteral("= ") + *oid;
    }
    if (const SnmpOidName name = m_names.nameOf(text); name.known()) {
        return name.qualifiedText();
    }
    // Letters first: meant as a name, but none of the MIBs has it.
    return text[0].isLetter() ? kUnknownName : QString();
}

QCoro::Task<> SnmpBrowser::chooseMibFolder() {
    const QPointer<SnmpBrowser> self(this);
    const QString kept = ReadMibFolder(m_context.settings);
    const QString start = kept.isEmpty() ? kDefaultMibFolder : kept;
    const QString folder =
        co_await m_context.services.dialogs.folderName(m_panel.dialogParent(), kChooseMibFolder, start);
    if (!self || folder.isEmpty()) {
        co_return;
    }
    WriteMibFolder(m_context.settings, folder);
    loadMibFolder(folder, /*announce=*/true);
}

void SnmpBrowser::loadMibFolder(const QString &folder, bool announce) {
    m_mibFolder = folder;
    runOffThreadThen(
        [folder] { return LoadSnmpMibFolder(folder); }, this,
        [this, announce](SnmpMibFolder read) {
            // A folder chosen since has the last word.
            if (read.Folder != m_mibFolder) {
                return;
            }
            m_names.setLoaded(read.Entries);
            m_namedValues.namesChanged();
            if (read.Unreadable) {
                m_values.insertOnTop({kMibFolderNotRead, read.Folder, QString(), QString()});
                if (m_context.WritelOg) {
                    m_context.WritelOg(kLogCode, {kMibFolderNotRead, QString(), read.Folder, QString()});
                }
            }
            for (const SnmpMibProblem &problem : read.Problems) {
                m_values.insertOnTop({kMibFileNotRead, problem.File, problem.Text, QString()});
                if (m_context.WritelOg) {
                    m_context.WritelOg(kLogCode,
                                       {kMibFileNotRead, QString(),
                                        problem.File + QStringLiteral(": ") + problem.Text, QString()});
                }
            }
            if (announce && !read.Unreadable) {
                m_values.insertOnTop({kMibFolderRead, read.Folder, mibFolderSummary(read), QString()});
            }
            Q_EMIT namesChanged();
        });
}

void SnmpBrowser::Stop() {
    m_runs.end();
    m_panel.setBusy(false);
    m_description.clear();
    m_session->Close();
}

void SnmpBrowser::Clear() {
    m_values.clear();
    m_walk = {};
    m_panel.setOidText(QString());
    m_panel.setHostText(QString());
    m_panel.setCommunityText(kDefaultCommunity);
    m_panel.setVersionText(SnmpVersionText(SnmpVersion::V1));
    m_panel.setV3Fields(SnmpV3Keeper::load(m_context.settings, QString()));
}

void SnmpBrowser::hostChosen() {
    m_panel.setVersionText(ReadSnmpVersion(m_context.settings, m_panel.hostText()));
    m_panel.setV3Fields(SnmpV3Keeper::load(m_context.settings, m_panel.hostText()));
}

QCoro::Task<bool> SnmpBrowser::prepareV3(RunToken token) {
    if (SnmpVersionFromText(m_panel.versionText()) != SnmpVersion::V3) {
        co_return true;
    }
    const SnmpV3Keeper::Ready ready = co_await SnmpV3Keeper::prepare(m_context.secrets, m_context.settings,
                                                                     m_panel.hostText(), m_panel.v3Fields());
    if (!token) {
        co_return false;
    }
    // A password the store could not keep is said once, not at every
    // command that goes on with it.
    if (!ready.Message.isEmpty() && !(ready.Security && ready.Message == m_keepNoticeShown)) {
        message(ready.Message);
    }
    m_keepNoticeShown = ready.Security ? ready.Message : QString();
    if (!ready.Security) {
        m_panel.setBusy(false);
        co_return false;
    }
    m_security = *ready.Security;
    co_return true;
}

void SnmpBrowser::keepVersion() {
    WriteSnmpVersion(m_context.settings, m_panel.hostText(),
                     SnmpVersionText(SnmpVersionFromText(m_panel.versionText())));
}

int SnmpBrowser::maxRepetitionsFor(const QString &oid) {
    // Each object of the reply: its name (a little longer than the one asked
    // for), its value (most are short), the headers of both; 1360 bytes of
    // them leave room for the message's own within 1400.
    const std::optional<QList<quint32>> components = ParseSnmpOid(oid);
    const qsizetype name = components ? SnmpOidContentLength(*components) + 2 : 32;
    return std::clamp(static_cast<int>(1360 / (name + 6 + 36)), 1, kMaxRepetitions);
}

QCoro::Task<SnmpReply> SnmpBrowser::bulk(QString oid, int count, QString within, RunToken token, bool &hinted,
                                         int &fits) {
    SnmpSession &session = *m_session;
    Clock &clock = m_context.services.clock;
    int repetitions = std::clamp(std::min({count, maxRepetitionsFor(oid), fits}), 1, kMaxRepetitions);
    for (;;) {
        SnmpRequest request = requestFor(oid, SnmpGetBulkRequest);
        request.MaxRepetitions = repetitions;
        request.Within = within;
        const SnmpReply reply = co_await ask(session, clock, request, token);
        if (!token) {
            co_return reply;
        }
        if (reply.replied() && reply.Response.ErrorStatus == SnmpTooBig && repetitions > 1) {
            // An agent's limit holds for the rest of the command: the next
            // requests start below it instead of meeting it again.
            repetitions /= 2;
            fits = repetitions;
            continue;
        }
        if (!reply.replied() && !endsCommand(reply)) {
            noReply(kNoReply, request, reply, hinted);
        }
        co_return reply;
    }
}

SnmpRequest SnmpBrowser::requestFor(const QString &oid, quint8 type, const QString &description,
                                    bool quiet) const {
    SnmpRequest request;
    request.Host = m_panel.hostText();
    request.Community = m_panel.communityText();
    request.Oid = oidFor(oid);
    request.Type = type;
    request.Description = description;
    request.Quiet = quiet;
    request.Wait = kReplyWait;
    request.Version = SnmpVersionFromText(m_panel.versionText());
    if (request.Version == SnmpVersion::V3) {
        request.Security = m_security;
    }
    return request;
}

QCoro::Task<SnmpReply> SnmpBrowser::ask(SnmpSession &session, Clock &clock, SnmpRequest request,
                                        RunToken token) {
    const Deadline deadline(clock, request.Wait);
    SnmpReply reply = co_await session.request(request, token);
    if (reply.Outcome == SnmpOutcome::BadMib || reply.Outcome == SnmpOutcome::SendFailed) {
        EventWait wait(clock, token);
        while (token && !deadline.expired()) {
            co_await wait.next(deadline.remaining());
        }
    }
    co_return reply;
}

void SnmpBrowser::keepWalked(const SnmpReply &reply) {
    if (!reply.replied() || reply.Response.ErrorStatus != 0 || reply.Response.Quiet) {
        return;
    }
    for (const SnmpBinding &binding : reply.Response.Bindings) {
        if (binding.isException() || !SnmpOidWithin(binding.Oid, m_walk.Branch)) {
            break;
        }
        m_walk.Bindings.append(binding);
    }
}

std::optional<SnmpTable> SnmpBrowser::openTable() {
    std::optional<SnmpTable> table = SnmpTable::fromWalk(m_walk.Branch, m_walk.Bindings);
    if (!table) {
        message(kNoTable);
    }
    return table;
}

bool SnmpBrowser::fieldsFilled() {
    // A box of blanks counts as empty: nothing in it could be sent. Version 3
    // sends a user name in place of the community.
    const QString who = SnmpVersionFromText(m_panel.versionText()) == SnmpVersion::V3
                            ? m_panel.v3Fields().User
                            : m_panel.communityText();
    if (m_panel.hostText().trimmed().isEmpty() || who.trimmed().isEmpty() ||
        m_panel.oidText().trimmed().isEmpty()) {
        message(kRequiredFields);
        return false;
    }
    return true;
}

void SnmpBrowser::message(const QString &text) {
    // Shown while the command goes on (or has ended); nothing waits for the answer.
    m_context.services.dialogs.message(m_panel.dialogParent(), text);
}

void SnmpBrowser::writeLog() {
    if (m_context.WritelOg) {
        m_context.WritelOg(kLogCode, m_result);
    }
}

void SnmpBrowser::noReply(const QString &row, const SnmpRequest &request, const SnmpReply &reply,
                          bool &hinted) {
    if (!row.isEmpty()) {
        m_values.insertOnTop(row);
    }
    if (reply.Outcome != SnmpOutcome::TimedOut || hinted) {
        return;
    }
    hinted = true;
    const QString host = request.Host.trimmed();
    const QString oid = request.Oid.trimmed();
    const bool v3 = request.Version == SnmpVersion::V3;
    const QString text = !v3                                                           ? kNoReplyHint
                         : request.Security.encrypts() && m_session->knowsEngine(host) ? kNoReplyHintPriv
                                                                                       : kNoReplyHintV3;
    m_values.insertOnTop({text, oid, QString(), host});
    if (m_context.WritelOg) {
        ScanResult hint;
        hint.Status = text;
        hint.Description = oid;
        hint.Host = host;
        m_context.WritelOg(kLogCode, hint);
    }
}

void SnmpBrowser::onReply(const SnmpRequest &request, const SnmpResponse &response) {
    m_result.Host = m_panel.hostText();
    const bool bulk = request.Type == SnmpGetBulkRequest;
    // A bulk reply the agent found too big shows nothing: the request goes
    // again for fewer objects (for one, the refusal shows as any error does).
    if (bulk && response.ErrorStatus == SnmpTooBig && request.MaxRepetitions > 1) {
        return;
    }
    // A bulk reply shows its objects up to the first exception (the end of the
    // agent's view) and, in a walk, up to the first outside the subtree; the
    // box then holds the name where it stopped, as a get-next walk's would.
    QList<SnmpBinding> shown;
    QString oid = response.Oid;
    for (const SnmpBinding &binding : response.Bindings) {
        if (!request.Within.isEmpty() && !SnmpOidWithin(binding.Oid, request.Within)) {
            oid = binding.Oid;
            break;
        }
        shown << binding;
        if (bulk && binding.isException()) {
            oid = binding.Oid;
            break;
        }
    }
    if (!response.Bindings.isEmpty() || oid != request.Oid.trimmed()) {
        m_panel.setOidText(oid);
    }
    if (!shown.isEmpty()) {
        m_valueText = shown.last().Value;
        m_description.clear();
    }
    m_result.Delay.clear();
    for (const SnmpBinding &binding : shown) {
        m_result.Status = binding.Shown;
        m_result.Description = binding.Oid;
        if (!response.Quiet) {
            m_values.AddSnmpRow(binding, m_result.Host);
            writeLog();
        }
    }
}

void SnmpBrowser::showReport(const SnmpRequest &quietRequest, const SnmpReply &reply) {
    if (reply.Outcome == SnmpOutcome::Reported) {
        SnmpRequest shown = quietRequest;
        shown.Quiet = false;
        onReport(shown, reply.Report);
    }
}

void SnmpBrowser::onReport(const SnmpRequest &request, const QString &text) {
    if (request.Quiet) {
        return;  // the graph's Reports are its own to show; the browser's quiet ones show by showReport
    }
    const QString host = request.Host.trimmed();
    const QString oid = request.Oid.trimmed();
    m_values.insertOnTop({text, oid, QString(), host});
    if (m_context.WritelOg) {
        ScanResult report;
        report.Status = text;
        report.Description = oid;
        report.Host = host;
        m_context.WritelOg(kLogCode, report);
    }
}

void SnmpBrowser::onSendFailed(const QString &text) {
    m_values.insertOnTop(text);
}

void SnmpBrowser::onSocketError(const QString &description, const QString &source) {
    m_context.services.dialogs.message(m_panel.dialogParent(), kSocketError,
                                       description + QLatin1Char(' ') + source, Dialogs::Icon::Information);
}

QCoro::Task<> SnmpBrowser::GetCurrent() {
    Stop();
    if (!fieldsFilled()) {
        co_return;
    }
    keepVersion();
    // No wait of its own: the reply, when it comes, shows its row by itself.
    const RunToken token = m_runs.token();
    const bool ready = co_await prepareV3(token);
    if (!ready) {
        co_return;
    }
    m_values.insertOnTop(kSeparator);
    const SnmpRequest request = requestFor(m_panel.oidText(), SnmpGetRequest);
    const SnmpReply reply = co_await m_session->request(request, token);
    if (!token) {
        co_return;
    }
    bool hinted = false;
    noReply(QString(), request, reply, hinted);
}

QCoro::Task<> SnmpBrowser::GetNext10() {
    Stop();
    if (!fieldsFilled()) {
        co_return;
    }
    keepVersion();
    const RunSource::Operation op = m_runs.begin();
    const RunToken token = op.token();
    SnmpSession &session = *m_session;
    Clock &clock = m_context.services.clock;
    m_panel.setBusy(true);
    const bool ready = co_await prepareV3(token);
    if (!ready) {
        co_return;
    }
    m_values.insertOnTop(kSeparator);

    bool hinted = false;
    const SnmpRequest first = requestFor(m_panel.oidText(), SnmpGetRequest);
    const SnmpReply reply = co_await ask(session, clock, first, token);
    if (!token) {
        co_return;
    }
    // A host name that does not resolve ends the command with its one row.
    if (endsCommand(reply)) {
        m_panel.setBusy(false);
        co_return;
    }
    if (!reply.replied()) {
        noReply(kFirstNoReply, first, reply, hinted);
    }
    if (first.Version != SnmpVersion::V1) {
        // The nine that follow in bulk requests, fewer when the agent sends
        // fewer; the end of its view ends the command.
        int remaining = 9;
        int fits = kMaxRepetitions;
        for (int i = 0; i < 9 && remaining > 0; ++i) {
            const QString asked = oidFor(m_panel.oidText());
            const SnmpReply nextReply = co_await bulk(asked, remaining, QString(), token, hinted, fits);
            if (!token) {
                co_return;
            }
            if (endsCommand(nextReply)) {
                break;
            }
            if (!nextReply.replied()) {
                --remaining;
                continue;
            }
            if (walkStalled(nextReply, asked)) {
                break;
            }
            remaining -= static_cast<int>(nextReply.Response.Bindings.size());
        }
        m_panel.setBusy(false);
        co_return;
    }
    for (int i = 0; i < 9; ++i) {
        // Each reply has moved the box on to the object it answered.
        const SnmpRequest next = requestFor(m_panel.oidText(), SnmpGetNextRequest);
        const SnmpReply nextReply = co_await ask(session, clock, next, token);
        if (!token) {
            co_return;
        }
        if (endsCommand(nextReply)) {
            break;
        }
        if (!nextReply.replied()) {
            noReply(kNoReply, next, nextReply, hinted);
        }
    }
    m_panel.setBusy(false);
}

QCoro::Task<> SnmpBrowser::GetAll() {
    Stop();
    if (!fieldsFilled()) {
        co_return;
    }
    keepVersion();
    m_walk = {};
    const RunSource::Operation op = m_runs.begin();
    const RunToken token = op.token();
    SnmpSession &session = *m_session;
    Clock &clock = m_context.services.clock;
    m_panel.setBusy(true);
    const bool ready = co_await prepareV3(token);
    if (!ready) {
        co_return;
    }
    m_values.insertOnTop(kSeparator);

    bool hinted = false;
    int sent = 0;
    const QString typed = oidFor(m_panel.oidText()).trimmed();
    const std::optional<QList<quint32>> given = ParseSnmpOid(typed);
    if (!given) {
        // Nothing to walk: the OID as typed shows why it cannot be sent.
        const SnmpRequest request = requestFor(typed, SnmpGetNextRequest);
        const SnmpReply reply = co_await ask(session, clock, request, token);
        if (!token) {
            co_return;
        }
        if (!reply.replied() && !endsCommand(reply)) {
            noReply(kNoReply, request, reply, hinted);
        }
        m_panel.setBusy(false);
        co_return;
    }
    // The walk stays inside the subtree of the OID given, with or without its
    // trailing "."; whole components count, so 1.3.6.1.2.1.10 is not under
    // 1.3.6.1.2.1.1. The OID of an object itself has nothing under it: its
    // walk is of the branch the object lies in (1.3.6.1.2.1.1.1.0 walks
    // 1.3.6.1.2.1.1.1). A quiet get tells the two apart.
    QList<quint32> branch = *given;
    if (branch.size() > 2) {
        const SnmpRequest probe = requestFor(SnmpOidText(branch), SnmpGetRequest, {}, /*quiet=*/true);
        const SnmpReply reply = co_await ask(session, clock, probe, token);
        ++sent;
        if (!token) {
            co_return;
        }
        if (endsCommand(reply)) {
            showReport(probe, reply);
            m_panel.setBusy(false);
            co_return;
        }
        if (!reply.replied()) {
            noReply(kNoReply, probe, reply, hinted);
        } else if (namesAnObject(reply)) {
            branch.removeLast();
        }
    }
    const QString branchText = SnmpOidText(branch);
    m_walk = {branchText, {}};
    // The first request asks for what follows the branch itself.
    m_panel.setOidText(branchText + QLatin1Char('.'));
    if (SnmpVersionFromText(m_panel.versionText()) != SnmpVersion::V1) {
        // Many objects a request: those past the branch are never shown, and
        // the end of the agent's view ends the walk as leaving the branch does.
        int fits = kMaxRepetitions;
        for (; sent < kGetAllBound; ++sent) {
            const QString asked = m_panel.oidText();
            const SnmpReply reply = co_await bulk(asked, kMaxRepetitions, branchText, token, hinted, fits);
            if (!token) {
                co_return;
            }
            keepWalked(reply);
            if (endsCommand(reply)) {
                break;
            }
            if (reply.replied() &&
                (!SnmpOidWithin(m_panel.oidText(), branchText) || walkStalled(reply, asked))) {
                break;
            }
        }
        m_panel.setBusy(false);
        co_return;
    }
    for (; sent < kGetAllBound; ++sent) {
        const QString asked = m_panel.oidText();
        const SnmpRequest request = requestFor(asked, SnmpGetNextRequest);
        const SnmpReply reply = co_await ask(session, clock, request, token);
        if (!token) {
            co_return;
        }
        keepWalked(reply);
        if (endsCommand(reply)) {
            break;
        }
        if (!reply.replied()) {
            noReply(kNoReply, request, reply, hinted);
        }
        if (!SnmpOidWithin(m_panel.oidText(), branchText)) {
            // The walk has left the branch: its first answer outside goes again.
            if (reply.replied() && !reply.Response.rows().isEmpty()) {
                m_values.removeTop();
                if (m_context.removeTopLogRow) {
                    m_context.removeTopLogRow();
                }
            }
            break;
        }
        if (walkStalled(reply, asked)) {
            break;
        }
    }
    m_panel.setBusy(false);
}

QCoro::Task<> SnmpBrowser::GetIFInfo() {
    Stop();
    const RunSource::Operation op = m_runs.begin();
    const RunToken token = op.token();
    SnmpSession &session = *m_session;
    Clock &clock = m_context.services.clock;

    const std::optional<QString> selected = m_panel.selectedOid();
    const QString oid = selected.value_or(QString()).trimmed();
    const QString index = oid.mid(oid.lastIndexOf(QLatin1Char('.')) + 1);
    if (!oid.startsWith(kIfDescrColumn) || index.isEmpty()) {
        message(kSelectInterface);
        co_return;
    }
    m_panel.setBusy(true);
    const bool ready = co_await prepareV3(token);
    if (!ready) {
        co_return;
    }
    m_values.insertOnTop(kSeparator);

    bool hinted = false;
    for (const InterfaceStep &step : kInterfaceSteps) {
        const QString stepOid = QLatin1String(step.column) + index;
        m_panel.setOidText(stepOid);
        m_description = QLatin1String(step.description);
        const SnmpRequest request = requestFor(stepOid, SnmpGetRequest, m_description);
        const SnmpReply reply = co_await ask(session, clock, request, token);
        if (!token) {
            co_return;
        }
        if (endsCommand(reply)) {
            m_description.clear();
            m_panel.setBusy(false);
            co_return;
        }
        if (!reply.replied()) {
            noReply(kNoReply, request, reply, hinted);
        }
        m_description.clear();
    }

    // The address search: the entries of the address table, quietly, until
    // one names the interface.
    const qsizetype columnLength = kAddrIfIndexColumn.size();
    m_panel.setOidText(kAddrIfIndexColumn);
    m_description = kFindAddress;
    for (int pass = 0; pass < kAddressSearchBound; ++pass) {
        const QString asked = m_panel.oidText();
        const SnmpRequest request = requestFor(asked, SnmpGetNextRequest, m_description, /*quiet=*/true);
        const SnmpReply reply = co_await ask(session, clock, request, token);
        if (!token) {
            co_return;
        }
        if (endsCommand(reply)) {
            showReport(request, reply);
            break;
        }
        if (!reply.replied()) {
            noReply(kNoReply, request, reply, hinted);
        }
        const QString current = m_panel.oidText();
        // The address part of the entry's name, with its leading ".".
        const QString tail = current.mid(columnLength);
        if (current.left(columnLength) != kAddrIfIndexColumn || walkStalled(reply, asked)) {
            // Past the column, or the agent has no more: the interface has no address.
            m_values.insertOnTop({kNoAddress, current, m_description, m_result.Host});
            m_result.Status = kNoAddressStatus;
            writeLog();
            break;
        }
        if (!reply.replied() || m_valueText != index) {
            continue;
        }
        const SnmpRequest address =
            requestFor(kAddrColumn + tail, SnmpGetRequest, QStringLiteral("IP ADDRESS"));
        const SnmpReply addressReply = co_await ask(session, clock, address, token);
        if (!token) {
            co_return;
        }
        if (endsCommand(addressReply)) {
            break;
        }
        if (!addressReply.replied()) {
            noReply(kNoReply, address, addressReply, hinted);
        }
        const SnmpRequest mask = requestFor(kAddrMaskColumn + tail, SnmpGetRequest, QStringLiteral("MASK"));
        const SnmpReply maskReply = co_await ask(session, clock, mask, token);
        if (!token) {
            co_return;
        }
        if (!maskReply.replied() && !endsCommand(maskReply)) {
            noReply(kNoReply, mask, maskReply, hinted);
        }
        break;
    }
    m_description.clear();
    m_panel.setBusy(false);
}

}  // namespace kox
