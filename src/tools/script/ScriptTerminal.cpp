#include "tools/script/ScriptTerminal.h"

#include "common/Dialogs.h"
#include "common/EventWait.h"
#include "common/ScanResult.h"
#include "probes/SocketControl.h"
#include "probes/WaitForConnect.h"
#include "store/FieldStream.h"
#include "store/HostFile.h"
#include "store/MonitorSettings.h"
#include "tools/script/ScriptPanel.h"

#include <optional>
#include <utility>

namespace kox {

namespace {

const QString kNoHostMessage = QStringLiteral("Please select a Host");
const QString kNoScriptMessage = QStringLiteral("Unable to open script file");
const QString kRunAllQuestion =
    QStringLiteral("This will run the script on all selected host. Are you sure you wish to continue");
const QString kLineEnd = QStringLiteral("\r\n");

constexpr double kConnectLimitSeconds = 3.0;
constexpr Millis kFieldPause{100};
constexpr Millis kConnectPause{10};
constexpr Millis kHostPause{1};

// The port box as a port the socket can connect to: a whole number from 1 to
// 65535, blanks around it allowed.
std::optional<int> portNumber(const QString &text) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

// A pause on the program's clock that ends at once when the run ends.
QCoro::Task<> pause(Clock &clock, Millis delay, RunToken run) {
    EventWait wait(clock, run);
    co_await wait.next(delay);
}

// The pause after a field, which ends early when the connection ends (what
// the script holds is then let go at once).
QCoro::Task<> pauseWhileConnected(Clock &clock, SocketControl &socket, Millis delay, RunToken run) {
    EventWait wait(clock, run);
    wait.wakeOn(&socket, &SocketControl::stateChanged);
    const Deadline deadline(clock, delay);
    while (run && socket.State() == SocketControl::StateConnected && !deadline.expired()) {
        co_await wait.next(deadline.remaining());
    }
}

// Until everything given to the socket has left it, the connection has
// ended or the run has ended. A host that stops reading holds the script
// here, as it would hold a terminal, until Disconnect or Reset.
QCoro::Task<> sent(Clock &clock, SocketControl &socket, RunToken run) {
    EventWait wait(clock, run);
    wait.wakeOn(&socket, &SocketControl::sendComplete);
    wait.wakeOn(&socket, &SocketControl::stateChanged);
    while (run && socket.State() == SocketControl::StateConnected && socket.BytesToSend() > 0) {
        co_await wait.next(kFieldPause);
    }
}

}  // namespace

ScriptTerminal::ScriptTerminal(ScriptPanel &panel, ToolContext context)
    : m_panel(panel),
      m_context(std::move(context)),
      m_winsock(new SocketControl(SocketControl::ProtocolKind::Tcp, this)) {
    m_winsock->setObjectName(QStringLiteral("Winsock4"));
    connect(m_winsock, &SocketControl::connected, this, &ScriptTerminal::onConnected);
    connect(m_winsock, &SocketControl::dataArrival, this, &ScriptTerminal::onDataArrival);
    connect(
        m_winsock, &SocketControl::errorOccurred, this,
        [this](int number, const QString &description, const QString &) { onError(number, description); });
    connect(m_winsock, &SocketControl::peerClosed, this, &ScriptTerminal::Disconnect);
}

ScriptTerminal::~ScriptTerminal() = default;

QCoro::Task<> ScriptTerminal::Connect() {
    const RunToken run = m_runs.token();
    const QString host = m_panel.hostText();
    if (host.isEmpty()) {
        co_await m_context.services.dialogs.message(m_panel.dialogParent(), kNoHostMessage);
        co_return;
    }
    m_panel.clearStatus();
    m_panel.setBusy(true);
    m_panel.setButtonEnabled(ScriptButton::Connect, false);
    m_panel.setButtonEnabled(ScriptButton::ScriptAll, false);
    clearScreen();
    const QString portText = m_panel.portText();
    m_panel.Write2StatusBox(QStringLiteral("Connecting to: ") + host + QStringLiteral(" Port ") + portText +
                            kLineEnd);
    const std::optional<int> port = portNumber(portText);
    if (!port) {
        m_winsock->Close();
        m_panel.Write2StatusBox(QStringLiteral(" Unable to open port"));
        m_panel.setBusy(false);
        m_panel.setButtonEnabled(ScriptButton::Connect, true);
        m_panel.setButtonEnabled(ScriptButton::ScriptAll, true);
        co_return;
    }
    m_winsock->Connect(host, *port);
    m_panel.focusTerminal();
    co_await pause(m_context.services.clock, kConnectPause, run);
}

void ScriptTerminal::onConnected() {
    m_panel.Write2StatusBox(QStringLiteral("Connection to the server is successful") + kLineEnd);
    m_panel.setButtonEnabled(ScriptButton::Disconnect, true);
}

void ScriptTerminal::onDataArrival() {
    const QString received = m_winsock->GetData();
    if (received.isEmpty()) {
        return;
    }
    m_screen.append(received);
    if (const std::optional<TerminalScreen::Change> change = m_screen.takeChange()) {
        m_panel.writeScreen(change->fromLine, change->text);
    }
    // A burst of BELs rings once.
    if (m_screen.takeBells() > 0) {
        m_panel.bell();
    }
    m_panel.setBusy(false);
}

void ScriptTerminal::onError(int number, const QString &description) {
    m_panel.Write2StatusBox(QStringLiteral("A Winsock Error has occurred.  Error No. ") +
                            QString::number(number) + QLatin1Char(' ') + description + kLineEnd);
    restoreButtons();
    m_winsock->Close();
}

void ScriptTerminal::restoreButtons() {
    m_panel.setBusy(false);
    m_panel.setButtonEnabled(ScriptButton::Connect, true);
    m_panel.setButtonEnabled(ScriptButton::ScriptAll, true);
    m_panel.setButtonEnabled(ScriptButton::Disconnect, false);
}

void ScriptTerminal::Disconnect() {
    m_panel.Write2StatusBox(QStringLiteral("Disconnected from server") + kLineEnd);
    restoreButtons();
    m_winsock->Close();
}

void ScriptTerminal::Reset() {
    Disconnect();
    m_panel.clearStatus();
    clearScreen();
}

void ScriptTerminal::clearScreen() {
    m_screen.clear();
    m_panel.writeScreen(0, QString());
}

void ScriptTerminal::KeyTyped(const QString &characters) {
    if (characters.isEmpty() || m_winsock->State() != SocketControl::StateConnected) {
        return;
    }
    for (const QChar c : characters) {
        m_winsock->SendData(QString(c));
    }
    m_panel.focusTerminal();
}

QCoro::Task<bool> ScriptTerminal::runSt() {
    const RunToken run = m_runs.token();
    if (m_winsock->State() != SocketControl::StateConnected) {
        m_panel.focusTerminal();
        co_return true;
    }
    // The script is read as it is played, a field at a time, so that a
    // large one neither waits to be read whole nor is held whole.
    FieldStream script(m_scriptFile);
    if (!script.isOpen()) {
        co_return false;
    }
    ++m_playing;
    while (std::optional<FieldStream::Part> part = script.next()) {
        if (m_winsock->State() != SocketControl::StateConnected) {
            // The host closed, an error came or the user disconnected: the
            // status box says so already.
            --m_playing;
            co_return true;
        }
        // The parts of a long field go out one after the other, each once
        // the one before it has left, and its LF with the last.
        m_winsock->SendData(part->fieldEnds ? part->text + QLatin1Char('\n') : part->text);
        co_await sent(m_context.services.clock, *m_winsock, run);
        if (!run) {
            co_return true;
        }
        if (!part->fieldEnds) {
            continue;
        }
        // The next field follows 100 ms after this one has left the socket.
        co_await pauseWhileConnected(m_context.services.clock, *m_winsock, kFieldPause, run);
        if (!run) {
            co_return true;
        }
    }
    --m_playing;
    m_panel.Write2StatusBox(QStringLiteral("Script Run") + kLineEnd);
    m_panel.focusTerminal();
    co_return true;
}

QCoro::Task<QString> ScriptTerminal::chooseScript(RunToken run) {
    m_scriptFile.clear();
    const QString title = QStringLiteral("Open");
    const QString path = co_await m_context.services.dialogs.openFileName(
        m_panel.dialogParent(), title, m_context.settings.AppPath, kScriptFilter);
    co_return run ? path : QString();
}

QCoro::Task<> ScriptTerminal::ScriptHost() {
    // One script at a time goes over the connection: a second Script Host, or
    // one during a Script All run, would mix its lines into the other's.
    if (m_scriptHostBusy || m_scriptAllRunning) {
        co_return;
    }
    const RunToken run = m_runs.token();
    m_scriptHostBusy = true;
    const QString path = co_await chooseScript(run);
    if (!run) {
        co_return;
    }
    bool played = false;
    if (!path.isEmpty()) {
        m_scriptFile = path;
        played = true;
        if (m_winsock->State() != SocketControl::StateConnected) {
            co_await Connect();
            if (!run) {
                co_return;
            }
            co_await WaitForConnect(m_context.services.clock, *m_winsock, kConnectLimitSeconds, run);
            if (!run) {
                co_return;
            }
        }
        if (m_winsock->State() == SocketControl::StateConnected) {
            played = co_await runSt();
            if (!run) {
                co_return;
            }
        }
    }
    m_scriptHostBusy = false;
    if (!played) {
        co_await m_context.services.dialogs.message(m_panel.dialogParent(), kNoScriptMessage);
    }
}

QCoro::Task<> ScriptTerminal::RunScript() {
    m_scriptAllStop = false;
    if (m_scriptAllRunning) {
        m_scriptAllStop = true;
        co_return;
    }
    const RunToken run = m_runs.token();
    Dialogs &dialogs = m_context.services.dialogs;
    const Dialogs::Answer answer =
        co_await dialogs.message(m_panel.dialogParent(), kRunAllQuestion, QString(), Dialogs::Icon::Question,
                                 Dialogs::Buttons::OkCancel);
    // A run that began while the question was open keeps the tab.
    if (!run || answer != Dialogs::Answer::Ok || m_scriptAllRunning) {
        co_return;
    }
    const QString path = co_await chooseScript(run);
    if (!run || m_scriptAllRunning) {
        co_return;
    }
    if (path.isEmpty()) {
        m_panel.setScriptAllCaption(kScriptAllCaption);
        co_await dialogs.message(m_panel.dialogParent(), kNoScriptMessage);
        co_return;
    }
    m_scriptFile = path;
    m_scriptAllRunning = true;
    m_panel.setScriptAllCaption(kStopAllCaption);

    const std::optional<QList<HostEntry>> entries = ReadHostFile(m_context.settings.HostFile);
    if (!entries) {
        endScriptAll();
        co_return;
    }
    Clock &clock = m_context.services.clock;
    // Rows of the host list and entries of the file are matched by position.
    for (qsizetype i = 0; i < entries->size(); ++i) {
        const QString host = entries->at(i).Host;
        m_panel.setHostText(QString());
        if (i >= m_panel.hostRowCount() || !m_panel.hostRowTicked(static_cast<int>(i))) {
            continue;
        }
        m_panel.setHostText(host);
        co_await Connect();
        if (!run) {
            co_return;
        }
        co_await WaitForConnect(clock, *m_winsock, kConnectLimitSeconds, run);
        if (!run) {
            co_return;
        }
        if (m_winsock->State() != SocketControl::StateConnected) {
            logHost(host, false);
            Disconnect();
        } else {
            // A script file that cannot be read sends nothing; the run goes on.
            co_await runSt();
            if (!run) {
                co_return;
            }
            Disconnect();
            co_await pause(clock, kHostPause, run);
            if (!run) {
                co_return;
            }
            logHost(host, true);
        }
        if (m_scriptAllStop) {
            break;
        }
    }
    m_panel.Write2StatusBox(QStringLiteral("Run all Complete") + kLineEnd);
    endScriptAll();
}

void ScriptTerminal::logHost(const QString &host, bool connected) {
    ScanResult result;
    result.Status = connected ? QStringLiteral("Connected") : QStringLiteral("Unsuccessful");
    result.Host = host;
    result.Description = connected ? QStringLiteral("Script Run") : QString();
    result.Delay = QStringLiteral("n/a");
    if (m_context.WritelOg) {
        m_context.WritelOg(kToolCode, result);
    }
}

void ScriptTerminal::endScriptAll() {
    m_scriptAllRunning = false;
    m_panel.setScriptAllCaption(kScriptAllCaption);
}

void ScriptTerminal::endAll() {
    m_scriptAllStop = true;
    m_runs.end();
    m_playing = 0;
    m_scriptHostBusy = false;
    endScriptAll();
    Reset();
}

}  // namespace kox
