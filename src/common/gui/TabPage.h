#pragma once

#include <QString>
#include <QWidget>

namespace kox {

// One page of a tabbed window. The page builds its own controls, keeps them
// private and handles their commands; the window only adds its pages to a
// TabFrame and asks them to reset or stop.
class TabPage : public QWidget {
    Q_OBJECT
public:
    // What the tab shows: its caption, the key the window finds the page by,
    // and the tooltip shown over the tab.
    struct Tab {
        QString caption;
        QString key;
        QString toolTip;
    };

    explicit TabPage(Tab tab, QWidget *parent = nullptr);

    const Tab &tab() const { return m_tab; }

    // Puts the page back as it is after opening: ends its work and clears its results.
    virtual void reset() {}
    // Asks the page's work to stop at its next check point; results stay.
    virtual void stop() {}
    // The page's work is under way.
    virtual bool running() const { return false; }

private:
    Tab m_tab;
};

}  // namespace kox
