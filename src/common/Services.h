#pragma once

namespace kox {

class Clock;
class Dialogs;

// The program-wide services every window and long operation is handed.
struct Services {
    Clock &clock;
    Dialogs &dialogs;
};

}  // namespace kox
