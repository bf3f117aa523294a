// Bad input in every text box of every window: empty, blank, very long,
// non-ASCII, right-to-left and control-character texts, each followed by the
// commands that read the box. Nothing may crash or hang, the messages the
// program names for bad input must come up, and the settings file and the
// host file must read back with exactly the keys and lines they had.
//
// The boxes are found in the real windows, so a box added later is typed into
// as well; the table below says which commands read which box.
//
// The sweep types host names that go to the resolver. The test process runs
// in a network namespace of its own (only its loopback, up), so no lookup and
// no probe can leave the machine, and every lookup fails at once.

#include "app/ApplicationFixture.h"

#include "common/gui/TabPage.h"
#include "setup/gui/FrmSetup.h"
#include "store/HostFile.h"
#include "tools/gui/ToolsWindowHost.h"
#include "tools/gui/frmTools.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QThread>
#include <QThreadPool>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pty.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace kox::test {
namespace {

// Moves the process into a network namespace of its own with its loopback up,
// before any thread exists (threads made later inherit it). "" on success,
// else what failed.
std::string isolateNetwork() {
    if (::unshare(CLONE_NEWNET) != 0) {
        return std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::string("socket: ") + std::strerror(errno);
    }
    ifreq req{};
    std::strncpy(req.ifr_name, "lo", IFNAMSIZ - 1);
    std::string problem;
    if (::ioctl(fd, SIOCGIFFLAGS, &req) != 0) {
        problem = std::string("SIOCGIFFLAGS lo: ") + std::strerror(errno);
    } else {
        req.ifr_flags = static_cast<short>(req.ifr_flags | IFF_UP);
        if (::ioctl(fd, SIOCSIFFLAGS, &req) != 0) {
            problem = std::string("SIOCSIFFLAGS lo: ") + std::strerror(errno);
        }
    }
    ::close(fd);
    return problem;
}

const std::string kIsolation = isolateNetwork();

// True when a datagram to an address off this machine cannot even be routed.
bool nothingLeaves() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(53);
    ::inet_pton(AF_INET, "10.255.255.53", &to.sin_addr);
    const bool refused = ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0;
    ::close(fd);
    return refused;
}

struct Input {
    const char *name;
    QString text;
};

QList<Input> sweepInputs() {
    QString control = QStringLiteral("a");
    control += QChar(0);
    control += QStringLiteral(
        "\t\r\n\x1b\x7f"
        "b\rc\nd");
    QString surrogate = QStringLiteral("x");
    surrogate += QChar(0xD800);
    surrogate += QStringLiteral("y");
    return {
        {"empty", QString()},
        {"blank", QStringLiteral("   ")},
        {"long", QString(10000, QLatin1Char('x'))},
        {"long digits", QString(10000, QLatin1Char('9'))},
        {"non-ASCII", QStringLiteral("Zürich ∑ 東京 😀")},
        {"right-to-left", QStringLiteral("\u202Eשלום עולם مرحبا")},
        {"control characters", control},
        {"lone surrogate", surrogate},
        {"file syntax", QStringLiteral("\"q\",\"r\"\r\n[Setup]\r\nRunInt=0")},
    };
}

// The leading number of a text as the boxes read it, for the texts above:
// only the all-nines text starts with one. Not a number when it is beyond
// every number type: what the program does then is its own choice.
double leadingNumber(const QString &text) {
    const double n = text.startsWith(QLatin1Char('9')) ? text.toDouble() : 0.0;
    return std::isfinite(n) ? n : std::nan("");
}

// The text boxes: line edits, editable combo boxes, editable text areas and
// spin boxes (a combo box's or spin box's own line edit is part of it).
bool isTextBox(const QWidget *w) {
    if (const auto *edit = qobject_cast<const QLineEdit *>(w)) {
        const QWidget *p = edit->parentWidget();
        return !edit->isReadOnly() && !qobject_cast<const QComboBox *>(p) &&
               !qobject_cast<const QAbstractSpinBox *>(p);
    }
    if (const auto *combo = qobject_cast<const QComboBox *>(w)) {
        return combo->isEditable();
    }
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w)) {
        return !plain->isReadOnly();
    }
    if (const auto *rich = qobject_cast<const QTextEdit *>(w)) {
        return !rich->isReadOnly();
    }
    return qobject_cast<const QAbstractSpinBox *>(w) != nullptr;
}

