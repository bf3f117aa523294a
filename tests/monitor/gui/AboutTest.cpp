#include "desktop/SystemInfo.h"
#include "monitor/AboutTexts.h"
#include "monitor/gui/frmAbout.h"
#include "support/EventLoop.h"
#include "support/ScriptedDialogs.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kox {
namespace {

TEST(AboutTexts, VersionShowsMajorMinorAndRevision) {
    const QList<std::pair<QString, QString>> cases = {
        {"2.3.0.2", "2.3.2"}, {"0.1.0", "0.1.0"}, {"10.20.30.40", "10.20.40"},
        {"1.4", "1.4.0"},     {"", "0.0.0"},
    };
    for (const auto &[version, shown] : cases) {
        EXPECT_EQ(AboutTexts::versionText(version), shown) << version.toStdString();
    }
}

QString text(const QWidget &box, const char *name) {
    const auto *label = box.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

TEST(FrmAbout, ShowsItsCaptionsAndTheBuildVersion) {
    test::ScriptedDialogs dialogs;
    frmAbout box(dialogs, nullptr, QStringLiteral("2.3.0.2"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Korvane"));
    EXPECT_FALSE(box.isModal());
    const QList<std::pair<const char *, QString>> labels = {
        {"Label1", "Korvane-OX "},
        {"Label3", "Network Managment Tool"},
        {"Label4", "Version:"},
        {"lblVersion", "2.3.2"},
        {"Label8", "Date:"},
        {"Label9", "May 2008"},
        {"Label7", "By:"},
        {"Label2", AboutTexts::kMaker},
        {"Label6", AboutTexts::kSupport},
        {"lblDisclaimer", AboutTexts::kDisclaimer},
    };
    for (const auto &[name, expected] : labels) {
        EXPECT_EQ(text(box, name), expected) << name;
    }
    EXPECT_EQ(AboutTexts::kSupport.count(QLatin1Char('\n')), 1);
    const QFont title = box.findChild<QLabel *>(QStringLiteral("Label1"))->font();
    EXPECT_EQ(title.family(), QStringLiteral("Comic Sans MS"));
    EXPECT_TRUE(title.italic());
    EXPECT_DOUBLE_EQ(title.pointSizeF(), 19.5);
    EXPECT_EQ(box.findChild<QPushButton *>(QStringLiteral("cmdSysInfo"))->text(),
              QStringLiteral("&System Info..."));

    frmAbout current(dialogs);
    EXPECT_EQ(text(current, "lblVersion"), AboutTexts::versionText(QStringLiteral(KOX_VERSION)));
}

TEST(FrmAbout, EnterAndEscapeCloseTheBox) {
    test::ScriptedDialogs dialogs;
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QPointer<frmAbout> box = frmAbout::showAbout(dialogs, nullptr);
        // Enter closes even with the focus on the other button.
        box->findChild<QPushButton *>(QStringLiteral("cmdSysInfo"))->setFocus();
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box.data(), key);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(box.isNull()) << key;
        delete box.data();
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

class SystemInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_dir.path()));
    }
    void TearDown() override { qputenv("PATH", m_savedPath); }

    void program(const QString &name, const QByteArray &script) {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QStringList pressSysInfo() {
        test::ScriptedDialogs dialogs;
        frmAbout box(dialogs);
        box.findChild<QPushButton *>(QStringLiteral("cmdSysInfo"))->click();
        test::spinUntil([] { return false; }, std::chrono::milliseconds(20));
        return dialogs.texts();
    }

    QTemporaryDir m_dir;
    QByteArray m_savedPath;
};

TEST_F(SystemInfoTest, StartsTheFirstProgramFoundOrSaysNoneIsAvailable) {
    const QStringList unavailable{QStringLiteral("System Information Is Unavailable At This Time")};
    EXPECT_EQ(pressSysInfo(), unavailable);

    // One that cannot run gives the same message.
    program(QStringLiteral("gnome-system-monitor"), "#!/nonexistent/interpreter\n");
    EXPECT_EQ(pressSysInfo(), unavailable);

    const QString marker = m_dir.filePath(QStringLiteral("started"));
    program(QStringLiteral("kinfocenter"), "#!/bin/sh\necho \"$0\" > \"${0%/*}/started\"\n");
    EXPECT_EQ(findSystemInfoProgram(), m_dir.filePath(QStringLiteral("kinfocenter")));
    EXPECT_EQ(pressSysInfo(), QStringList());
    EXPECT_TRUE(test::spinUntil([&] { return QFile::exists(marker); }));
}

TEST(FrmAbout, AboutAgainBringsTheOpenBoxForward) {
    test::ScriptedDialogs dialogs;
    QWidget owner;
    QPointer<frmAbout> first = frmAbout::showAbout(dialogs, &owner);
    EXPECT_EQ(frmAbout::showAbout(dialogs, &owner), first.data());
    EXPECT_EQ(owner.findChildren<frmAbout *>().size(), 1);

    // A box just closed is not shown again, even before it is deleted.
    first->reject();  // Exit
    frmAbout *second = frmAbout::showAbout(dialogs, &owner);
    EXPECT_NE(second, first.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second->isVisible());
}

}  // namespace
}  // namespace kox
