#include "tools/txrate/gui/TransferRatePage.h"

#include "../TxRateFiles.h"
#include "common/SystemClock.h"
#include "probes/OffThread.h"
#include "store/MonitorSettings.h"
#include "support/EventLoop.h"
#include "support/ScriptedDialogs.h"
#include "tools/txrate/TXRate.h"
#include "tools/txrate/TransferRate.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <semaphore>

using namespace std::chrono_literals;

namespace kox::test {
namespace {

struct LogRow {
    QString code;
    ScanResult result;
};

// Counts the paint events a widget receives.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget &widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        return false;
    }
};

class TransferRatePageTest : public ::testing::Test {
protected:
    TransferRatePageTest()
        : page(std::make_unique<TransferRatePage>(ToolContext{
              Services{clock, dialogs}, settings, [this](const QString &code, const ScanResult &r) {
                  log.append({code, r});
              }})) {
        page->resize(520, 230);
        page->show();
    }
    ~TransferRatePageTest() override {
        page.reset();
        QThreadPool::globalInstance()->waitForDone(10000);
        waitForDetachedCalls();
        QCoreApplication::processEvents();
    }

    template <typename T>
    T *find(const char *name) const {
        T *widget = page->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }
    QString text(const char *name) const {
        if (auto *edit = page->findChild<QLineEdit *>(QString::fromLatin1(name))) {
            return edit->text();
        }
        return find<QLabel>(name)->text();
    }
    void type(const char *name, const QString &value) const { find<QLineEdit>(name)->setText(value); }
    void click(const char *name) const { find<QPushButton>(name)->click(); }
    QStringList entries() const {
        QStringList out;
        const QListWidget *list = find<QListWidget>("LstFiles");
        for (int i = 0; i < list->count(); ++i) {
            out << list->item(i)->text();
        }
        return out;
    }
    void clickEntry(const QString &entry) const {
        auto *list = find<QListWidget>("LstFiles");
        const QList<QListWidgetItem *> items = list->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
    }

    SystemClock clock;
    ScriptedDialogs dialogs;
    MonitorSettings settings;
    QList<LogRow> log;
    TxRateFiles files;
    std::unique_ptr<TransferRatePage> page;
};

TEST_F(TransferRatePageTest, ShowsItsControlsWithTheirDefaults) {
    EXPECT_EQ(page->tab().caption, "TX Rate-OX");
    EXPECT_EQ(page->tab().key, "TXRate");
    EXPECT_EQ(page->tab().toolTip, " File Transmission Rate");

    QString home = QDir::homePath();
    if (!home.endsWith('/')) {
        home += '/';
    }
    const struct {
        const char *name;
        QString text;
        QString toolTip;
    } edits[] = {
        {"txtLocal", home, " Select a directory on local host "},
        {"txtRemote", "/mnt/share/", " Select a share on a remote host "},
        {"txtLess", "0", " Select a minimum file size "},
        {"txtGreat", "300", " Select a maximum file size "},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(text(e.name), e.text);
        EXPECT_EQ(find<QLineEdit>(e.name)->toolTip(), e.toolTip);
    }

    const struct {
        const char *name;
        QString caption;
        QString toolTip;
    } buttons[] = {
        {"cmdFndLFile", "...", " Browse for file "},
        {"cmdFndRFile", "...", ""},
        {"cmdGetF", "&Find Files", " Find files by size in 'Local Directory' "},
        {"cmdTXRate", "&Get TX Rate", " Run transfere rate test "},
        {"CmdTXClear", "&Clear", " Clear all fields "},
    };
    for (const auto &b : buttons) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(find<QPushButton>(b.name)->text(), b.caption);
        EXPECT_EQ(find<QPushButton>(b.name)->toolTip(), b.toolTip);
    }
    EXPECT_EQ(find<QListWidget>("LstFiles")->toolTip(), " Select file for test ");
    EXPECT_EQ(find<QListWidget>("LstFiles")->count(), 0);

    const struct {
        const char *name;
        int minimum, maximum, value;
    } bars[] = {{"VScroll2", 0, 4000, 100}, {"VScroll1", 100, 5000, 300}};
    for (const auto &b : bars) {
        SCOPED_TRACE(b.name);
        auto *bar = find<QScrollBar>(b.name);
        EXPECT_EQ(bar->orientation(), Qt::Vertical);
        EXPECT_EQ(bar->minimum(), b.minimum);
        EXPECT_EQ(bar->maximum(), b.maximum);
        EXPECT_EQ(bar->value(), b.value);
        EXPECT_EQ(bar->singleStep(), 100);
        EXPECT_EQ(bar->pageStep(), 1000);
    }

    for (const char *name : {"txtFile", "txtSize", "lblOUT", "lblIN"}) {
        EXPECT_EQ(text(name), "") << name;
    }
    for (const char *name : {"lblOUT", "lblIN"}) {
        EXPECT_EQ(find<QLabel>(name)->palette().color(QPalette::Window), QColor(255, 255, 192)) << name;
    }
    QStringList captions;
    for (const QLabel *label : page->findChildren<QLabel *>()) {
        captions << label->text();
    }
    for (const QString caption :
         {"Local Directory", "Remote Share", "File Size > Kbytes", "File Size < Kbytes", "Select File",
          "Selected File", "Size  KB", "Rate Out", "Rate IN "}) {
        EXPECT_TRUE(captions.contains(caption)) << caption.toStdString();
    }
}