void setBoxText(QWidget *w, const QString &text) {
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        edit->setText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
        plain->setPlainText(text);
    } else if (auto *rich = qobject_cast<QTextEdit *>(w)) {
        rich->setPlainText(text);
    } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
        // A spin box takes its text through its line edit, as typing does.
        if (auto *edit = spin->findChild<QLineEdit *>()) {
            edit->setText(text);
        }
        spin->interpretText();
    }
}

QString boxText(const QWidget *w) {
    if (const auto *edit = qobject_cast<const QLineEdit *>(w)) {
        return edit->text();
    }
    if (const auto *combo = qobject_cast<const QComboBox *>(w)) {
        return combo->currentText();
    }
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w)) {
        return plain->toPlainText();
    }
    if (const auto *rich = qobject_cast<const QTextEdit *>(w)) {
        return rich->toPlainText();
    }
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w)) {
        return spin->text();
    }
    return {};
}

enum class Check { None, SettingsFile, HostFile };

// How a box is used: the other boxes' texts and the clicks set up first, the
// commands that read it (buttons or menu items, found from the box outwards),
// the message the program names for a text (empty: none named), and what to
// check of the files afterwards.
struct Use {
    QList<QPair<QString, QString>> presets;
    QStringList clicks;
    QStringList commands;
    std::function<QString(const QString &command, const QString &typed)> message;
    Check check = Check::None;
};

const QString kMonitorTimeout = QStringLiteral("Timeout must be between 0 and 5 seconds.");
const QString kToolTimeout =
    QStringLiteral("Timeout must be greater than 10 and less than 5000 milliseconds.");
const QString kEnterHost = QStringLiteral(" Please select or enter a Host Name or IP Address.");
const QString kEnterHostPing = QStringLiteral(" Please select or enter a Host Name or IP Address. ");
const QString kPortOrder =
    QStringLiteral("Invalid Port Entry: The 'End Port' must be larger than the 'Start Port'");
const QString kIpError = QStringLiteral("IP Error: this is not a valid address");
const QString kRequired = QStringLiteral("Please check that all required fields are entered");
const QString kNoBandwidth =
    QStringLiteral("Unable to retrieve interface bandwidth. Please check connection and try again");
const QString kSaved = QStringLiteral("New Configuration Applied and Saved");
const QString kApplied = QStringLiteral("New Configuration Applied but not Saved");
const QString kLargest = QStringLiteral("The largest 'Run Loop' Interval possible is 1440 minutes (1 day)");
const QString kSmallest = QStringLiteral("The Smallest 'Run Loop' Interval possible is 1 minute");
const QString kNoScript = QStringLiteral("Unable to open script file");
const QString kTxFailed = QStringLiteral(
    "This test failed for one of the following reasons: Account Permission, Invalid Directory or No File "
    "Selected ");

// The message `command` shows for every text, or for the empty text only.
auto on(const QStringList &commands, const QString &text) {
    return [commands, text](const QString &run, const QString &) {
        return commands.contains(run) ? text : QString();
    };
}
auto onEmpty(const QStringList &commands, const QString &text) {
    return [commands, text](const QString &run, const QString &typed) {
        return commands.contains(run) && typed.isEmpty() ? text : QString();
    };
}
QString setupSaveMessage(const QString &command, const QString &) {
    if (command == QLatin1String("CMDSave")) {
        return kSaved;
    }
    return command == QLatin1String("cmdApply") ? kApplied : QString();
}

