#include "eventlog/AxisLabelSpacing.h"

#include <algorithm>

namespace kox {

int labelsThatFit(qreal axisWidth, int labelWidth, int gap) {
    return std::max(1, static_cast<int>(axisWidth) / std::max(1, labelWidth + gap));
}

QList<int> labelledPoints(int points, int maxLabels) {
    QList<int> labelled;
    if (points <= 0 || maxLabels < 1) {
        return labelled;
    }
    const int every = (points + maxLabels - 1) / maxLabels;
    for (int i = 0; i < points; i += every) {
        labelled << i;
    }
    return labelled;
}

}  // namespace kox
