#pragma once

#include "common/Dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;

namespace kox::test {

// The window a dialog's parent is, as an object: the parent itself in a window
// test binary, null in a core test binary, where no window can exist. Each
// test main defines it.
QObject *dialogParentObject(QWidget *parent);

// Dialogs answered from a script. Every message shown is recorded; a message
// without a queued answer gets Ok (or Cancel where Ok is not offered), a file
// chooser without a queued path is cancelled, and a print dialog without a
// queued setup is cancelled.
//
// With holdOpen set, every dialog stays open, as a real one does while the
// user thinks, until answerOpen() answers it from the script, or until its
// parent window is destroyed. A dialog whose parent has gone answers from the
// script as well, from the event loop once the window is freed: the strictest
// case for the caller, an answer arriving after its window has gone.
class ScriptedDialogs final : public Dialogs {
public:
    ScriptedDialogs() = default;
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    struct Shown {
        QString text;
        QString title;
        Buttons buttons;
    };

    QQueue<Answer> answers;
    QQueue<QString> fileNames;  // for openFileName, saveFileName and folderName, in order
    // Each entry prepares the printer (for example a PDF output file) and accepts.
    QQueue<std::function<void(QPrinter &)>> printSetups;

    QList<Shown> shown;
    QStringList fileDialogTitles;
    QStringList fileDialogStartPaths;
    QStringList fileDialogFilters;
    QList<bool> saveConfirmsReplace;  // one per save chooser shown
    // A save chooser that confirms a replace asks about every existing file
    // chosen: the next answer says whether to replace it (none queued:
    // replace). Declined, the chooser stays open and takes the next queued
    // name, as the user picks another file (none left: cancelled).
    QQueue<bool> replaceAnswers;
    QStringList replaceAsked;  // the existing files a save chooser asked about
    int printDialogs = 0;

    bool holdOpen = false;
    // Dialogs held open now; each counts until its coroutine has ended.
    int openDialogs() const { return m_open.size(); }
    // Answers every dialog held open, in the order they were opened.
    void answerOpen();

    QStringList texts() const;

    QCoro::Task<Answer> message(QWidget *parent, QString text, QString title, Icon icon,
                                Buttons buttons) override;
    QCoro::Task<QString> openFileName(QWidget *parent, QString title, QString startPath,
                                      QString filter) override;
    QCoro::Task<QString> saveFileName(QWidget *parent, QString title, QString startPath, QString filter,
                                      bool confirmReplace) override;
    QCoro::Task<QString> folderName(QWidget *parent, QString title, QString startPath) override;
    QCoro::Task<bool> printSetup(QWidget *parent, QPrinter &printer) override;

private:
    struct Open;
    // Returns at once unless holdOpen is set; otherwise once the dialog is answered.
    QCoro::Task<> stayOpen(QWidget *parent);

    QList<std::shared_ptr<Open>> m_open;
};

}  // namespace kox::test