// Which commands read which box. A box of the Setup dialog that is not listed
// is read by Apply and Save; any other box not listed is typed into only.
QMap<QString, Use> useTable(const QString &dir) {
    const QString loop = QStringLiteral("127.0.0.1");
    QMap<QString, Use> t;
    // Monitor window.
    t[QStringLiteral("NetView.Waittime")] = {
        {}, {}, {"RunS", "RunL", "+Stop"}, on({"RunS", "RunL"}, kMonitorTimeout)};
    // Setup, General tab.
    t[QStringLiteral("FrmSetup.TxtRunI")] = {{},
                                             {},
                                             {"cmdApply", "CMDSave"},
                                             [](const QString &, const QString &typed) {
                                                 const double n = leadingNumber(typed);
                                                 return n > 1440 ? kLargest : (n < 1 ? kSmallest : QString());
                                             },
                                             Check::SettingsFile};
    // Setup, Error Notification tab: the two test commands read their boxes too.
    for (const char *box : {"TxtMail", "txtSMTP", "txtSMTPP"}) {
        t[QStringLiteral("FrmSetup.") + QLatin1String(box)] = {
            {},
            {},
            {"cmdApply", "CMDSave", "TestEmail~", "+SMTPMail.Command1"},
            setupSaveMessage,
            Check::SettingsFile};
    }
    for (const char *box : {"txtPageNo", "TxtCom"}) {
        t[QStringLiteral("FrmSetup.") + QLatin1String(box)] = {
            {}, {}, {"cmdApply", "CMDSave", "TestCall"}, setupSaveMessage, Check::SettingsFile};
    }
    // Setup, host list editor.
    t[QStringLiteral("FrmSetup.txtHost")] = {
        {{"txtDescription", "d"}},
        {"CmdAdd"},
        {"cmdOK"},
        onEmpty({"cmdOK"}, QStringLiteral("*** Please enter a Host Name or IP Address ***")),
        Check::HostFile};
    t[QStringLiteral("FrmSetup.txtDescription")] = {{}, {"CmdAdd"}, {"cmdOK"}, {}, Check::HostFile};
    // Port scanner: two ports at most, 10 ms each.
    t[QStringLiteral("frmTools.txtWaittime")] = {
        {{"CboPHost", loop}}, {}, {"CMDRunP"}, on({"CMDRunP"}, kToolTimeout)};
    t[QStringLiteral("frmTools.CboPHost")] = {{{"txtSTP", "1"}, {"txtEndP", "2"}, {"txtWaittime", "10"}},
                                              {},
                                              {"CMDRunP"},
                                              onEmpty({"CMDRunP"}, kEnterHost)};
    t[QStringLiteral("frmTools.txtSTP")] = {{{"CboPHost", loop}, {"txtEndP", "2"}, {"txtWaittime", "10"}},
                                            {},
                                            {"CMDRunP"},
                                            [](const QString &, const QString &typed) {
                                                return leadingNumber(typed) > 2 ? kPortOrder : QString();
                                            }};
    t[QStringLiteral("frmTools.txtEndP")] = {
        {{"CboPHost", loop}, {"txtSTP", "999998"}, {"txtWaittime", "10"}},
        {},
        {"CMDRunP"},
        [](const QString &, const QString &typed) {
            // (NaN compares false: no message named.)
            return leadingNumber(typed) < 999998 ? kPortOrder : QString();
        }};
    // Discovery: one loopback address.
    t[QStringLiteral("frmTools.txtStart")] = {
        {{"txtEnd", loop}, {"txtWait", "10"}}, {}, {"CMDRunD"}, on({"CMDRunD"}, kIpError)};
    t[QStringLiteral("frmTools.txtEnd")] = {
        {{"txtStart", loop}, {"txtWait", "10"}}, {}, {"CMDRunD"}, on({"CMDRunD"}, kIpError)};
    t[QStringLiteral("frmTools.txtWait")] = {
        {{"txtStart", loop}, {"txtEnd", loop}}, {}, {"CMDRunD"}, on({"CMDRunD"}, kToolTimeout)};
    t[QStringLiteral("frmTools.txtPort")] = {
        {{"txtStart", loop}, {"txtEnd", loop}, {"txtWait", "10"}}, {"Option1_1"}, {"CMDRunD"}, {}};
    // Ping and trace route.
    t[QStringLiteral("frmTools.CboHosts")] = {
        {{"txtWaitt", "10"}}, {}, {"cmdRunPG"}, onEmpty({"cmdRunPG"}, kEnterHostPing)};
    t[QStringLiteral("frmTools.txtWaitt")] = {
        {{"CboHosts", loop}}, {}, {"cmdRunPG"}, on({"cmdRunPG"}, kToolTimeout)};
    t[QStringLiteral("frmTools.CboTHost")] = {{}, {}, {"CmdTRun"}, onEmpty({"CmdTRun"}, kEnterHostPing)};
    // SNMP browser: no agent answers on the loopback; each command waits its
    // replies out or is stopped.
    const QList<QPair<QString, QString>> snmp = {
        {"CboSNMP", loop}, {"txtCoName", "public"}, {"TxtOID", "1.3.6.1.2.1.1.1.0"}};
    for (const char *box : {"CboSNMP", "txtCoName", "TxtOID"}) {
        t[QStringLiteral("frmTools.") + QLatin1String(box)] = {
            snmp,
            {},
            {"CmdSNMP", "CmdNSNMP", "cmdGetALL", "+cmdSNStop"},
            onEmpty({"CmdSNMP", "CmdNSNMP", "cmdGetALL"}, kRequired)};
    }
    // Bandwidth graph. An interface text without ")" names no interface.
    t[QStringLiteral("frmTools.CboGraph")] = {
        {{"txtCoGraph", "public"}}, {}, {"cmdGETIF", "+cmdGStop"}, onEmpty({"cmdGETIF"}, kRequired)};
    t[QStringLiteral("frmTools.txtCoGraph")] = {
        {{"CboGraph", loop}}, {}, {"cmdGETIF", "+cmdGStop"}, onEmpty({"cmdGETIF"}, kRequired)};
    t[QStringLiteral("frmTools.cboIF")] = {{{"CboGraph", loop}, {"txtCoGraph", "public"}},
                                           {},
                                           {"cmdGrun", "+cmdGStop"},
                                           on({"cmdGrun"}, kNoBandwidth)};
    // Transfer-rate test: the search, and the test itself with no file chosen.
    t[QStringLiteral("frmTools.txtLocal")] = {
        {{"txtLess", "0"}, {"txtGreat", "300"}},
        {},
        {"cmdGetF", "cmdTXRate"},
        [](const QString &command, const QString &typed) {
            if (command == QLatin1String("cmdTXRate")) {
                return kTxFailed;
            }
            return typed.isEmpty() ? QString() : QStringLiteral("This is not a valid link");
        }};
    t[QStringLiteral("frmTools.txtRemote")] = {
        {{"txtLocal", dir}}, {}, {"cmdTXRate"}, on({"cmdTXRate"}, kTxFailed)};
    t[QStringLiteral("frmTools.txtLess")] = {
        {{"txtLocal", dir}, {"txtGreat", "300"}}, {}, {"cmdGetF"}, [](const QString &, const QString &typed) {
            return leadingNumber(typed) > 300 ? QStringLiteral("Please check your file size parameters")
                                              : QString();
        }};
    t[QStringLiteral("frmTools.txtGreat")] = {{{"txtLocal", dir}, {"txtLess", "0"}}, {}, {"cmdGetF"}, {}};
    // Script terminal: connecting, and playing a script (the chooser is cancelled).
    t[QStringLiteral("frmTools.CboScript")] = {{{"txtScriptPort", "1"}},
                                               {},
                                               {"cmdConnect", "+cmdSTClear", "cmdScriptHost", "+cmdSTClear"},
                                               [](const QString &command, const QString &typed) {
                                                   if (command == QLatin1String("cmdScriptHost")) {
                                                       return kNoScript;
                                                   }
                                                   return command == QLatin1String("cmdConnect") &&
                                                                  typed.isEmpty()
                                                              ? QStringLiteral("Please select a Host")
                                                              : QString();
                                               }};
    t[QStringLiteral("frmTools.txtScriptPort")] = {
        {{"CboScript", loop}}, {}, {"cmdConnect", "+cmdSTClear"}, {}};
    return t;
}

