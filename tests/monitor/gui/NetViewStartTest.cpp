#include "support/gui/NetViewFixture.h"

#include "common/gui/Twips.h"
#include "monitor/gui/WindowSizeRule.h"

#include <QFileInfo>
#include <QLabel>
#include <QScreen>

#include <sys/stat.h>

#include <functional>

namespace kox::test {
namespace {

const QString kNoHostFile =
    QStringLiteral("No Host file has been specified. Please select setup and create or select a Host file");

using NetViewStart = NetViewFixture;

TEST_F(NetViewStart, WithoutHostFileWarnsOnceCreatesItAndTheNextStartIsQuiet) {
    start();
    EXPECT_EQ(dialogs.texts(), QStringList{kNoHostFile});
    const QFileInfo created(path(QStringLiteral("Host.dat")));
    ASSERT_TRUE(created.exists());
    EXPECT_EQ(created.size(), 0);
    EXPECT_EQ(view->hostList().size(), 0);
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("Text2"))->text(),
              QStringLiteral("* Korvane-OX Waiting *"));

    dialogs.shown.clear();
    view.reset();
    start();
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(view->hostList().size(), 0);
}

TEST_F(NetViewStart, FillsTheListFromTheHostFileAllTickedAndStartsTheRunLoopOnSchedule2) {
    writeHosts({QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), QStringLiteral("127.0.0.2")});
    writeFile(QStringLiteral("Korvane.ini"), "[Setup]\r\nSchedule=2\r\n");
    int loops = 0;
    view = std::make_unique<NetView>(services, settings);
    view->links().startRunLoop = [&]() -> QCoro::Task<> {
        // The list is complete before the loop's first pass reads it.
        EXPECT_EQ(ticks(), (QList<bool>{true, true, true}));
        ++loops;
        co_return;
    };
    finish(view->Load(dir.path()));
    EXPECT_EQ(hosts(), (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("localhost"),
                                    QStringLiteral("127.0.0.2")}));
    EXPECT_EQ(view->hostList().at(1).Description, QStringLiteral("about localhost"));
    EXPECT_EQ(loops, 1);
    EXPECT_FALSE(view->showInTray());
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(NetViewStart, AWindowOpenedAfreshFromTheTrayKeepsTheMarkOfItsIcon) {
    writeHosts({QStringLiteral("alpha")});
    start();
    view->links().trayActive = [] { return true; };
    view->setShowInTrayChecked(true);
    view->close();  // the close box: the program lives on in the tray
    ASSERT_FALSE(programEnded);
    view->showFromTray();
    fastForwardUntil(
        clock, [] { return false; }, std::chrono::seconds(1));
    EXPECT_EQ(hosts(), QStringList{QStringLiteral("alpha")});
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->showInTray());
}

// Sizes in twips survive the trip through pixels within one pixel's worth.
void expectTwipsNear(QSize actual, QSize expected, double dpiX, double dpiY) {
    EXPECT_NEAR(actual.width(), expected.width(), 1440.0 / dpiX) << "width";
    EXPECT_NEAR(actual.height(), expected.height(), 1440.0 / dpiY) << "height";
}

TEST_F(NetViewStart, AppliesTheStoredSizeAndEveryResizeStoresTheNewOne) {
    writeHosts({QStringLiteral("127.0.0.1")});
    writeFile(QStringLiteral("Korvane.ini"), "[Setup]\r\nNetWidth=9000\r\nNetHeight=6600\r\n");
    start();
    letResizeEnd();
    const double dx = view->logicalDpiX();
    const double dy = view->logicalDpiY();
    expectTwipsNear(view->outerSizeTwips(), QSize(9000, 6600), dx, dy);
    // The start-up's own resize stores what it applied, frame included.
    expectTwipsNear(
        QSize(iniValue(QStringLiteral("NetWidth")).toInt(), iniValue(QStringLiteral("NetHeight")).toInt()),
        QSize(9000, 6600), dx, dy);
    expectTwipsNear(view->listSizeTwips(), QSize(8700, 4400), dx, dy);
    // The columns share the list's inside 30/25/15/30, without overflowing it.
    const int inside = list()->width() - 2 * list()->frameWidth();
    int total = 0;
    const double shares[] = {0.30, 0.25, 0.15, 0.30};
    for (int column = 0; column < 4; ++column) {
        EXPECT_NEAR(list()->columnWidth(column), inside * shares[column], 1.0) << column;
        total += list()->columnWidth(column);
    }
    EXPECT_LE(total, inside);

    view->resize(700, 500);
    letResizeEnd();
    const QSize stored = view->outerSizeTwips();
    EXPECT_EQ(iniValue(QStringLiteral("NetWidth")), QString::number(stored.width()));
    EXPECT_EQ(iniValue(QStringLiteral("NetHeight")), QString::number(stored.height()));
    const QSize outer = view->frameGeometry().size();
    expectTwipsNear(stored, QSize(pixelsToTwips(outer.width(), dx), pixelsToTwips(outer.height(), dy)), dx,
                    dy);
    EXPECT_EQ(view->size(), QSize(700, 500));
    expectTwipsNear(view->listSizeTwips(), stored - QSize(300, 2200), dx, dy);

    // The next start opens at the stored size.
    view.reset();
    start();
    expectTwipsNear(view->outerSizeTwips(), stored, dx, dy);
}

