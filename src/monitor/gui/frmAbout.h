#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kox {

class Dialogs;

// The About box: product, version, date, maker, support line and legal
// warning, and a button that starts the system-information program. Opened
// without blocking its owner; it deletes itself when closed.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(Dialogs &dialogs, QWidget *owner = nullptr,
                      const QString &version = QStringLiteral(KOX_VERSION));

    // Shows the About box over `owner`, opening it when it is not open yet.
    static frmAbout *showAbout(Dialogs &dialogs, QWidget *owner);

private:
    QLabel *label(const QString &name, const QString &text, const QString &style);

    Dialogs &m_dialogs;
};

}  // namespace kox