// The keys of a settings file in order, and whether every line is a section
// header, a key line or blank.
struct IniShape {
    QStringList keys;
    QStringList strayLines;
};

IniShape iniShape(const QString &path) {
    QFile f(path);
    IniShape shape;
    if (!f.open(QIODevice::ReadOnly)) {
        shape.strayLines << QStringLiteral("(unreadable)");
        return shape;
    }
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || (trimmed.startsWith('[') && trimmed.endsWith(']'))) {
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0 || line.contains('\r')) {
            shape.strayLines << QString::fromUtf8(line.left(80));
            continue;
        }
        shape.keys << QString::fromUtf8(line.left(eq).trimmed()).toLower();
    }
    return shape;
}

int lineCount(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // A line ends with LF; a lone CR would start a new line for some readers.
    const QByteArray all = f.readAll();
    return int(all.count('\n')) + int(all.count('\r')) - int(all.count("\r\n"));
}

class InputSweepTest : public ApplicationFixture {
protected:
    int m_ptyMaster = -1;

    void SetUp() override {
        ASSERT_EQ(kIsolation, "") << "the sweep needs a network namespace of its own (root)";
        ASSERT_TRUE(nothingLeaves());
        // Relative paths typed into the boxes land in the test's own directory.
        QDir::setCurrent(dir.path());
        // The pager goes to a pseudo-terminal nobody answers, never to a serial port.
        int slave = -1;
        char name[256] = {};
        ASSERT_EQ(::openpty(&m_ptyMaster, &slave, name, nullptr, nullptr), 0);
        ::close(slave);
        writeFile(QStringLiteral("Korvane.ini"),
                  QByteArray("[Setup]\r\nComDevice=") + name + "\r\nSMTPserv=mail.sweep.invalid\r\n");
        writeHosts({QStringLiteral("127.0.0.1")});
        start();
    }
    void TearDown() override {
        if (m_ptyMaster >= 0) {
            ::close(m_ptyMaster);
        }
    }

