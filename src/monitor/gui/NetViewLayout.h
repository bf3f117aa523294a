#pragma once

#include <QObject>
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
// controls around it follow. The columns are shared out anew whenever the
// list's font or the room inside it changes, so that their content fits.
class NetViewLayout : public QObject {
    Q_OBJECT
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

    // What the columns' content needs at the list's font, in pixels: each
    // column's header, the widest IPv6 address among the hosts (an address
    // is only of use whole; a name may be cut short, and a dotted address
    // fits the host's share; the description then gives up its room first),
    // the widest delay text and the widest date and time.
    QList<int> columnNeeds() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(HostListModel &hosts);
    void place();
    void fitColumns();
    int cellWidth(const QString &text, bool hostCell = false) const;
    int widestAddressCell() const;
    QRect twipsRect(int x, int y, int w, int h) const;

    QMainWindow &m_window;
    HostListModel &m_hosts;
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
