#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;

namespace kox {

// A font-size submenu: "&Small", "&Medium" and "&Large" (or other items), one
// ticked at a time. Choosing an item ticks it and reports its size; the window
// applies the size to its lists.
class FontSizeMenu : public QObject {
    Q_OBJECT
public:
    struct Item {
        QString caption;
        int points = 0;
        QString name;  // the action's object name; none when empty
    };

    // Adds the items to `menu`, the one of `checkedPoints` ticked.
    FontSizeMenu(QMenu *menu, const QList<Item> &items, int checkedPoints);

    // Small, Medium and Large at the three sizes given.
    static QList<Item> smallMediumLarge(int small, int medium, int large);

    // Ticks the item of `points` and unticks the others; a size without an item
    // leaves the ticks as they are.
    void check(int points);

    QAction *action(int index) const { return m_actions.value(index); }
    const QList<QAction *> &actions() const { return m_actions; }
    int points(int index) const { return m_items.value(index).points; }

Q_SIGNALS:
    // The user chose the item of `points`.
    void sizeChosen(int points);

private:
    QList<Item> m_items;
    QList<QAction *> m_actions;
};

}  // namespace kox
