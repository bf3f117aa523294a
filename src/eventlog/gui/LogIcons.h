#pragma once

#include <QIcon>

namespace kox {

// The event log's four small pictures, drawn in code: 1 failure or other,
// 2 success, 3 pager alert sent, 4 e-mail alert sent. Other indexes give the
// failure picture.
class LogIcons {
public:
    static QIcon icon(int index);
};

}  // namespace kox
