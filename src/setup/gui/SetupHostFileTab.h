#pragma once

#include "setup/HostListEditor.h"

#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kox {

// The "Host File" tab of the Setup dialog: the host list, the current host file
// and the Add Host panel. The dialog wires the buttons to the host-list commands.
class SetupHostFileTab : public QWidget {
    Q_OBJECT
public:
    explicit SetupHostFileTab(QWidget *parent = nullptr);

    void showListing(const HostListing &listing);
    // The selected item's position and text; -1 and empty without a selection.
    int selectedRow() const;
    QString selectedText() const;
    void selectRow(int row);

    void openAddPanel();
    void closeAddPanel();
    void clearAddPanel();

    QListWidget *LstHost;
    QLabel *Label20;  // the count
    QLabel *Label3;   // the current host file
    QPushButton *CmdAdd;
    QPushButton *CmdDel;
    QPushButton *cmUP;
    QPushButton *cmdDown;
    QPushButton *cmdOpenHost;
    QPushButton *cmdOpenNew;
    QPushButton *cmdSaveHost;
    QPushButton *HostEdit;

    QFrame *Picture1;  // the Add Host panel
    QLineEdit *txtHost;
    QLineEdit *txtDescription;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

private:
    QFrame *buildAddPanel();
};

}  // namespace kox
