#include "support/ScriptedDialogs.h"

namespace kox::test {

QStringList ScriptedDialogs::texts() const {
    QStringList out;
    for (const Shown &s : shown) {
        out << s.text;
    }
    return out;
}

QCoro::Task<Dialogs::Answer> ScriptedDialogs::message(QWidget *, QString text, QString title, Icon,
                                                      Buttons buttons) {
    shown.append({text, title, buttons});
    if (!answers.isEmpty()) {
        co_return answers.dequeue();
    }
    co_return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Cancel;
}

QCoro::Task<QString> ScriptedDialogs::openFileName(QWidget *, QString title, QString startPath,
                                                   QString filter) {
    fileDialogFilters << filter;
    fileDialogTitles << title;
    fileDialogStartPaths << startPath;
    co_return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QCoro::Task<QString> ScriptedDialogs::saveFileName(QWidget *, QString title, QString startPath,
                                                   QString filter, bool confirmReplace) {
    saveConfirmsReplace << confirmReplace;
    fileDialogFilters << filter;
    fileDialogTitles << title;
    fileDialogStartPaths << startPath;
    co_return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QCoro::Task<bool> ScriptedDialogs::printSetup(QWidget *, QPrinter &printer) {
    ++printDialogs;
    if (printSetups.isEmpty()) {
        co_return false;
    }
    printSetups.dequeue()(printer);
    co_return true;
}

}  // namespace kox::test