    // Lets what a command started run to its end: simulated time moves on while
    // only timers are pending, real time while a lookup is under way. False
    // when work is still due after `simBudget`, or after 20 s of real time.
    bool settle(std::chrono::milliseconds simBudget) {
        const Millis end = clock.monotonic() + simBudget;
        QDeadlineTimer real(std::chrono::seconds(20));
        int quiet = 0;
        while (!real.hasExpired()) {
            QCoreApplication::processEvents();
            if (QThreadPool::globalInstance()->activeThreadCount() > 0) {
                QThread::msleep(1);
                quiet = 0;
                continue;
            }
            if (clock.hasPending()) {
                if (clock.nextDue() > end) {
                    return false;
                }
                clock.step();
                quiet = 0;
                continue;
            }
            if (++quiet >= 5) {
                return true;
            }
            QThread::msleep(1);
        }
        return false;
    }

    // The command `name` as seen from `box`: the nearest button or menu item
    // of that name in the box's ancestors.
    // "Window.name" is a button of another top-level window (one the command
    // opened); nothing happens when that window is not there.
    static bool runCommand(QWidget *box, const QString &name) {
        if (name.contains(QLatin1Char('.'))) {
            const QString window = name.section(QLatin1Char('.'), 0, 0);
            const QString button = name.section(QLatin1Char('.'), 1);
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->objectName() == window && top->isVisible()) {
                    if (auto *b = top->findChild<QAbstractButton *>(button)) {
                        b->click();
                    }
                }
            }
            return true;
        }
        for (QWidget *w = box; w; w = w->parentWidget()) {
            if (auto *button = w->findChild<QAbstractButton *>(name)) {
                button->click();
                return true;
            }
            if (auto *action = w->findChild<QAction *>(name)) {
                action->trigger();
                return true;
            }
        }
        return false;
    }

    static QWidget *sibling(QWidget *box, const QString &name) {
        for (QWidget *w = box->parentWidget(); w; w = w->parentWidget()) {
            if (auto *found = w->findChild<QWidget *>(name)) {
                return found;
            }
        }
        return nullptr;
    }

    static TabPage *pageOf(QWidget *box) {
        for (QWidget *w = box; w; w = w->parentWidget()) {
            if (auto *page = qobject_cast<TabPage *>(w)) {
                return page;
            }
        }
        return nullptr;
    }

    QString hostFile() const { return program->settings().HostFile; }

    int tries = 0;
    int commandsRun = 0;
    int messagesChecked = 0;

    // The clicks and the other boxes' texts a box's commands need, then the
    // box's own text. The host editor gets a host of its own for each try.
    void prepare(QWidget *box, const Use &use, const QString &text, int serial) {
        for (const QString &click : use.clicks) {
            EXPECT_TRUE(runCommand(box, click)) << qPrintable(click);
        }
        for (const auto &[name, preset] : use.presets) {
            QWidget *other = sibling(box, name);
            ASSERT_NE(other, nullptr) << qPrintable(name);
            setBoxText(other, preset);
        }
        if (box->objectName() == QLatin1String("txtDescription")) {
            setBoxText(sibling(box, QStringLiteral("txtHost")), QStringLiteral("sweep%1").arg(serial));
        }
        setBoxText(box, text);
    }

    void sweepBox(QWidget *box, const Use *use, const QString &where) {
        const QString boxName = box->objectName();
        const IniShape iniBefore = iniShape(path(QStringLiteral("Korvane.ini")));
        const auto hostsBefore = ReadHostFile(hostFile());
        const int hostLinesBefore = lineCount(hostFile());
        int serial = 0;
        for (const Input &input : sweepInputs()) {
            SCOPED_TRACE(qPrintable(where + QStringLiteral(" / ") + QLatin1String(input.name)));
            ++tries;
            // Typed once, so that a box no command reads is painted with it.
            setBoxText(box, input.text);
            const QString typed = boxText(box);
            (void)box->window()->grab();
            if (!use) {
                continue;
            }
            for (QString command : use->commands) {
                // "~": the command opens a window that goes on until the next
                // command closes it.
                const bool staysOpen = command.endsWith(QLatin1Char('~'));
                command.remove(QLatin1Char('~'));
                // "+": a follow-up (stop, close) of the command before; the
                // others get the box's text typed afresh, since a command may
                // put a refused text back to its default.
                const bool followUp = command.startsWith(QLatin1Char('+'));
                command.remove(QLatin1Char('+'));
                if (!followUp) {
                    prepare(box, *use, input.text, ++serial);
                }
                dialogs.shown.clear();
                ASSERT_TRUE(runCommand(box, command)) << qPrintable(command);
                ++commandsRun;
                bool ended = settle(std::chrono::minutes(staysOpen ? 1 : 2));
                if (!ended && !staysOpen) {
                    // A command may run longer than the budget (a walk of a
                    // silent agent); its page's stop must then end it.
                    if (TabPage *page = pageOf(box)) {
                        page->stop();
                    }
                    ended = settle(std::chrono::minutes(1));
                }
                EXPECT_TRUE(ended || staysOpen) << qPrintable(command) << " did not end";
                const QString expected = use->message && !followUp ? use->message(command, typed) : QString();
                if (qEnvironmentVariableIsSet("KOX_SWEEP_VERBOSE")) {
                    std::printf("%s [%s] %s (typed %s, expected %s): %s\n", qPrintable(where), input.name,
                                qPrintable(command), qPrintable(typed.left(12)), qPrintable(expected),
                                qPrintable(dialogs.texts().join(QStringLiteral(" | ")).left(200)));
                }
                if (!expected.isEmpty()) {
                    ++messagesChecked;
                    EXPECT_TRUE(dialogs.texts().contains(expected))
                        << qPrintable(command) << " should show \"" << qPrintable(expected) << "\", showed: "
                        << qPrintable(dialogs.texts().join(QStringLiteral(" | ")).left(400));
                }
                if (command == QLatin1String("CMDSave") && use->check == Check::SettingsFile) {
                    const IniShape after = iniShape(path(QStringLiteral("Korvane.ini")));
                    EXPECT_EQ(after.strayLines.join(QStringLiteral(" | ")).toStdString(), "");
                    QStringList keys = iniBefore.keys;
                    // The metrics address is written once it is set.
                    if (boxName == QLatin1String("txtMetrics") && !typed.trimmed().isEmpty() &&
                        !keys.contains(QStringLiteral("metrics"))) {
                        keys << QStringLiteral("metrics");
                    }
                    EXPECT_EQ(after.keys.join(QLatin1Char(',')).toStdString(),
                              keys.join(QLatin1Char(',')).toStdString());
                    // The running settings read back from the file: Refresh.
                    ASSERT_TRUE(runCommand(box, QStringLiteral("cmdRefresh")));
                    EXPECT_TRUE(settle(std::chrono::minutes(1)));
                }
            }
            if (use->check == Check::HostFile) {
                checkHostFile(box, hostsBefore, hostLinesBefore, typed);
            }
        }
    }

    // The host added (if any) reads back as one entry on one line; deleting it
    // leaves the file as it was.
    void checkHostFile(QWidget *box, const std::optional<QList<HostEntry>> &before, int linesBefore,
                       const QString &typed) {
        ASSERT_TRUE(before.has_value());
        const auto after = ReadHostFile(hostFile());
        ASSERT_TRUE(after.has_value());
        const int lines = lineCount(hostFile());
        const qsizetype added = after->size() - before->size();
        EXPECT_TRUE(added == 0 || added == 1) << "entries added: " << added;
        EXPECT_EQ(lines - linesBefore, added) << "lines per entry";
        EXPECT_EQ(after->mid(0, before->size()), *before);
        auto *list = qobject_cast<QListWidget *>(sibling(box, QStringLiteral("LstHost")));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), after->size());
        if (box->objectName() == QLatin1String("txtHost") && !typed.isEmpty() && added == 1) {
            // What was typed stays one host (its line breaks and quotes may be
            // replaced, but it does not split).
            EXPECT_FALSE(after->last().Host.isEmpty());
        }
        if (added == 1) {
            list->setCurrentRow(int(after->size()) - 1);
            ASSERT_TRUE(runCommand(box, QStringLiteral("CmdDel")));
            EXPECT_TRUE(settle(std::chrono::minutes(1)));
            EXPECT_EQ(ReadHostFile(hostFile()), before);
            EXPECT_EQ(lineCount(hostFile()), linesBefore);
        }
    }
};

