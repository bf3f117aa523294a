#pragma once

#include <QRect>
#include <QSize>

class QLabel;
class QLineEdit;
class QMainWindow;
class QTreeView;

namespace kox {

class HostListModel;

// The controls below the Monitor window's toolbar at their design places in
// twips: the timeout box, the status line, the host list and the next-scan
// line. The list grows and shrinks with the window by its size rule, and the
// controls around it follow.
class NetViewLayout {
public:
    // Makes the controls the window's central area; the list shows `hosts`.
    NetViewLayout(QMainWindow &window, HostListModel &hosts);

    QLineEdit *waittime() const { return m_waittime; }
    QLabel *status() const { return m_text2; }
    QTreeView *list() const { return m_list; }
    QLabel *nextScan() const { return m_label35; }

    QSize listTwips() const { return m_listTwips; }
    // Sizes the list for the window's new outer size in twips; a window too
    // small for the rule keeps the list as it is.
    void fitToWindow(QSize outerTwips);

private:
    void build(HostListModel &hosts);
    void place();
    QRect twipsRect(int x, int y, int w, int h) const;

    QMainWindow &m_window;
    QSize m_listTwips;
    QLabel *m_label33 = nullptr;
    QLineEdit *m_waittime = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_label34 = nullptr;
    QLabel *m_text2 = nullptr;
    QTreeView *m_list = nullptr;
    QLabel *m_label35 = nullptr;
};

}  // namespace kox
