#pragma once

#include <QList>
#include <QtGlobal>

namespace kox {

// How the graphs space the labels under their points.

// How many labels fit side by side along an axis `axisWidth` wide, each
// `labelWidth` wide with `gap` beside it: at least one.
int labelsThatFit(qreal axisWidth, int labelWidth, int gap);

// The points (counted from 0) of `points` that carry a label when at most
// `maxLabels` can: the first and every ceil(points / maxLabels)-th after it,
// so that the labels stand evenly apart. None without points or room.
QList<int> labelledPoints(int points, int maxLabels);

}  // namespace kox
