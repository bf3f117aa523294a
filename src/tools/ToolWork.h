#pragma once

namespace kox {

// The work behind one page of the Tools window. Every tool keeps the names of
// its own commands; these are the ones the window, the page base and the
// pages use alike, whichever tool it is:
//   run     the tool's main command (Scan, Ping, Trace, Get Current SNMP, the
//           graph's Run, Get TX Rate, Connect), which its page's button of
//           that name starts;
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
