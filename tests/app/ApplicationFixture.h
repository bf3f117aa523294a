#pragma once

#include "app/Application.h"
#include "support/gui/NetViewFixture.h"

#include <QCoreApplication>

#include <memory>

namespace kox::test {

// The whole program, as the application assembles it, in a program directory
// of its own with simulated time and scripted dialogs.
class ApplicationFixture : public MonitorFixture {
protected:
    std::unique_ptr<Application> program;
    NetView *view = nullptr;

    // The program goes first, while the clock it ran on still exists: the
    // waits its end woke resume from the event loop and return, so none is
    // left for a later test's event loop to resume onto this test's clock.
    ~ApplicationFixture() override {
        view = nullptr;
        program.reset();
        for (int round = 0; round < 10; ++round) {
            QCoreApplication::sendPostedEvents();
        }
    }

    NetView &monitor() const override { return *view; }
    MonitorSettings &settings() { return program->settings(); }
    EventLog &eventLog() { return program->eventLog(); }

    // A fresh program through its whole start-up.
    void start() {
        view = nullptr;
        program.reset();
        program = std::make_unique<Application>(services, dir.path());
        view = &program->monitor();
        view->links().endProgram = [this] { programEnded = true; };
        finish(program->start());
    }
};

}  // namespace kox::test
