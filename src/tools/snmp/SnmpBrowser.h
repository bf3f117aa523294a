#pragma once

#include "common/RunSource.h"
#include "common/ScanResult.h"
#include "snmp/SnmpMibNames.h"
#include "snmp/SnmpNamedValues.h"
#include "snmp/SnmpSession.h"
#include "snmp/SnmpValueList.h"
#include "tools/ToolContext.h"
#include "tools/ToolWork.h"
#include "tools/snmp/SnmpTable.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace kox {

class SnmpPanel;

// The SNMP browser: reads SNMP values from a device through the Tools
// window's SNMP session and shows them in the value list, newest on top. It
// speaks the version chosen for the host: 1 (one object a request), or 2c and
// 3, where Get Next 10 and Get All ask for many objects at a time (GetBulk)
// and end at the agent's end of its view (endOfMibView). Version 3 sends a
// user (SnmpV3Keeper: its choices from the settings, its passwords from the
// secret store); each Report of the agent shows as its own row and tools-log
// row and ends the command.
//
// - Get Current asks for the value of the OID in the box; the reply shows
//   itself when it comes.
// - Get Next 10 asks for that value and for the nine objects after it.
// - Get All walks the subtree of the OID in the box (with or without its
//   trailing "."; of an object's own OID, the branch the object lies in),
//   one get-next at a time, until the answer lies outside it (that first
//   answer outside is taken off the list and the tools log again), at most
//   1001 requests.
// - Get If Info, on a row of the interface description column, asks for the
//   interface's eight details and then searches the address table quietly for
//   the interface's IP address and mask.
// - Table (openTable) reads what the last Get All walked as a table
//   (SnmpTable): one row per index, one column per object.
// A walk or search also ends when the agent answers with an error status or
// with an OID that does not come after the one asked for (past the end of its
// objects, or an agent that loops), and every command ends at a host name that
// does not resolve. The first request of a command that gets no reply in time
// adds, besides its own row, one row and one tools-log row that say so and
// what to check.
//
// Every reply of the session, whichever tool asked, is shown here: its name
// goes into the current-OID box, its rows (unless quiet) onto the list and,
// as "SN" rows, into the tools log. Requests that cannot be sent show their
// row, and the socket's errors a message. A reply that cannot be decoded shows
// "Error connecting to remote device", once a command however many come, and
// leaves the list and the boxes as they were.
//
// Names: a command sends a typed name in the OID box ("ifDescr.2",
// "IF-MIB::ifDescr.2") as its numbers, and any other text as it is (a name no
// module has is "Bad MIB", as any text that is no OID). The screen's list
// names the OID of every row; the rows themselves and the tools log keep the
// numbers. The MIB folder of the settings ("MibFolder") is read when the
// browser is made and when the user chooses another.
//
// The panel and the context's services outlive the browser; the browser may
// be destroyed in the middle of a command, which then ends at its next wait
// without touching anything.
class SnmpBrowser : public QObject, public ToolWork {
    Q_OBJECT
public:
    // Walks and searches are bounded in requests.
    static constexpr int kGetAllBound = 1001;
    // A version 2c bulk request asks for at most this many objects; fewer
    // when the OID is long, so that the reply fits one datagram of the usual
    // size; half as many again whenever the agent answers tooBig, and no
    // more than that for the rest of the command.
    static constexpr int kMaxRepetitions = 50;
    static int maxRepetitionsFor(const QString &oid);
    static constexpr int kAddressSearchBound = 200;
    // How long every request waits for its reply.
    static constexpr Millis kReplyWait{4000};

    SnmpBrowser(SnmpPanel &panel, ToolContext context);
    ~SnmpBrowser() override;

    // `ListView2`: the value list.
    SnmpValueList &values() { return m_values; }
    // The value list as the screen shows it, with the name of each row's OID.
    SnmpNamedValues &namedValues() { return m_namedValues; }

    // Object names: the built-in table and the names of the MIB folder's files.
    const SnmpMibNames &names() const { return m_names; }
    // The OID a command sends for the text of the OID box: a typed name
    // ("ifDescr.2", "IF-MIB::ifDescr.2") as its numbers, any other text as it is.
    QString oidFor(const QString &typed) const;
    // What the box's text stands for, shown beside it: the name and index of
    // an OID ("SNMPv2-MIB::sysDescr.0"), the numbers of a typed name, a word
    // that a name is unknown; empty when there is nothing to say.
    QString oidNote(const QString &typed) const;
    // The MIB folder's button: the folder chooser, then the folder's files
    // are read (off the user-interface thread) and kept in the settings.
    QCoro::Task<> chooseMibFolder();

    // The items of `CboMIB`, in order, and the OID an item puts into the box:
    // the text between its first and second "-", without blanks around it
    // (empty for the separator).
    static QStringList mibItems();
    static QString mibItemOid(const QString &item);
    // A click on an item of `CboMIB`.
    void chooseMib(const QString &item);

