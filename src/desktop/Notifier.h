#pragma once

#include <QString>

#include <functional>
#include <utility>

namespace kox {

// A notice for the person at the desktop, outside the program's windows.
class Notifier {
public:
    // Told of a notice that could be shown nowhere, with its title and text.
    using NotShown = std::function<void(const QString &title, const QString &text)>;

    virtual ~Notifier() = default;

    // Shows `text` under `title`. Returns at once; a notice that cannot be
    // shown is passed to the NotShown handler, once that is known.
    virtual void notify(const QString &title, const QString &text) = 0;

    // The one handler of notices not shown; an empty one takes it away.
    void setNotShown(NotShown handler) { m_notShown = std::move(handler); }

protected:
    void reportNotShown(const QString &title, const QString &text) const {
        if (m_notShown) {
            m_notShown(title, text);
        }
    }

private:
    NotShown m_notShown;
};

}  // namespace kox
