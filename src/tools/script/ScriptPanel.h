#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

namespace kox {

// The buttons of the script terminal's tab whose enabled state the terminal
// sets.
enum class ScriptButton {
    Connect,     // `cmdConnect`
    Disconnect,  // `cmdDisconnect`
    ScriptAll,   // `cmdGetHost`: "Script &All", "Stop &All" while a run is on
};

// The script terminal's tab as the terminal sees it. The page implements it;
// tests implement it with plain fields.
class ScriptPanel {
public:
    virtual ~ScriptPanel() = default;

    // `CboScript`: the host box's text.
    virtual QString hostText() const = 0;
    virtual void setHostText(const QString &text) = 0;
    // `txtScriptPort`.
    virtual QString portText() const = 0;

    virtual void setButtonEnabled(ScriptButton button, bool enabled) = 0;
    // The caption of `cmdGetHost`.
    virtual void setScriptAllCaption(const QString &caption) = 0;

    // `txtMessages`: `Write2StatusBox` adds `text` unchanged at the end and
    // keeps the last line in view.
    virtual void Write2StatusBox(const QString &text) = 0;
    virtual void clearStatus() = 0;

    // `rtfTerminalScreen`: puts `text` (lines joined by LF) in place of
    // everything from the start of the display's line `fromLine` (from 0) on,
    // and keeps the newest text in view.
    virtual void writeScreen(qsizetype fromLine, const QString &text) = 0;
    // The host sent BEL: the display rings the bell.
    virtual void bell() = 0;

    // The busy mouse pointer over the tab.
    virtual void setBusy(bool busy) = 0;
    // Gives the keyboard focus to `Picture1`.
    virtual void focusTerminal() = 0;

    // `ListView3`: its number of rows and whether a row (from 0) is ticked.
    virtual int hostRowCount() const = 0;
    virtual bool hostRowTicked(int row) const = 0;

    // Parent of the tool's message boxes and file choosers; may be null.
    virtual QWidget *dialogParent() = 0;
};

}  // namespace kox
