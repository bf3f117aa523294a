#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

class QPrinter;
class QWidget;

namespace kox {

// Every message box, file chooser and print dialog of the program goes through
// this interface. The program's implementation shows Qt dialogs window-modally
// and resumes the caller when the user answers; tests answer from a script, so
// no test ever waits on a dialog.
class Dialogs {
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Dialogs() = default;

    // An empty title stands for the program's name.
    virtual QCoro::Task<Answer> message(QWidget *parent, QString text, QString title = {},
                                        Icon icon = Icon::None, Buttons buttons = Buttons::Ok) = 0;

    // Filters are Qt filter strings ("Dat Files (*.DAT)"). An empty result
    // means the user cancelled. The open chooser takes a typed name of a file
    // that does not exist yet, as well as an existing file.
    virtual QCoro::Task<QString> openFileName(QWidget *parent, QString title, QString startPath,
                                              QString filter) = 0;
    // `confirmReplace` asks before an existing file is chosen; off where the
    // chosen file is appended to or kept as it is.
    virtual QCoro::Task<QString> saveFileName(QWidget *parent, QString title, QString startPath,
                                              QString filter, bool confirmReplace = true) = 0;

    // A folder chooser: an existing folder, or empty when the user cancelled
    // (as it is, at once, where no chooser can be shown).
    virtual QCoro::Task<QString> folderName(QWidget *parent, QString title, QString startPath) {
        (void)parent;
        (void)title;
        (void)startPath;
        co_return QString();
    }

    // Lets the user set up `printer` (printer, orientation, copies); false when cancelled.
    virtual QCoro::Task<bool> printSetup(QWidget *parent, QPrinter &printer) = 0;
};

}  // namespace kox
