#pragma once

#include "common/RunSource.h"
#include "tools/ToolContext.h"
#include "tools/ToolWork.h"
#include "tools/script/TerminalScreen.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace kox {

class ScriptPanel;
class SocketControl;

// The script terminal: a TCP terminal on the socket `Winsock4` (no option
// negotiation) that shows what the host sends as a terminal does, sends
// every key typed, and plays script files over the connection: to the host
// of the host box (Script Host) or to every ticked host of the host file, one
// after the other (Script All), which logs one "ST" row per host.
//
// A script file is a sequence of fields by the host file's reading rule, read
// as it is played; each field goes out followed by LF, the next one 100 ms on
// the program's clock after the previous has left the socket.
//
// The terminal drives its tab only through ScriptPanel. The panel and the
// context's services outlive the terminal; the terminal may be destroyed in
// the middle of a command, which then ends at its next wait without touching
// anything.
class ScriptTerminal : public QObject, public ToolWork {
    Q_OBJECT
public:
    static inline const QString kToolCode = QStringLiteral("ST");
    static inline const QString kScriptFilter = QStringLiteral("text Files (*.txt)");
    static inline const QString kScriptAllCaption = QStringLiteral("Script &All");
    static inline const QString kStopAllCaption = QStringLiteral("Stop &All");

    ScriptTerminal(ScriptPanel &panel, ToolContext context);
    ~ScriptTerminal() override;

    // Parent of the terminal's message boxes and choosers (the tab); may stay null.

    // "&Connect": starts a connection to the host and port of the tab; it
    // completes later, through the socket's events.
    QCoro::Task<> Connect();
    // "&Disconnect", and the host closing the connection.
    void Disconnect();
    // "&Reset": Disconnect, then empties the status box and the display.
    void Reset();

    // A key typed on the terminal: each character goes out at once while
    // connected; nothing is sent otherwise.
    void KeyTyped(const QString &characters);

    // Plays `ScriptFile` over the open connection. False when the file could
    // not be read. A connection that ends meanwhile ends the script quietly.
    QCoro::Task<bool> runSt();
    // "Script &Host": chooses a script, connects when not connected, plays it.
    QCoro::Task<> ScriptHost();
    // "Run Script": starts a Script All run, or asks the running one to stop
    // after its current host.
    QCoro::Task<> RunScript();

    // Asks a Script All run to end after its current host.
    void setScriptAllStop() { m_scriptAllStop = true; }
    bool ScriptAllStop() const { return m_scriptAllStop; }
    // Ends every command under way at once, with nothing more shown or
    // logged, and puts the tab back (the Tools window's reset of its tools).
    void endAll();

    bool scriptAllRunning() const { return m_scriptAllRunning; }
    // A script is being played or a Script All run is on.
    bool running() const override { return m_playing > 0 || m_scriptAllRunning; }

    // ToolWork: run is Connect; stop asks a Script All run to stop; reset is
    // the Tools window's reset of the terminal (endAll).
    void run() override { Connect(); }
    void stop() override { setScriptAllStop(); }
    void reset() override { endAll(); }

    const QString &ScriptFile() const { return m_scriptFile; }
    // The display's text (lines joined by LF), newest part only.
    QString screenText() const { return m_screen.text(); }
    const TerminalScreen &screen() const { return m_screen; }

    SocketControl &Winsock4() { return *m_winsock; }

private:
    void onConnected();
    void onDataArrival();
    void onError(int number, const QString &description);
    void restoreButtons();
    void clearScreen();
    void endScriptAll();
    QCoro::Task<QString> chooseScript(RunToken run);
    void logHost(const QString &host, bool connected);

    ScriptPanel &m_panel;
    ToolContext m_context;
    SocketControl *m_winsock;
    TerminalScreen m_screen;
    QString m_scriptFile;
    bool m_scriptAllStop = false;
    bool m_scriptAllRunning = false;
    bool m_scriptHostBusy = false;
    int m_playing = 0;
    // The commands under way: endAll() and the terminal's end end them.
    RunSource m_runs;
};

}  // namespace kox
