#include "common/gui/TabFrame.h"

#include "common/gui/TabPage.h"

namespace kox {

TabFrame::TabFrame(QWidget *parent) : QTabWidget(parent) {}

void TabFrame::addPage(TabPage *page) {
    const int index = addTab(page, page->tab().caption);
    setTabToolTip(index, page->tab().toolTip);
}

TabPage *TabFrame::page(const QString &key) const {
    for (int i = 0; i < count(); ++i) {
        auto *candidate = qobject_cast<TabPage *>(widget(i));
        if (candidate && candidate->tab().key == key) {
            return candidate;
        }
    }
    return nullptr;
}

void TabFrame::showPage(const QString &key) {
    if (TabPage *found = page(key)) {
        setCurrentWidget(found);
    }
}

}  // namespace kox
