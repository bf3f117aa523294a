#include "common/gui/FontSizeMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace kox {

FontSizeMenu::FontSizeMenu(QMenu *menu, const QList<Item> &items, int checkedPoints)
    : QObject(menu), m_items(items) {
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    for (const Item &item : items) {
        QAction *action = menu->addAction(item.caption);
        if (!item.name.isEmpty()) {
            action->setObjectName(item.name);
        }
        action->setCheckable(true);
        action->setChecked(item.points == checkedPoints);
        group->addAction(action);
        const int points = item.points;
        connect(action, &QAction::triggered, this, [this, points] { Q_EMIT sizeChosen(points); });
        m_actions.append(action);
    }
}

QList<FontSizeMenu::Item> FontSizeMenu::smallMediumLarge(int small, int medium, int large) {
    return {{QStringLiteral("&Small"), small, {}},
            {QStringLiteral("&Medium"), medium, {}},
            {QStringLiteral("&Large"), large, {}}};
}

void FontSizeMenu::check(int points) {
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].points == points) {
            m_actions[i]->setChecked(true);
        }
    }
}

}  // namespace kox
