#include "common/gui/TabFrame.h"

#include "common/gui/TabPage.h"

#include <QEvent>
#include <QTabBar>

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

TabFrame::Shape TabFrame::shape() const {
    return {size(), tabBar()->sizeHint(), sizeHint(), minimumSizeHint(), count()};
}

bool TabFrame::event(QEvent *event) {
    // A page laid out again (a label with a new text, a list with a new row)
    // asks the frame to lay itself out too, and the frame then repaints all of
    // itself, every control of the page in front included. When nothing the
    // frame's layout depends on has changed, there is nothing to lay out, and
    // what changed repaints only itself.
    if (event->type() == QEvent::LayoutRequest) {
        const Shape now = shape();
        if (now == m_laidOutFor) {
            return QWidget::event(event);
        }
        m_laidOutFor = now;
    }
    return QTabWidget::event(event);
}

}  // namespace kox
