#pragma once

#include <QString>

namespace kox {

// A notice for the person at the desktop, outside the program's windows.
class Notifier {
public:
    virtual ~Notifier() = default;

    // Shows `text` under `title`. Returns at once; a notice that cannot be
    // shown is dropped without a word.
    virtual void notify(const QString &title, const QString &text) = 0;
};

}  // namespace kox
