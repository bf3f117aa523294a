#pragma once

#include <QString>

namespace kox::test {

// The session bus a test of the desktop's secret store runs on. The program
// reaches the store through the process's one session bus, fixed at its first
// use, so each such test runs again in a child process of the test binary,
// with a home, data, config and runtime directory of its own:
//  - WithKeyring: a private bus (dbus-run-session) with Debian's gnome-keyring
//    started on it and its login keyring unlocked;
//  - WithoutSecretStore: a private bus that neither runs nor can start a store;
//  - NoBus: no session bus at all.
enum class SessionBus { WithKeyring, WithoutSecretStore, NoBus };

// In the child: true, and the test goes on with its body. In the test's own
// process: runs the current test in a child on `bus`, turns the child's
// failures into failures of this test, and returns false.
//
//     if (!test::onPrivateSessionBus(test::SessionBus::WithKeyring)) {
//         return;
//     }
bool onPrivateSessionBus(SessionBus bus);

// In the child: the home directory the child was given (it holds the keyring
// files and every settings folder of the desktop).
QString privateHome();

}  // namespace kox::test
