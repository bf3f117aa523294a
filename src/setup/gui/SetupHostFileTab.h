#pragma once

#include "common/RunSource.h"
#include "common/Services.h"
#include "common/gui/TabPage.h"
#include "setup/HostListEditor.h"

#include <functional>

#include <qcoro/qcorotask.h>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kox {

struct MonitorSettings;

// The "Host File" tab of the Setup dialog: the host list, the current host file
// and the Add Host panel. Its commands change the current host file at once.
class SetupHostFileTab : public TabPage {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("HostFile");

    // What the tab's commands ask of the rest of the dialog.
    struct Links {
        // The dialog's Refresh: the list and every setting reloaded from their files.
        std::function<void()> refresh;
        // The dialog re-initialised as on opening, then this tab brought to the front.
        std::function<void()> reinitialise;
        // A host was added: the dialog's e-mail alert and run-on-start boxes are cleared.
        std::function<void()> hostAdded;
    };

    SetupHostFileTab(MonitorSettings &settings, Services services, QWidget *parent = nullptr);

    Links &links() { return m_links; }

    void showListing(const HostListing &listing);
    // The current host file's path, shortened when long.
    void showCurrentFile();
    // The dialog has closed: a command waiting on its chooser or message does
    // nothing more (destroying the tab ends them as well).
    void endRuns() { m_runs.end(); }

private:
    QFrame *buildAddPanel();
    void wireCommands();
    // The selected item's position and text; -1 and empty without a selection.
    int selectedRow() const;
    QString selectedText() const;
    void selectRow(int row);

    void openAddPanel();
    void closeAddPanel();
    void clearAddPanel();

    QCoro::Task<> addHost();
    QCoro::Task<> deleteHost();
    QCoro::Task<> moveUp();
    QCoro::Task<> moveDown();
    // Refresh and select the moved host at `movedTo`, or the message of a move
    // that could not be written.
    QCoro::Task<> finishMove(HostListEditor::MoveOutcome outcome, int movedTo);
    QCoro::Task<> selectHostFile();
    QCoro::Task<> createHostFile();
    QCoro::Task<> saveHostFileAs();
    QCoro::Task<> editHostFile();
    void run(const std::function<void()> &link);

    MonitorSettings &m_settings;
    Services m_services;
    Links m_links;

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

    RunSource m_runs;
};

}  // namespace kox
