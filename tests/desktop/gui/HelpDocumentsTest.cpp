#include "common/AppPaths.h"
#include "common/RunSource.h"
#include "common/SystemClock.h"
#include "desktop/HostCommands.h"
#include "desktop/gui/HelpDocuments.h"
#include "support/EventLoop.h"
#include "support/ScriptedDialogs.h"

#include <QDesktopServices>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace kox {
namespace {

// Stands in for the desktop's default application.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

void writeFile(const QString &path, const QByteArray &content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Runs the help item's open the way the Monitor window does; returns the path
// and the messages shown.
std::pair<QString, QStringList> openHelp(const QString &appPath, const QString &fileName) {
    SystemClock clock;
    test::ScriptedDialogs dialogs;
    const RunSource window;
    std::optional<QString> path;
    auto task = [](std::optional<QString> *out, QCoro::Task<QString> t) -> QCoro::Task<> {
        *out = co_await std::move(t);
    }(&path, openHelpDocument(clock, dialogs, nullptr, window.token(), appPath, fileName));
    EXPECT_TRUE(test::spinUntil([&] { return path.has_value(); }));
    return {path.value_or(QString()), dialogs.texts()};
}

TEST(HelpDocuments, TheProgramDirectoryCopyOpensAndAMissingDocumentShowsNothing) {
    QTemporaryDir appPath;
    ASSERT_TRUE(appPath.isValid());
    writeFile(appPath.filePath(kNotesDocument), "site notes\n");
    UrlRecorder desktop;

    const auto opened = openHelp(appPath.path(), kNotesDocument);
    EXPECT_EQ(opened.first, appPath.filePath(kNotesDocument));
    EXPECT_EQ(opened.second, QStringList());
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(appPath.filePath(kNotesDocument))});

    desktop.opened.clear();
    EXPECT_EQ(openHelp(appPath.path(), QStringLiteral("NoSuchGuide.htm")),
              std::make_pair(QString(), QStringList()));
    RunShellExecute(appPath.filePath(QStringLiteral("gone.txt")));
    RunShellExecute(QString());
    EXPECT_TRUE(desktop.opened.isEmpty());
}

// With nothing to open it (here: no desktop and no handler), the document is
// named in a message rather than nothing happening.
TEST(HelpDocuments, ADocumentNothingOpensIsNamedInAMessage) {
    QTemporaryDir appPath;
    ASSERT_TRUE(appPath.isValid());
    writeFile(appPath.filePath(kUsersGuideDocument), "<p>guide</p>\n");
    const auto opened = openHelp(appPath.path(), kUsersGuideDocument);
    EXPECT_EQ(opened.first, appPath.filePath(kUsersGuideDocument));
    EXPECT_EQ(opened.second,
              QStringList{" No application found to open " + appPath.filePath(kUsersGuideDocument) + " "});
}

TEST(HelpDocuments, TheBuildShipsAllThreeBesideTheProgramAndTheGuidesLinksResolve) {
    QTemporaryDir emptyAppPath;
    for (const QString &name : {kNotesDocument, kUsersGuideDocument, kPortsDocument}) {
        const QString path = findDocument(emptyAppPath.path(), QStringLiteral(KOX_BINARY_DIR), name);
        EXPECT_EQ(path, QStringLiteral(KOX_BINARY_DIR "/docs/") + name);
        EXPECT_GT(QFileInfo(path).size(), 1000) << name.toStdString();
    }

    QFile guide(QStringLiteral(KOX_BINARY_DIR "/docs/") + kUsersGuideDocument);
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(guide.readAll());
    QSet<QString> ids;
    for (const auto &m : QRegularExpression(QStringLiteral(R"(id="([^"]+)\")")).globalMatch(html)) {
        ids << m.captured(1);
    }
    for (const auto &m : QRegularExpression(QStringLiteral(R"(href="#([^"]+)\")")).globalMatch(html)) {
        EXPECT_TRUE(ids.contains(m.captured(1))) << m.captured(1).toStdString();
    }
    for (const auto &m : QRegularExpression(QStringLiteral(R"(src="([^"]+)\")")).globalMatch(html)) {
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral(KOX_BINARY_DIR "/docs/") + m.captured(1)))
            << m.captured(1).toStdString();
    }
}

}  // namespace
}  // namespace kox

#include "HelpDocumentsTest.moc"