TEST_F(InputSweepTest, EveryTextBoxOfEveryWindowTakesBadInput) {
    // Every window the program opens from its menus: the log, the Tools
    // window, the Setup dialog with its Add Host panel.
    triggerAction(QStringLiteral("ViewL"));
    triggerAction(QStringLiteral("Setup"));
    FrmSetup *setup = &program->setup();
    ASSERT_TRUE(settle(std::chrono::minutes(1)));
    ASSERT_TRUE(setup->isVisible());
    // One Save of the values as they are writes every key: the sweep's saves
    // must keep exactly these.
    setup->findChild<QAbstractButton *>(QStringLiteral("CMDSave"))->click();
    ASSERT_TRUE(settle(std::chrono::minutes(1)));
    ASSERT_TRUE(dialogs.texts().contains(kSaved)) << qPrintable(dialogs.texts().join(QLatin1Char('|')));
    setup->findChild<QAbstractButton *>(QStringLiteral("CmdAdd"))->click();
    view->show();
    triggerAction(QStringLiteral("Tool"));
    ASSERT_TRUE(settle(std::chrono::minutes(1)));
    ASSERT_NE(program->tools().window(), nullptr);

    const QMap<QString, Use> table = useTable(dir.path());
    QList<QPointer<QWidget>> boxes;
    QStringList windows;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->inherits("QMenu") || top->objectName().startsWith(QLatin1String("qt_"))) {
            continue;
        }
        int inWindow = 0;
        for (QWidget *w : top->findChildren<QWidget *>()) {
            if (w->window() == top && isTextBox(w)) {
                boxes << w;
                ++inWindow;
            }
        }
        if (inWindow > 0) {
            windows << QStringLiteral("%1 (%2)")
                           .arg(QString::fromLatin1(top->metaObject()->className()))
                           .arg(inWindow);
        }
    }
    ASSERT_FALSE(boxes.isEmpty());

    QStringList typedOnly;
    for (const QPointer<QWidget> &box : boxes) {
        ASSERT_TRUE(box) << "a text box went away during the sweep";
        const QString name = box->objectName();
        const QString where =
            QString::fromLatin1(box->window()->metaObject()->className()).section(QStringLiteral("::"), -1) +
            QLatin1Char('.') + name;
        const auto found = table.constFind(where);
        const Use *use = found != table.constEnd() ? &found.value() : nullptr;
        Use setupDefault{{}, {}, {"cmdApply", "CMDSave"}, setupSaveMessage, Check::SettingsFile};
        if (!use && qobject_cast<FrmSetup *>(box->window())) {
            use = &setupDefault;
        }
        if (!use) {
            typedOnly << where;
        }
        sweepBox(box, use, where);
        if (HasFatalFailure()) {
            return;
        }
    }

    // Every window is closed with what was typed last still in its boxes.
    program->tools().window()->close();
    setup->close();
    EXPECT_TRUE(settle(std::chrono::minutes(1)));

    std::printf(
        "[ sweep    ] %lld text boxes in %s; %d inputs each, %d box texts tried, %d commands run, %d "
        "messages checked\n",
        static_cast<long long>(boxes.size()), qPrintable(windows.join(QStringLiteral(", "))),
        int(sweepInputs().size()), tries, commandsRun, messagesChecked);
    if (!typedOnly.isEmpty()) {
        std::printf("[ sweep    ] typed into only (no command reads them): %s\n",
                    qPrintable(typedOnly.join(QStringLiteral(", "))));
    }
}

}  // namespace
}  // namespace kox::test
