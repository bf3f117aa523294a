#pragma once

namespace kox {

// The work behind one page of the Tools window. Every tool keeps the names of
// its own commands; these are the ones the window and the page base use
// alike, whichever tool it is:
//   run     the tool's main command, the one its first button starts;
//   stop    asks the work under way to end at its next check point, results stay;
//   reset   the tool's part of "&Monitor": the work ends and the tab is put back;
//   running some work of the tool is still under way.
// Each tool is built the same way, `Tool(ToolPanel &panel, ToolContext context)`,
// and owned by its page.
class ToolWork {
public:
    virtual ~ToolWork() = default;

    virtual void run() = 0;
    virtual void stop() = 0;
    virtual void reset() = 0;
    virtual bool running() const = 0;
};

}  // namespace kox