TEST_F(TransferRatePageTest, ScrollBarsWriteIntoTheSizeBoxesButDoNotFollowTypedValues) {
    auto *less = find<QScrollBar>("VScroll2");
    auto *great = find<QScrollBar>("VScroll1");
    less->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(text("txtLess"), "200");
    great->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(text("txtGreat"), "1300");
    great->setValue(5000);
    EXPECT_EQ(text("txtGreat"), "5000");

    type("txtLess", "750");
    EXPECT_EQ(less->value(), 200);
    less->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(text("txtLess"), "100");
}

TEST_F(TransferRatePageTest, BrowseCommandsTakeTheChosenFileAndTheShareFolder) {
    const QString chosen = files.local() + "/picked.bin";
    TxRateFiles::write(chosen, 12300);
    QString home = QDir::homePath();
    if (!home.endsWith('/')) {
        home += '/';
    }

    // Cancelled choosers change nothing.
    click("cmdFndLFile");
    click("cmdFndRFile");
    ASSERT_TRUE(spinUntil([&] { return dialogs.fileDialogStartPaths.size() == 2; }));
    EXPECT_EQ(dialogs.fileDialogStartPaths, QStringList({home, home + "No File Needed"}));
    EXPECT_EQ(text("txtLocal"), home);
    EXPECT_EQ(text("txtRemote"), "/mnt/share/");
    EXPECT_EQ(text("txtFile"), "");

    dialogs.fileNames.enqueue(chosen);
    click("cmdFndLFile");
    ASSERT_TRUE(spinUntil([&] { return !text("txtFile").isEmpty(); }));
    EXPECT_EQ(text("txtFile"), "picked.bin");
    EXPECT_EQ(text("txtLocal"), files.local() + "/");
    EXPECT_EQ(text("txtSize"), "12.3");

    // The placeholder name is confirmed in the share's folder: only the folder counts.
    dialogs.fileNames.enqueue(files.share() + "/No File Needed");
    click("cmdFndRFile");
    ASSERT_TRUE(spinUntil([&] { return text("txtRemote") != "/mnt/share/"; }));
    EXPECT_EQ(text("txtRemote"), files.share() + "/");
}

