#include "monitor/gui/WindowSizeRule.h"

#include <algorithm>

namespace kox {

std::optional<QSize> WindowSizeRule::listSize(QSize windowTwips) {
    if (windowTwips.width() <= 5000 || windowTwips.height() <= 4000) {
        return std::nullopt;
    }
    return QSize(windowTwips.width() - 300, windowTwips.height() - 2200);
}

QList<int> WindowSizeRule::columnWidths(int listWidth, const QList<int> &needs) {
    QList<int> widths{listWidth * 30 / 100, listWidth * 25 / 100, listWidth * 15 / 100, listWidth * 30 / 100};
    const auto need = [&](int column) { return column < needs.size() ? std::max(needs.at(column), 0) : 0; };
    qint64 missing = 0;
    qint64 spare = 0;
    for (int column = 0; column < widths.size(); ++column) {
        missing += std::max(need(column) - widths.at(column), 0);
        spare += std::max(widths.at(column) - need(column), 0);
    }
    if (missing == 0) {
        return widths;
    }
    // Shared out over the room to spare.
    const qint64 taken = std::min(missing, spare);
    qint64 given = 0;
    int lastGiver = -1;
    for (int column = 0; column < widths.size(); ++column) {
        const int room = widths.at(column) - need(column);
        if (room > 0) {
            const auto share = static_cast<int>(taken * room / spare);
            widths[column] -= share;
            given += share;
            lastGiver = column;
        } else {
            widths[column] = need(column);
        }
    }
    // Rounding leaves a few units over; the last giver gives them too, never
    // below its own need.
    if (lastGiver >= 0) {
        const qint64 rest = taken - given;
        widths[lastGiver] = std::max(widths.at(lastGiver) - static_cast<int>(rest), need(lastGiver));
    }
    // Still too wide: the host and its description give up what is missing,
    // in proportion to their widths. Their texts are cut short with an
    // ellipsis; a delay or a time is only of use whole.
    const qint64 over = taken < missing ? missing - taken : 0;
    const qint64 names = qint64(widths.at(0)) + widths.at(1);
    if (over > 0 && names > 0) {
        const auto hostGives = static_cast<int>(std::min(names, over) * widths.at(0) / names);
        const auto descriptionGives = static_cast<int>(std::min(names, over)) - hostGives;
        widths[0] -= hostGives;
        widths[1] -= descriptionGives;
    }
    return widths;
}

}  // namespace kox
