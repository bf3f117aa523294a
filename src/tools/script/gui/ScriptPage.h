#pragma once

#include "tools/ToolContext.h"
#include "tools/gui/ToolPage.h"
#include "tools/script/ScriptPanel.h"

class QComboBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace kox {

class ScriptTerminal;

// The script terminal's tab of the Tools window: the host and port, the
// Connect, Disconnect, Reset, Script Host and Script All buttons, the status
// box, and the terminal display `rtfTerminalScreen` in `Picture1`, which
// takes the typed keys. "Script &All" shows the panel `Frame2` over the left
// part of the tab: the host list `ListView3` with a tick per host and its
// buttons. The terminal's work is ScriptTerminal's; the page shows what it
// reports and hands it the clicks and keys.
class ScriptPage : public ToolPage, public ScriptPanel {
    Q_OBJECT
public:
    explicit ScriptPage(const ToolContext &context, QWidget *parent = nullptr);
    ~ScriptPage() override;

    // ScriptPanel
    QString hostText() const override;
    void setHostText(const QString &text) override;
    QString portText() const override;
    void setButtonEnabled(ScriptButton button, bool enabled) override;
    void setScriptAllCaption(const QString &caption) override;
    void Write2StatusBox(const QString &text) override;
    void clearStatus() override;
    void writeScreen(qsizetype fromLine, const QString &text) override;
    void bell() override;
    void setBusy(bool busy) override;
    void focusTerminal() override;
    int hostRowCount() const override;
    bool hostRowTicked(int row) const override;
    QWidget *dialogParent() override { return this; }

    // "&Chk ALL" (1) and "&UnChk ALL" (0): ticks or unticks every host.
    void CheckAllHosts(int tick);

    ScriptTerminal &terminal() const { return m_terminal; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeFrame2();

    ScriptTerminal &m_terminal;
    QComboBox *CboScript;
    QLineEdit *txtScriptPort;
    QPushButton *cmdSTClear;
    QPushButton *cmdConnect;
    QPushButton *cmdDisconnect;
    QPushButton *cmdScriptHost;
    QPushButton *cmdGetHost;
    QPlainTextEdit *txtMessages;
    QFrame *Picture1;
    QPlainTextEdit *rtfTerminalScreen;
    QFrame *Frame2;
    QTreeWidget *ListView3;
    QPushButton *cmdCHK;
    QPushButton *cmdUnchk;
    QPushButton *cmdScriptAll;
    QPushButton *cmdOK;
};

}  // namespace kox
