#include "alerts/AlertActions.h"
#include "common/Services.h"
#include "common/SimClock.h"
#include "eventlog/EventLog.h"
#include "eventlog/SortSettings.h"
#include "eventlog/gui/FrmLog.h"
#include "eventlog/gui/GraphWindows.h"
#include "eventlog/gui/frmGraph_ox.h"
#include "monitor/gui/NetView.h"
#include "setup/gui/FrmSetup.h"
#include "store/MonitorSettings.h"
#include "store/SettingsStore.h"
#include "support/EventLoop.h"
#include "support/MemorySecretStore.h"
#include "support/ScriptedDialogs.h"

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace kox::test {
namespace {

struct NoAlerts final : AlertActions {
    QCoro::Task<> SendEmail() override { co_return; }
    QCoro::Task<> Calling() override { co_return; }
    QCoro::Task<> TestEmail(QString, QString, QString) override { co_return; }
    QCoro::Task<> TestPage(QString, QString) override { co_return; }
};

// What the windows are built with: a program directory, simulated time, a log
// with a few rows of one host, and dialogs that stay open until answered.
struct Parts {
    Parts() {
        LoadSettings(settings, dir.path());
        dialogs.holdOpen = true;
        for (const char *delay : {"15", "20", "25"}) {
            log.Errorlog({QStringLiteral("."), QStringLiteral("web1"), {}, QString::fromLatin1(delay)});
        }
    }
    ~Parts() {
        for (const QPointer<QWidget> &window : windows) {
            delete window.data();
        }
    }

    template <typename W>
    W *own(W *window) {
        windows.emplace_back(window);
        return window;
    }
    QString file(const QString &name) const { return dir.filePath(name); }
    // Dialogs shown so far, of every kind.
    qsizetype dialogsShown() const {
        return dialogs.shown.size() + dialogs.fileDialogTitles.size() + dialogs.printDialogs;
    }
    FrmLog *logWindow() {
        auto *window = own(new FrmLog(services, log, sort, dir.path()));
        window->links().openGraph = [this](QWidget *parent, QString host, QString timeoutText) {
            return graphs.open(parent, std::move(host), std::move(timeoutText));
        };
        return window;
    }
    FrmSetup *setupDialog() {
        auto *dialog = own(new FrmSetup(settings, services, alerts, secrets));
        dialog->showSetup();
        return dialog;
    }
    // The Monitor window through its start-up, with `hosts` hosts in its list.
    NetView *monitorWindow(int hosts) {
        QFile file(settings.HostFile);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < hosts; ++i) {
            file.write(QStringLiteral("\"host%1\",\"\"\r\n").arg(i).toUtf8());
        }
        file.close();
        auto *window = own(new NetView(services, settings));
        dialogs.holdOpen = false;
        QCoro::Task<> load = window->Load(dir.path());
        EXPECT_TRUE(fastForwardUntil(
            clock, [&] { return load.isReady() && !clock.hasPending(); }, std::chrono::minutes(1)));
        dialogs.holdOpen = true;
        return window;
    }
    void printToPdf(const QString &pdf) {
        dialogs.printSetups.enqueue([pdf](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
        });
    }

    QTemporaryDir dir;
    SimClock clock;
    ScriptedDialogs dialogs;
    Services services{clock, dialogs};
    SortSettings sort;
    EventLog log{clock, sort};
    MonitorSettings settings;
    NoAlerts alerts;
    MemorySecretStore secrets;
    GraphWindows graphs{services, log};
    std::vector<QPointer<QWidget>> windows;
};

// A window's command waiting on a dialog or on the clock.
struct Waiting {
    QWidget *window;  // the window that goes while the command waits
    // The command, where the window hands it out; others start from a button.
    std::optional<QCoro::Task<>> command;
};

enum class Goes { Closed, Destroyed };

struct Case {
    const char *name;
    Goes goes;
    std::function<Waiting(Parts &)> start;
    // What must not be there afterwards: what the command would do after its
    // wait had its window stayed, or a window that goes with the one that went.
    std::function<bool(Parts &)> leftBehind;
    friend void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }
};

// Ends with the frame it is a local of.
struct FrameEnd {
    bool &ended;
    ~FrameEnd() { ended = true; }
};

// Awaits a command; `ended` turns true once the command has returned.
QCoro::Task<> watch(QCoro::Task<> command, bool *ended) {
    const FrameEnd end{*ended};
    co_await std::move(command);
}

bool fileExists(Parts &parts, const char *name) {
    return QFile::exists(parts.file(QString::fromLatin1(name)));
}