TEST_F(TransferRatePageTest, ARunByItsButtonsShowsBothRatesAndTheTabWaitsMeanwhile) {
    TxRateFiles::write(files.local() + "/exact.bin", 300000);
    TxRateFiles::write(files.local() + "/over.bin", 300001);
    TxRateFiles::write(files.local() + "/empty", 0);
    type("txtLocal", files.local());
    type("txtRemote", files.share());

    click("cmdGetF");
    ASSERT_TRUE(spinUntil([&] { return !entries().isEmpty(); }));
    EXPECT_EQ(entries(), QStringList({"exact.bin"}));
    EXPECT_EQ(text("txtLocal"), files.local() + "/");
    EXPECT_EQ(text("txtRemote"), files.share() + "/");
    clickEntry("exact.bin");
    EXPECT_EQ(text("txtFile"), "exact.bin");
    EXPECT_EQ(text("txtSize"), "300");

    // The first copy waits on its worker until let go.
    std::binary_semaphore go(0);
    std::atomic<bool> copying = false;
    page->rate().setCopier([&](const QString &from, const QString &to) {
        if (!copying.exchange(true)) {
            go.acquire();
        }
        return TXRate::timedCopy(from, to);
    });
    click("cmdTXRate");
    ASSERT_TRUE(spinUntil([&] { return copying.load(); }));
    EXPECT_TRUE(page->running());
    for (const char *name : {"txtLocal", "txtRemote", "txtLess", "txtGreat", "cmdFndLFile", "cmdFndRFile",
                             "cmdGetF", "cmdTXRate", "CmdTXClear"}) {
        EXPECT_FALSE(find<QWidget>(name)->isEnabled()) << name;
    }
    EXPECT_FALSE(find<QWidget>("LstFiles")->isEnabled());
    EXPECT_EQ(page->cursor().shape(), Qt::WaitCursor);
    // The tab still repaints while the copy runs.
    PaintCount paints(*find<QWidget>("lblOUT"));
    find<QWidget>("lblOUT")->update();
    EXPECT_TRUE(spinUntil([&] { return paints.count > 0; }, 2s));

    go.release();
    ASSERT_TRUE(spinUntil([&] { return log.size() == 2; }));
    const QRegularExpression rate("^[1-9][0-9]* Kbps$");
    EXPECT_TRUE(rate.match(text("lblOUT")).hasMatch()) << text("lblOUT").toStdString();
    EXPECT_TRUE(rate.match(text("lblIN")).hasMatch()) << text("lblIN").toStdString();
    EXPECT_EQ(log[1].result.Description, "TX Rate OUT");
    EXPECT_EQ(log[0].result.Description, "TX Rate IN");
    EXPECT_FALSE(page->running());
    EXPECT_TRUE(find<QWidget>("cmdTXRate")->isEnabled());
    EXPECT_TRUE(find<QWidget>("LstFiles")->isEnabled());
    EXPECT_NE(page->cursor().shape(), Qt::WaitCursor);
    EXPECT_FALSE(QFile::exists(files.share() + "/ScrapTX"));
    EXPECT_FALSE(QFile::exists(files.local() + "/ScrapTX"));

    // The Monitor command's reset is Clear: the size range stays.
    type("txtGreat", "900");
    page->reset();
    for (const char *name : {"txtLocal", "txtRemote", "txtFile", "txtSize", "lblOUT", "lblIN"}) {
        EXPECT_EQ(text(name), "") << name;
    }
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_EQ(text("txtLess"), "0");
    EXPECT_EQ(text("txtGreat"), "900");
}

TEST_F(TransferRatePageTest, TheKeyboardPicksAFileInTheListAsAClickDoes) {
    TxRateFiles::write(files.local() + "/one.bin", 1000);
    TxRateFiles::write(files.local() + "/two.bin", 2500);
    const QMap<QString, QString> sizes{{"one.bin", "1"}, {"two.bin", "2.5"}};
    type("txtLocal", files.local());
    type("txtRemote", files.share());
    click("cmdGetF");
    ASSERT_TRUE(spinUntil([&] { return entries().size() == 2; }));
    const QStringList listed = entries();
    auto *list = find<QListWidget>("LstFiles");

    // Tabbing into the list marks its first entry and picks nothing yet.
    QFocusEvent tabbedIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(list, &tabbedIn);
    EXPECT_EQ(text("txtFile"), "");
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(text("txtFile"), listed[0]);
    EXPECT_EQ(text("txtSize"), sizes[listed[0]]);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(text("txtFile"), listed[1]);
    EXPECT_EQ(text("txtSize"), sizes[listed[1]]);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(text("txtFile"), listed[0]);

    // The test disables the list meanwhile; its end gives the window's focus
    // back to it (the window need not be active: the warning box has just
    // closed).
    list->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(page->focusWidget(), list);
    click("cmdTXRate");
    ASSERT_TRUE(spinUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(page->focusWidget(), list);
}

TEST_F(TransferRatePageTest, APageClosedDuringACopyIsNotTouchedAgain) {
    TxRateFiles::write(files.local() + "/sample", 40000);
    type("txtLocal", files.local() + "/");
    type("txtRemote", files.share() + "/");
    click("cmdGetF");
    ASSERT_TRUE(spinUntil([&] { return !entries().isEmpty(); }));
    clickEntry("sample");

    std::binary_semaphore go(0);
    std::atomic<bool> copying = false;
    page->rate().setCopier([&](const QString &from, const QString &to) {
        if (!copying.exchange(true)) {
            go.acquire();
        }
        return TXRate::timedCopy(from, to);
    });
    click("cmdTXRate");
    ASSERT_TRUE(spinUntil([&] { return copying.load(); }));

    page.reset();
    go.release();
    EXPECT_TRUE(spinUntil([&] {
        return QThreadPool::globalInstance()->activeThreadCount() == 0 && detachedCallsInFlight() == 0 &&
               !QFile::exists(files.share() + "/ScrapTX");
    }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(QFile::exists(files.local() + "/ScrapTX"));
}

}  // namespace
}  // namespace kox::test
