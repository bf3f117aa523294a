#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

namespace kox {

class Dialogs;

// The desktop's system-information program: the first of the usual ones found
// on the PATH. Empty when there is none.
QString findSystemInfoProgram(
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

// Starts the system-information program, or says that none is available
// (also when the program cannot be started).
QCoro::Task<> StartSysInfo(Dialogs &dialogs, QWidget *parent,
                           QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

}  // namespace kox
