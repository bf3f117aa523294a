#include "monitor/gui/AppIcon.h"

#include "monitor/gui/MonitorIcons.h"

#include <QApplication>

namespace kox {

QIcon applicationIcon() {
    const QIcon set = QApplication::windowIcon();
    return set.isNull() ? MonitorIcons::window() : set;
}

}  // namespace kox