// Which version of a file is on disk: every write of the settings file puts a
// new file in the old one's place.
struct FileVersion {
    ino_t inode = 0;
    qint64 changedNs = 0;
    bool operator==(const FileVersion &) const = default;
};

FileVersion versionOf(const QString &file) {
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) {
        return {};
    }
    return {st.st_ino, qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

TEST_F(NetViewStart, ADragOfManyResizeStepsStoresTheSizeOnceWhenItEnds) {
    writeHosts({QStringLiteral("127.0.0.1")});
    start();
    letResizeEnd();
    const QString ini = path(QStringLiteral("Korvane.ini"));
    FileVersion seen = versionOf(ini);
    ASSERT_NE(seen.inode, ino_t(0));
    int writes = 0;
    const auto countWrite = [&] {
        const FileVersion now = versionOf(ini);
        writes += now == seen ? 0 : 1;
        seen = now;
    };
    for (int step = 0; step < 100; ++step) {
        view->resize(500 + 2 * step, 400 + step);
        QCoreApplication::processEvents();
        // A drag's steps come at the screen's pace.
        clock.advance(std::chrono::milliseconds(16));
        countWrite();
    }
    EXPECT_EQ(writes, 0) << "written while the drag went on";
    EXPECT_EQ(view->size(), QSize(698, 499));
    const QSize last = view->outerSizeTwips();
    letResizeEnd();
    countWrite();
    clock.advance(std::chrono::seconds(10));
    countWrite();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(iniValue(QStringLiteral("NetWidth")), QString::number(last.width()));
    EXPECT_EQ(iniValue(QStringLiteral("NetHeight")), QString::number(last.height()));
}

TEST_F(NetViewStart, TheProgramsEndStoresASizeWhoseResizeHadNotEnded) {
    writeHosts({QStringLiteral("127.0.0.1")});
    struct Case {
        const char *end;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"Exit", [this] { finish(view->Exit()); }},
        {"the close box", [this] { view->close(); }},
        {"the window destroyed as the program ends", [this] { view.reset(); }},
    };
    int width = 600;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.end);
        start();
        letResizeEnd();
        const double dx = view->logicalDpiX();
        const double dy = view->logicalDpiY();
        width += 30;
        view->resize(width, 470);
        QCoreApplication::processEvents();
        const QSize last = view->outerSizeTwips();
        c.run();
        EXPECT_EQ(iniValue(QStringLiteral("NetWidth")), QString::number(last.width()));
        EXPECT_EQ(iniValue(QStringLiteral("NetHeight")), QString::number(last.height()));
        // The next start opens at that size.
        start();
        expectTwipsNear(view->outerSizeTwips(), last, dx, dy);
    }
}

TEST_F(NetViewStart, AStoredSizeLargerThanTheScreenOpensWithinIt) {
    writeHosts({QStringLiteral("127.0.0.1")});
    writeFile(QStringLiteral("Korvane.ini"), "[Setup]\r\nNetWidth=99999\r\nNetHeight=99999\r\n");
    start();
    letResizeEnd();
    const QRect screen = view->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(view->frameGeometry()))
        << view->frameGeometry().width() << "x" << view->frameGeometry().height();
    // What the window got is what is stored.
    EXPECT_EQ(iniValue(QStringLiteral("NetWidth")), QString::number(view->outerSizeTwips().width()));
}

TEST_F(NetViewStart, ATooSmallWindowKeepsItsListButStoresItsSize) {
    writeHosts({QStringLiteral("127.0.0.1")});
    start();
    const QSize listBefore = view->listSizeTwips();
    const QSize listPixels = list()->size();
    const double dx = view->logicalDpiX();
    const double dy = view->logicalDpiY();
    // 4500 x 6000 twips: too narrow; then 7000 x 3900: too low.
    const QSize frame = view->frameGeometry().size() - view->size();
    for (const QSize twips : {QSize(4500, 6000), QSize(7000, 3900)}) {
        view->resize(QSize(twipsToPixels(twips.width(), dx), twipsToPixels(twips.height(), dy)) - frame);
        letResizeEnd();
        EXPECT_EQ(view->listSizeTwips(), listBefore);
        EXPECT_EQ(list()->size(), listPixels);
        expectTwipsNear(QSize(iniValue(QStringLiteral("NetWidth")).toInt(),
                              iniValue(QStringLiteral("NetHeight")).toInt()),
                        twips, dx, dy);
    }
}

}  // namespace
}  // namespace kox::test
