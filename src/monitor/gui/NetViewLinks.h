#pragma once

#include "common/RunToken.h"
#include "desktop/HostCommands.h"

#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace kox {

// What the Monitor window asks of the parts around it: the pass and the run
// loop, the other windows, the tray and the shell. Each link is optional; an
// unset link does nothing, so the window works on its own and each neighbour is
// wired in with one assignment.
struct NetViewLinks {
    // One pass over the host list.
    std::function<QCoro::Task<>()> netRun;
    // The run loop's start: a pass at once, then the timed passes.
    std::function<QCoro::Task<>()> startRunLoop;
    // The pass counters a Run Monitor starts from (failing streak, passes).
    std::function<void()> beginRunMonitor;
    // A reset's part of the run: counters to 0, timer off, a running pass told
    // to stop and its socket closed.
    std::function<void()> resetRun;
    // Start-up: forget a failure flag left from before.
    std::function<void()> clearPassFailed;
    // A pass is under way (Stop then ends it and keeps the list).
    std::function<bool()> passRunning;
    // Monitoring is on: a pass is under way or Run Monitor waits for its next one.
    std::function<bool()> monitoring;
    // Why monitoring was stopped, for the places beyond the window that show
    // the program's state (the tray's tip, the event log); empty when that
    // no longer holds (a reset, a new run).
    std::function<void(const QString &why)> monitoringStopped;

    std::function<void()> showLog;
    std::function<void()> closeLog;
    // Shows the Tools window and refills its host pickers; the Monitor window
    // hides itself afterwards only when this is set.
    std::function<void()> showTools;
    std::function<void()> showSetup;
    std::function<void()> showAbout;
    // Show in Tray turned on (true) or off (false) by the user.
    std::function<void(bool)> trayChanged;
    // The tray icon exists (a window opened afresh from the tray keeps its mark).
    std::function<bool()> trayActive;
    std::function<void()> closeTray;

    // A host context command for the right-clicked row.
    std::function<QCoro::Task<>(HostCommand, QString host, bool rowSelected)> hostCommand;
    // Opens a help document ("Help.txt", "Korvane.htm") of the program; what
    // follows the open (a message that nothing opened it) is dropped once
    // `token`, the window's run, has ended.
    std::function<void(const QString &fileName, RunToken token)> openDocument;
    // Ends the program at once, closing every window.
    std::function<void()> endProgram;
};

}  // namespace kox
