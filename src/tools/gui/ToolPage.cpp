#include "tools/gui/ToolPage.h"

#include "common/gui/ControlBuilders.h"
#include "common/gui/Twips.h"
#include "desktop/gui/HelpDocuments.h"
#include "store/HostFile.h"
#include "store/MonitorSettings.h"
#include "tools/ToolContext.h"
#include "tools/ToolWork.h"
#include "tools/gui/AddressColumns.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

#include <utility>

namespace kox {

ToolPage::ToolPage(Tab tab, QWidget *parent) : TabPage(std::move(tab), parent) {}

ToolPage::~ToolPage() = default;

void ToolPage::reset() {
    if (m_work) {
        m_work->reset();
    }
}

void ToolPage::stop() {
    if (m_work) {
        m_work->stop();
    }
}

bool ToolPage::running() const {
    return m_work && m_work->running();
}

void ToolPage::addHostPicker(QComboBox *picker) {
    m_hostPickers << picker;
    fitWidestAddressWhereRoom(picker);
}

void ToolPage::addHostChecklist(QTreeWidget *list) {
    m_hostChecklists << list;
}

void ToolPage::addResultList(QWidget *list, std::function<void()> fontChanged) {
    m_resultLists << ResultList{list, std::move(fontChanged)};
    if (auto *rows = qobject_cast<QTreeView *>(list)) {
        keepAddressColumnsWhole(*rows);
    }
}

void ToolPage::followFrame(QWidget *control, QSize lessTwips) {
    m_followers.append({control, lessTwips});
}

int ToolPage::widthBeside(int lessTwips, const QBoxLayout &row) const {
    int gaps = row.spacing();
    for (const QLayout *layout = &row; layout; layout = qobject_cast<const QLayout *>(layout->parent())) {
        const QMargins margins = layout->contentsMargins();
        gaps += margins.left() + margins.right();
    }
    return twipsToPixels(lessTwips, *this) - gaps;
}

QSize ToolPage::leastWholeSize() {
    if (!layout()) {
        return minimumSizeHint();
    }
    ensurePolished();
    QList<QPair<QComboBox *, int>> least;
    for (QComboBox *picker : std::as_const(m_hostPickers)) {
        if (picker) {
            least.append({picker, picker->minimumWidth()});
            picker->setMinimumWidth(std::max(picker->minimumWidth(), widestAddressWidth(*picker)));
        }
    }
    for (const auto &[control, less] : std::as_const(m_followers)) {
        if (control) {
            control->setFixedSize(0, 0);
        }
    }
    // Every layout asks its controls afresh.
    for (QWidget *control : findChildren<QWidget *>()) {
        if (control->layout()) {
            control->layout()->invalidate();
            control->updateGeometry();
        }
    }
    layout()->invalidate();
    const QSize whole = layout()->totalMinimumSize();
    for (const auto &[picker, width] : std::as_const(least)) {
        picker->setMinimumWidth(width);
    }
    for (const auto &[control, less] : std::as_const(m_followers)) {
        if (control) {
            control->setFixedSize((size() - twipsToPixels(less, *this)).expandedTo(QSize(0, 0)));
        }
    }
    return whole;
}

void ToolPage::resizeEvent(QResizeEvent *event) {
    TabPage::resizeEvent(event);
    for (const auto &[control, less] : std::as_const(m_followers)) {
        if (control) {
            const QSize room = size() - twipsToPixels(less, *this);
            control->setFixedSize(room.expandedTo(QSize(0, 0)));
        }
    }
}

void ToolPage::clearHosts() {
    for (QComboBox *picker : std::as_const(m_hostPickers)) {
        if (picker) {
            // The list goes; what is typed in the box stays.
            const QString typed = picker->currentText();
            picker->clear();
            picker->setEditText(typed);
        }
    }
    for (QTreeWidget *list : std::as_const(m_hostChecklists)) {
        if (list) {
            list->clear();
        }
    }
}

void ToolPage::addHost(const HostEntry &entry) {
    for (QComboBox *picker : std::as_const(m_hostPickers)) {
        if (!picker) {
            continue;
        }
        const QString typed = picker->currentText();
        picker->addItem(entry.Host);
        if (picker->currentText() != typed) {
            // The first item would become the box's text: adding only fills the list.
            picker->setCurrentIndex(-1);
            picker->setEditText(typed);
        }
    }
    for (QTreeWidget *list : std::as_const(m_hostChecklists)) {
        if (list) {
            auto *row = new QTreeWidgetItem(list, {entry.Host, entry.Description});
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setCheckState(0, Qt::Unchecked);
        }
    }
}

void ToolPage::setListFontSize(int points) {
    for (const ResultList &shown : std::as_const(m_resultLists)) {
        if (!shown.list) {
            continue;
        }
        QFont font = shown.list->font();
        font.setPointSize(points);
        shown.list->setFont(font);
        if (shown.fontChanged) {
            shown.fontChanged();
            // The page's own widths come first; addresses then widen theirs.
            if (auto *rows = qobject_cast<QTreeView *>(shown.list.data())) {
                fitAddressColumns(*rows);
            }
        }
    }
}

void ToolPage::openHelp(const ToolContext &context, const QString &fileName) {
    openHelpDocument(context.services.clock, context.services.dialogs, this, m_life.token(),
                     context.settings.AppPath, fileName);
}

void ToolPage::setBusyCursor(bool busy) {
    if (busy) {
        setCursor(Qt::WaitCursor);
    } else {
        unsetCursor();
    }
}

}  // namespace kox
