#include "ApplicationFixture.h"

#include "monitor/gui/frmAbout.h"

#include <QDesktopServices>
#include <QUrl>

namespace kox::test {
namespace {

// Stands in for the desktop's default application.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

class HelpMenu : public ApplicationFixture {
protected:
    void SetUp() override {
        writeFile(QStringLiteral("Host.dat"), {});
        writeFile(QStringLiteral("Help.txt"), "site notes\r\n");
        writeFile(QStringLiteral("Korvane.htm"), "<p>site guide</p>\r\n");
        start();
    }
};

TEST_F(HelpMenu, NotesAndUsersGuideOpenTheirDocumentsFromTheProgramDirectory) {
    OpenedUrls desktop;
    triggerAction(QStringLiteral("Notes"));
    triggerAction(QStringLiteral("Instructions"));
    EXPECT_EQ(desktop.urls, (QList<QUrl>{QUrl::fromLocalFile(path(QStringLiteral("Help.txt"))),
                                         QUrl::fromLocalFile(path(QStringLiteral("Korvane.htm")))}));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(HelpMenu, AboutOpensTheAboutBoxBesideTheWindow) {
    triggerAction(QStringLiteral("About"));
    const frmAbout *about = view->findChild<frmAbout *>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_FALSE(about->isModal());
}

}  // namespace
}  // namespace kox::test

#include "HelpMenuTest.moc"
