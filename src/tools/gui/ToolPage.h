#pragma once

#include "common/RunSource.h"
#include "common/gui/TabPage.h"

#include <QList>
#include <QPair>
#include <QPointer>

#include <functional>
#include <memory>

class QBoxLayout;
class QComboBox;
class QTreeWidget;

namespace kox {

struct HostEntry;
struct ToolContext;
class ToolWork;

// A tool's page in the Tools window, and what every such page shares.
//
// Every page is built the same way, `XPage(const ToolContext &context)`: it
// states its tab (its ToolTabs entry), owns the work behind it (`own`, the tool
// made as `Tool(*this, context)` with the page as the tool's panel), builds its
// controls and connects each button to a command of the tool, the main one to
// its `run`. The window's reset, stop and running go to that work.
//
// The page names its host pickers (`addHostPicker`, `addHostChecklist`) and
// result lists (`addResultList`, `followFrame`); the base fills the pickers on
// the window's `reload`, gives the lists the "&Log Font" sizes and keeps them
// their size against the page's. `openHelp` opens a help document over the
// page and `setBusyCursor` shows the busy pointer over it.
class ToolPage : public TabPage {
    Q_OBJECT
public:
    explicit ToolPage(Tab tab, QWidget *parent = nullptr);
    ~ToolPage() override;

    // TabPage, answered by the page's work (nothing to do for a page without).
    void reset() override;
    void stop() override;
    bool running() const override;

    // `reload`: the pickers are emptied, then get one host at a time in file
    // order. What is typed in a picker stays.
    virtual void clearHosts();
    virtual void addHost(const HostEntry &entry);
    // "&Small", "&Medium", "&Large": the point size of the page's result lists.
    virtual void setListFontSize(int points);
    // The least size that shows every control of the page whole, each host
    // box wide enough for a full IPv6 address; the controls that follow the
    // page's size take what is left.
    QSize leastWholeSize();

protected:
    // Takes the page's work over; it goes with the page, before the page's
    // controls do.
    template <typename Work>
    Work &own(std::unique_ptr<Work> work) {
        Work &kept = *work;
        m_work = std::move(work);
        return kept;
    }

    // An editable box that lists the host file's hosts; it keeps the width a
    // full IPv6 address needs wherever its row has room for it.
    void addHostPicker(QComboBox *picker);
    // A list with one row per host (the host, its description) and a tick box
    // in front of each, unticked.
    void addHostChecklist(QTreeWidget *list);
    // A list whose font follows the log font; `fontChanged` runs after each
    // change. A list of rows keeps its columns wide enough for the IPv6
    // addresses in them (AddressColumns.h).
    void addResultList(QWidget *list, std::function<void()> fontChanged = {});
    // A control that keeps the size of the page less `lessTwips` (width and
    // height, in twips) whenever the page is resized; its layout only places
    // it, so the controls beside it must leave it that room.
    void followFrame(QWidget *control, QSize lessTwips);

    // The width a column keeps beside such a control that is `lessTwips`
    // narrower than the page, in the row `row`: the row's spacing and the
    // margins around it come off.
    int widthBeside(int lessTwips, const QBoxLayout &row) const;

    void resizeEvent(QResizeEvent *event) override;

    // Opens the help document `fileName` (HelpDocuments.h); the page's end ends its opening.
    void openHelp(const ToolContext &context, const QString &fileName);
    // The busy pointer over the page.
    void setBusyCursor(bool busy);
    // Ends when the page goes: for what the page opens beside its work.
    RunToken lifeToken() { return m_life.token(); }

private:
    struct ResultList {
        QPointer<QWidget> list;
        std::function<void()> fontChanged;
    };

    std::unique_ptr<ToolWork> m_work;
    QList<QPointer<QComboBox>> m_hostPickers;
    QList<QPointer<QTreeWidget>> m_hostChecklists;
    QList<ResultList> m_resultLists;
    QList<QPair<QPointer<QWidget>, QSize>> m_followers;
    // The page's own life, for what it opens beside its work (a help document).
    RunSource m_life;
};

}  // namespace kox
