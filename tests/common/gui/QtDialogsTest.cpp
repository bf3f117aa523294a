#include "common/gui/QtDialogs.h"

#include "support/EventLoop.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace kox {
namespace {

// The open chooser as the user meets it: a name typed for a file that is not
// there yet is taken, as an existing file is.
TEST(QtDialogsTest, OpenChooserTakesATypedNameOfAFileNotThereYet) {
    QTemporaryDir dir;
    QWidget owner;
    owner.show();
    QtDialogs dialogs;
    // A chooser that refuses the name says so in a box of its own; closing the
    // box lets a failing run end.
    QTimer closeRefusals;
    QObject::connect(&closeRefusals, &QTimer::timeout, [] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible()) {
                box->done(QMessageBox::Ok);
            }
        }
    });
    closeRefusals.start(20);

    const QString title = QStringLiteral("Select Host File");
    const QString filter = QStringLiteral("Dat Files (*.DAT)");
    const QString start = dir.path();
    QString chosen;
    bool answered = false;
    const auto choose = [&]() -> QCoro::Task<> {
        chosen = co_await dialogs.openFileName(&owner, title, start, filter);
        answered = true;
    };
    QCoro::Task<> choosing = choose();
    auto *chooser = owner.findChild<QFileDialog *>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->nameFilters(), QStringList{filter});
    auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("new.dat"));
    QTest::keyClick(name, Qt::Key_Return);

    if (!test::spinUntil([&] { return answered; }, std::chrono::seconds(5))) {
        chooser->reject();
        test::spinUntil([&] { return answered; }, std::chrono::seconds(5));
        FAIL() << "the chooser refused the typed name";
    }
    EXPECT_EQ(chosen, dir.filePath(QStringLiteral("new.dat")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new.dat"))));
}

// The folder chooser offers folders only, and gives the one chosen.
TEST(QtDialogsTest, FolderChooserGivesTheFolderChosen) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("mibs")));
    QWidget owner;
    owner.show();
    QtDialogs dialogs;
    QString chosen;
    bool answered = false;
    const QString title = QStringLiteral("Select the MIB Folder");
    const QString start = dir.path();
    const auto choose = [&]() -> QCoro::Task<> {
        chosen = co_await dialogs.folderName(&owner, title, start);
        answered = true;
    };
    QCoro::Task<> choosing = choose();
    auto *chooser = owner.findChild<QFileDialog *>();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(chooser->windowTitle(), title);
    chooser->selectFile(dir.filePath(QStringLiteral("mibs")));
    QMetaObject::invokeMethod(chooser, "accept");
    ASSERT_TRUE(test::spinUntil([&] { return answered; }, std::chrono::seconds(5)));
    EXPECT_EQ(chosen, dir.filePath(QStringLiteral("mibs")));
}

// A window destroyed while its dialog is open takes the dialog with it; the
// caller waiting on the dialog resumes then, as if it had been cancelled.
TEST(QtDialogsTest, ADialogGoesWithItsWindowAndItsCallerResumesCancelled) {
    QtDialogs dialogs;
    for (const bool chooser : {false, true}) {
        SCOPED_TRACE(chooser ? "file chooser" : "message");
        auto *owner = new QWidget;
        owner->show();
        std::optional<QString> result;
        const auto ask = [&]() -> QCoro::Task<> {
            if (chooser) {
                result = co_await dialogs.openFileName(owner, QStringLiteral("Select Host File"), {}, {});
            } else {
                const Dialogs::Answer answer = co_await dialogs.message(
                    owner, QStringLiteral("Replace?"), {}, Dialogs::Icon::Question, Dialogs::Buttons::YesNo);
                result = answer == Dialogs::Answer::Cancel ? QStringLiteral("cancelled")
                                                           : QStringLiteral("answered");
            }
        };
        QCoro::Task<> asking = ask();
        ASSERT_TRUE(test::spinUntil([&] {
            auto *dialog = owner->findChild<QDialog *>();
            return dialog && dialog->isVisible();
        }));
        EXPECT_FALSE(result);
        delete owner;
        ASSERT_TRUE(test::spinUntil([&] { return result.has_value(); }, std::chrono::seconds(2)));
        EXPECT_EQ(*result, chooser ? QString() : QStringLiteral("cancelled"));
    }
}

}  // namespace
}  // namespace kox