const Case kCases[] = {
    {"LogSaveDestroyed", Goes::Destroyed,
     [](Parts &parts) {
         parts.dialogs.fileNames.enqueue(parts.file(QStringLiteral("saved.log")));
         FrmLog *window = parts.logWindow();
         return Waiting{window, window->saveToFile()};
     },
     [](Parts &parts) { return fileExists(parts, "saved.log"); }},
    // Closed by the program at its end, the window itself stays a moment.
    {"LogPrintClosed", Goes::Closed,
     [](Parts &parts) {
         parts.printToPdf(parts.file(QStringLiteral("log.pdf")));
         FrmLog *window = parts.logWindow();
         return Waiting{window, window->printLog()};
     },
     [](Parts &parts) { return fileExists(parts, "log.pdf"); }},
    {"GraphBuildClosed", Goes::Closed,
     [](Parts &parts) {
         FrmLog *window = parts.logWindow();
         QCoro::Task<> command = window->openGraph(QStringLiteral("web1"));
         return Waiting{parts.graphs.current(), std::move(command)};
     },
     [](Parts &) { return false; }},
    // The graph goes with the log window.
    {"GraphBuildLogWindowDestroyed", Goes::Destroyed,
     [](Parts &parts) {
         FrmLog *window = parts.logWindow();
         return Waiting{window, window->openGraph(QStringLiteral("web1"))};
     },
     [](Parts &parts) { return parts.graphs.current() != nullptr; }},
    {"GraphPrintClosed", Goes::Closed,
     [](Parts &parts) {
         parts.logWindow()->openGraph(QStringLiteral("web1"));
         frmGraph_ox *graph = parts.graphs.current();
         EXPECT_TRUE(fastForwardUntil(
             parts.clock, [graph] { return graph->isBuilt(); }, Millis(1000)));
         parts.printToPdf(parts.file(QStringLiteral("graph.pdf")));
         return Waiting{graph, graph->printChart()};
     },
     [](Parts &parts) { return fileExists(parts, "graph.pdf"); }},
    // Out of range: after its message the command would move the focus.
    {"SetupApplyDestroyed", Goes::Destroyed,
     [](Parts &parts) {
         FrmSetup *dialog = parts.setupDialog();
         dialog->findChild<QLineEdit *>(QStringLiteral("TxtRunI"))->setText(QStringLiteral("1441"));
         return Waiting{dialog, dialog->apply()};
     },
     [](Parts &) { return false; }},
    {"SetupHostFileChooserClosed", Goes::Closed,
     [](Parts &parts) {
         const QString other = parts.file(QStringLiteral("other.dat"));
         EXPECT_TRUE(QFile(other).open(QIODevice::WriteOnly));
         parts.dialogs.fileNames.enqueue(other);
         FrmSetup *dialog = parts.setupDialog();
         dialog->findChild<QPushButton *>(QStringLiteral("cmdOpenHost"))->click();
         return Waiting{dialog, std::nullopt};
     },
     [](Parts &parts) { return parts.settings.HostFile == parts.file(QStringLiteral("other.dat")); }},
    {"SetupHostFileChooserDestroyed", Goes::Destroyed,
     [](Parts &parts) {
         const QString created = parts.file(QStringLiteral("created.dat"));
         parts.dialogs.fileNames.enqueue(created);
         FrmSetup *dialog = parts.setupDialog();
         dialog->findChild<QPushButton *>(QStringLiteral("cmdOpenNew"))->click();
         return Waiting{dialog, std::nullopt};
     },
     [](Parts &parts) { return fileExists(parts, "created.dat"); }},
    {"MonitorSelectHostFileDestroyed", Goes::Destroyed,
     [](Parts &parts) {
         NetView *window = parts.monitorWindow(2);
         parts.dialogs.fileNames.enqueue(parts.file(QStringLiteral("other.dat")));
         return Waiting{window, window->SelectHostFile()};
     },
     [](Parts &parts) { return parts.settings.HostFile == parts.file(QStringLiteral("other.dat")); }},
    // A reset filling a long list pauses on the clock between rows.
    {"MonitorResetFillDestroyed", Goes::Destroyed,
     [](Parts &parts) {
         NetView *window = parts.monitorWindow(50);
         return Waiting{window, window->Reset()};
     },
     [](Parts &) { return false; }},
    // A refused timeout: after its message the command would restore the box.
    {"MonitorTimeoutMessageDestroyed", Goes::Destroyed,
     [](Parts &parts) {
         NetView *window = parts.monitorWindow(2);
         window->findChild<QLineEdit *>(QStringLiteral("Waittime"))->setText(QStringLiteral("x"));
         return Waiting{window, window->RunOnce()};
     },
     [](Parts &) { return false; }},
};

class WindowLifetime : public ::testing::TestWithParam<Case> {};

// A window closed or destroyed while one of its commands waits on a dialog or
// on the clock: the command returns without doing anything more (under the
// sanitizer, a command that resumed into its freed window would show), and
// nothing is left waiting: no dialog held open, no call on the clock, the
// command's own frame ended.
TEST_P(WindowLifetime, ACommandWaitingWhenItsWindowGoesReturnsAndDoesNothingMore) {
    const Case &c = GetParam();
    Parts parts;
    Waiting waiting = c.start(parts);
    bool ended = false;
    std::optional<QCoro::Task<>> watcher;
    if (waiting.command) {
        watcher.emplace(watch(std::move(*waiting.command), &ended));
    }
    ASSERT_TRUE(parts.dialogs.openDialogs() == 1 || parts.clock.hasPending()) << "the command waits";
    ASSERT_FALSE(ended);
    const qsizetype shown = parts.dialogsShown();

    QPointer<QWidget> window = waiting.window;
    ASSERT_TRUE(window);
    if (c.goes == Goes::Destroyed) {
        delete window.data();
    } else {
        window->close();
    }
    // Posted wake-ups and deletions run; a dialog the window left open is
    // answered then, as the user would.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    parts.dialogs.answerOpen();
    QCoreApplication::processEvents();

    EXPECT_EQ(parts.dialogs.openDialogs(), 0);
    EXPECT_FALSE(parts.clock.hasPending());
    if (watcher) {
        EXPECT_TRUE(ended);
    }
    EXPECT_FALSE(c.leftBehind(parts));
    EXPECT_EQ(parts.dialogsShown(), shown);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowLifetime, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return info.param.name; });

}  // namespace
}  // namespace kox::test
