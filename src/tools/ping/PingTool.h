#pragma once

#include "common/RunSource.h"
#include "common/ScanResult.h"
#include "tools/ToolContext.h"
#include "tools/ToolWork.h"

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace kox {

class PingPanel;

// The ping tool: one ICMP echo to the host of the tab, with the other form of
// its address (the address of a name, the name of a typed address) and the
// MAC address of an on-link host. Each ping puts one row on top of the tab's
// list and writes one tools log row under "PG".
//
// The tool drives the tab only through PingPanel. The panel, clock and dialogs
// must outlive the tool; the tool may be destroyed while a ping is under way
// (the ping then ends at its next wait without touching anything).
class PingTool : public QObject, public ToolWork {
    Q_OBJECT
public:
    using LogWriter = std::function<void(const QString &code, const ScanResult &result)>;

    static inline const QString kToolCode = QStringLiteral("PG");
    static inline const QString kHostMessage =
        QStringLiteral(" Please select or enter a Host Name or IP Address. ");
    static inline const QString kTimeoutMessage =
        QStringLiteral("Timeout must be greater than 10 and less than 5000 milliseconds.");
    static inline const QString kSocketsMessage = QStringLiteral("Windows Sockets not responding correctly.");
    static inline const QString kDefaultWait = QStringLiteral("500");
    static inline const QString kUnresolved = QStringLiteral("Unresolved");
    static inline const QString kTimeout = QStringLiteral("Timeout");
    static inline const QString kNoMac = QStringLiteral("SendARP call failed");

    PingTool(PingPanel &panel, ToolContext context);
    ~PingTool() override;

    // The echo timeout of a timeout box's text: a whole number from 10 to 5000
    // (a fraction rounds to the nearest); nothing for any other text.
    static std::optional<qint32> echoTimeout(const QString &text);

    // The "&Ping" click. The button stays usable meanwhile: a second ping
    // runs beside the first, each with its own lookup, and each adds its row
    // when it is done.
    QCoro::Task<> Ping();

    // "&Reset": the list, the host and the timeout box are put back and the
    // wait notice hidden. A ping under way is not ended: it finishes its echo
    // and adds its row and its tools log row as usual.
    void Reset();
    // Every ping under way ends at once and adds nothing; the list and the
    // fields stay.
    void stop() override;

    bool running() const override { return m_underWay > 0; }

    // ToolWork: run is Ping, reset is Reset.
    void run() override { Ping(); }
    void reset() override { Reset(); }

private:
    void pingDone();

    PingPanel &m_panel;
    Clock &m_clock;
    Dialogs &m_dialogs;
    LogWriter m_writelog;
    // Pings between the wait notice going up and their row, in the current run.
    int m_underWay = 0;
    // Reset, stop and the end of the tool end it.
    RunSource m_runs;
};

}  // namespace kox
