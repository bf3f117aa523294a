#include "common/gui/QtDialogs.h"

#include "common/Wakeup.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>

namespace kox {

namespace {

// Resumes when the dialog is finished (or destroyed with its parent); returns
// the result code, QDialog::Rejected when it was destroyed. A dialog destroyed
// with its parent resumes the caller from inside that destruction: nothing of
// the dialog is touched then, and the caller's window, half destroyed, must
// not be either (its run has ended by then).
QCoro::Task<int> runDialog(QDialog *dialog) {
    Wakeup wake;
    const auto trigger = wake.trigger();
    struct Outcome {
        int result = QDialog::Rejected;
        bool destroyed = false;
    };
    const auto outcome = std::make_shared<Outcome>();
    QObject::connect(dialog, &QDialog::finished, dialog, [outcome, trigger](int r) {
        outcome->result = r;
        trigger();
    });
    QObject::connect(dialog, &QObject::destroyed, [outcome, trigger] {
        outcome->destroyed = true;
        trigger();
    });
    dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
    co_await wake.wait();
    if (!outcome->destroyed) {
        dialog->deleteLater();
    }
    co_return outcome->result;
}

QString titleOr(const QString &title) {
    return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

}  // namespace

QCoro::Task<Dialogs::Answer> QtDialogs::message(QWidget *parent, QString text, QString title, Icon icon,
                                                Buttons buttons) {
    QMessageBox::Icon qIcon = QMessageBox::NoIcon;
    switch (icon) {
        case Icon::None: break;
        case Icon::Information: qIcon = QMessageBox::Information; break;
        case Icon::Warning: qIcon = QMessageBox::Warning; break;
        case Icon::Critical: qIcon = QMessageBox::Critical; break;
        case Icon::Question: qIcon = QMessageBox::Question; break;
    }
    QMessageBox::StandardButtons qButtons = QMessageBox::Ok;
    switch (buttons) {
        case Buttons::Ok: qButtons = QMessageBox::Ok; break;
        case Buttons::OkCancel: qButtons = QMessageBox::Ok | QMessageBox::Cancel; break;
        case Buttons::YesNo: qButtons = QMessageBox::Yes | QMessageBox::No; break;
        case Buttons::YesNoCancel: qButtons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    auto *box = new QMessageBox(qIcon, titleOr(title), text, qButtons, parent);
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    const int r = co_await runDialog(box);
    switch (r) {
        case QMessageBox::Yes: co_return Answer::Yes;
        case QMessageBox::No: co_return Answer::No;
        case QMessageBox::Ok: co_return Answer::Ok;
        default: co_return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }
}

QCoro::Task<QString> QtDialogs::openFileName(QWidget *parent, QString title, QString startPath,
                                             QString filter) {
    auto *dialog = new QFileDialog(parent, titleOr(title), startPath, filter);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name is taken as it is: the file need not exist yet.
    dialog->setFileMode(QFileDialog::AnyFile);
    QPointer<QFileDialog> guard(dialog);
    const int r = co_await runDialog(dialog);
    if (r != QDialog::Accepted || !guard || guard->selectedFiles().isEmpty()) {
        co_return QString();
    }
    co_return guard->selectedFiles().constFirst();
}

QCoro::Task<QString> QtDialogs::saveFileName(QWidget *parent, QString title, QString startPath,
                                             QString filter, bool confirmReplace) {
    auto *dialog = new QFileDialog(parent, titleOr(title), startPath, filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, !confirmReplace);
    dialog->setFileMode(QFileDialog::AnyFile);
    QPointer<QFileDialog> guard(dialog);
    const int r = co_await runDialog(dialog);
    if (r != QDialog::Accepted || !guard || guard->selectedFiles().isEmpty()) {
        co_return QString();
    }
    co_return guard->selectedFiles().constFirst();
}

QCoro::Task<QString> QtDialogs::folderName(QWidget *parent, QString title, QString startPath) {
    auto *dialog = new QFileDialog(parent, titleOr(title), startPath);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    QPointer<QFileDialog> guard(dialog);
    const int r = co_await runDialog(dialog);
    if (r != QDialog::Accepted || !guard || guard->selectedFiles().isEmpty()) {
        co_return QString();
    }
    co_return guard->selectedFiles().constFirst();
}

QCoro::Task<bool> QtDialogs::printSetup(QWidget *parent, QPrinter &printer) {
    auto *dialog = new QPrintDialog(&printer, parent);
    const int r = co_await runDialog(dialog);
    co_return r == QDialog::Accepted;
}

}  // namespace kox
