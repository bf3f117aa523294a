#pragma once

#include "common/Dialogs.h"

#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>

namespace kox::test {

// Dialogs answered from a script. Every message shown is recorded; a message
// without a queued answer gets Ok (or Cancel where Ok is not offered), a file
// chooser without a queued path is cancelled, and a print dialog without a
// queued setup is cancelled.
class ScriptedDialogs final : public Dialogs {
public:
    struct Shown {
        QString text;
        QString title;
        Buttons buttons;
    };

    QQueue<Answer> answers;
    QQueue<QString> fileNames;  // for openFileName and saveFileName, in order
    // Each entry prepares the printer (for example a PDF output file) and accepts.
    QQueue<std::function<void(QPrinter &)>> printSetups;

    QList<Shown> shown;
    QStringList fileDialogTitles;
    QStringList fileDialogStartPaths;
    QStringList fileDialogFilters;
    QList<bool> saveConfirmsReplace;  // one per save chooser shown
    int printDialogs = 0;

    QStringList texts() const;

    QCoro::Task<Answer> message(QWidget *parent, QString text, QString title, Icon icon,
                                Buttons buttons) override;
    QCoro::Task<QString> openFileName(QWidget *parent, QString title, QString startPath,
                                      QString filter) override;
    QCoro::Task<QString> saveFileName(QWidget *parent, QString title, QString startPath, QString filter,
                                      bool confirmReplace) override;
    QCoro::Task<bool> printSetup(QWidget *parent, QPrinter &printer) override;
};

}  // namespace kox::test