    // `CmdSNMP`, `CmdNSNMP`, `cmdGetALL`, and the pop-up's "Get If Info".
    QCoro::Task<> GetCurrent();
    QCoro::Task<> GetNext10();
    QCoro::Task<> GetAll();
    QCoro::Task<> GetIFInfo();
    // `cmdSNStop`, run first by every command: the command under way ends at
    // once, the pointer comes back and the SNMP socket closes.
    void Stop();
    // `cmdSNClear`: no rows, no host, no OID, the community "public", version "1".
    void Clear();
    // The host box has changed: the version box shows the version kept for
    // the host ("1" for a host never used with another).
    void hostChosen();
    // The objects the last Get All has walked so far, in the order they came,
    // with the values as shown, and the branch it walks; nothing after Clear.
    struct Walk {
        QString Branch;
        QList<SnmpBinding> Bindings;
    };
    const Walk &lastWalk() const { return m_walk; }
    // The Table button: the last walk as a table; when it holds none, the
    // message that says so, and nothing.
    std::optional<SnmpTable> openTable();

    // Get Next 10, Get All or Get If Info is under way.
    bool running() const override { return m_runs.inFlight() > 0; }

    // ToolWork: run is Get Current, stop is Stop; reset is the Tools window's
    // reset of the browser, Clear and then Stop.
    void run() override { GetCurrent(); }
    void stop() override { Stop(); }
    void reset() override {
        Clear();
        Stop();
    }

Q_SIGNALS:
    // A MIB folder has been read: names shown may have changed.
    void namesChanged();

private:
    // The reply handler: what every reply of the session shows.
    void onReply(const SnmpRequest &request, const SnmpResponse &response);
    void onSendFailed(const QString &text);
    // A version 3 Report that ended a request: its message as a row and a
    // tools-log row.
    void onReport(const SnmpRequest &request, const QString &text);
    // The same for a quiet request of the browser's own that ended Reported.
    void showReport(const SnmpRequest &quietRequest, const SnmpReply &reply);
    // Version 3: the security of the command from the boxes and the secret
    // store; false when the command is not to go on.
    QCoro::Task<bool> prepareV3(RunToken token);
    // Reads the MIB folder's files off the user-interface thread; their
    // names replace those read before. Files that do not parse show a row and
    // a tools-log row each; `announce` adds a row that says what was read.
    void loadMibFolder(const QString &folder, bool announce);
    void onSocketError(const QString &description, const QString &source);

    // A request to the host in the host box with the community in its box.
    SnmpRequest requestFor(const QString &oid, quint8 type, const QString &description = {},
                           bool quiet = false) const;
    // Keeps the version chosen for the host in the settings.
    void keepVersion();
    // A version 2c bulk request after `oid`, for at most `count` objects and
    // at most `fits` (inside `within` when given), halving its count on
    // tooBig; `fits` keeps the count that the agent took, for the command's
    // further requests. Shows what came and returns the last reply.
    QCoro::Task<SnmpReply> bulk(QString oid, int count, QString within, RunToken token, bool &hinted,
                                int &fits);
    // Keeps the objects of a walk's reply that it shows, up to the first
    // outside the branch or without a value.
    void keepWalked(const SnmpReply &reply);
    // Sends and waits for the reply. A request that could not be sent waits
    // out the reply wait all the same, as if it had been sent and lost.
    static QCoro::Task<SnmpReply> ask(SnmpSession &session, Clock &clock, SnmpRequest request,
                                      RunToken token);
    // The host, community and OID boxes are filled; otherwise the message.
    bool fieldsFilled();
    void message(const QString &text);
    void writeLog();
    // A request without reply: the command's `row` for it (none when empty)
    // and, when the wait ran out and `hinted` is not yet set, the hint row and
    // its tools-log row.
    void noReply(const QString &row, const SnmpRequest &request, const SnmpReply &reply, bool &hinted);

    SnmpPanel &m_panel;
    ToolContext m_context;
    std::unique_ptr<SnmpSession> m_ownSession;  // when the context brings none
    SnmpSession *m_session;
    SnmpValueList m_values;
    SnmpMibNames m_names;
    SnmpNamedValues m_namedValues{m_values, m_names};
    // The MIB folder read last, or being read.
    QString m_mibFolder;
    // The shared record of the tools-log row, and the decoder's shared texts:
    // the last value decoded, the description preset for the next reply.
    ScanResult m_result;
    QString m_valueText;
    QString m_description;
    Walk m_walk;
    // Version 3: the user, level, protocols and passwords of the command under way.
    SnmpSecurity m_security;
    // The secret store's last "not kept" notice, said once while it stays the same.
    QString m_keepNoticeShown;
    // The command under way: Stop, the next command and the destruction of
    // this object end it.
    RunSource m_runs;
};

}  // namespace kox
