#pragma once

#include "common/Dialogs.h"

namespace kox {

// Dialogs shown as real Qt windows. Each dialog is opened without a nested event
// loop; the awaiting coroutine resumes when it is answered or destroyed.
class QtDialogs final : public Dialogs {
public:
    QCoro::Task<Answer> message(QWidget *parent, QString text, QString title, Icon icon,
                                Buttons buttons) override;
    QCoro::Task<QString> openFileName(QWidget *parent, QString title, QString startPath,
                                      QString filter) override;
    QCoro::Task<QString> saveFileName(QWidget *parent, QString title, QString startPath, QString filter,
                                      bool confirmReplace) override;
    QCoro::Task<QString> folderName(QWidget *parent, QString title, QString startPath) override;
    QCoro::Task<bool> printSetup(QWidget *parent, QPrinter &printer) override;
};

}  // namespace kox
