#include "support/ScriptedDialogs.h"

#include "common/Wakeup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

namespace kox::test {

struct ScriptedDialogs::Open {
    ScriptedDialogs *owner = nullptr;  // null once the dialogs have gone
    std::function<void()> answer;
};

ScriptedDialogs::~ScriptedDialogs() {
    for (const auto &open : m_open) {
        open->owner = nullptr;
    }
}

void ScriptedDialogs::answerOpen() {
    // An answer may open the next dialog: only those open now are answered.
    const auto open = m_open;
    for (const auto &dialog : open) {
        dialog->answer();
    }
}

QCoro::Task<> ScriptedDialogs::stayOpen(QWidget *parent) {
    if (!holdOpen) {
        co_return;
    }
    Wakeup wake;
    const auto open = std::make_shared<Open>();
    open->owner = this;
    open->answer = wake.trigger();
    m_open.append(open);
    // The dialog is a child of its parent, as a real one is: it goes when the
    // parent deletes its children.
    QObject *const window = dialogParentObject(parent);
    const QPointer<QObject> box = window ? new QObject(window) : nullptr;
    if (box) {
        const std::function<void()> answer = open->answer;
        QObject::connect(box, &QObject::destroyed, QCoreApplication::instance(), [answer] {
            QMetaObject::invokeMethod(QCoreApplication::instance(), answer, Qt::QueuedConnection);
        });
    }
    co_await wake.wait();
    if (box) {
        QObject::disconnect(box, nullptr, nullptr, nullptr);
        delete box.data();
    }
    if (open->owner) {
        m_open.removeOne(open);
    }
}

QStringList ScriptedDialogs::texts() const {
    QStringList out;
    for (const Shown &s : shown) {
        out << s.text;
    }
    return out;
}

QCoro::Task<Dialogs::Answer> ScriptedDialogs::message(QWidget *parent, QString text, QString title, Icon,
                                                      Buttons buttons) {
    shown.append({text, title, buttons});
    co_await stayOpen(parent);
    if (!answers.isEmpty()) {
        co_return answers.dequeue();
    }
    co_return buttons == Buttons::Ok || buttons == Buttons::OkCancel ? Answer::Ok : Answer::Cancel;
}

QCoro::Task<QString> ScriptedDialogs::openFileName(QWidget *parent, QString title, QString startPath,
                                                   QString filter) {
    fileDialogFilters << filter;
    fileDialogTitles << title;
    fileDialogStartPaths << startPath;
    co_await stayOpen(parent);
    co_return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QCoro::Task<QString> ScriptedDialogs::saveFileName(QWidget *parent, QString title, QString startPath,
                                                   QString filter, bool confirmReplace) {
    saveConfirmsReplace << confirmReplace;
    fileDialogFilters << filter;
    fileDialogTitles << title;
    fileDialogStartPaths << startPath;
    co_await stayOpen(parent);
    while (!fileNames.isEmpty()) {
        const QString path = fileNames.dequeue();
        if (confirmReplace && QFileInfo::exists(path)) {
            replaceAsked << path;
            if (!replaceAnswers.isEmpty() && !replaceAnswers.dequeue()) {
                continue;
            }
        }
        co_return path;
    }
    co_return QString();
}

QCoro::Task<QString> ScriptedDialogs::folderName(QWidget *parent, QString title, QString startPath) {
    fileDialogTitles << title;
    fileDialogStartPaths << startPath;
    co_await stayOpen(parent);
    co_return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QCoro::Task<bool> ScriptedDialogs::printSetup(QWidget *parent, QPrinter &printer) {
    ++printDialogs;
    co_await stayOpen(parent);
    if (printSetups.isEmpty()) {
        co_return false;
    }
    printSetups.dequeue()(printer);
    co_return true;
}

}  // namespace kox::test
