#pragma once

#include "common/gui/TabPage.h"

#include <QList>

namespace kox {

struct HostEntry;

// A tool's page in the Tools window. Besides the tab's caption, key and
// tooltip and the reset/stop/running of every tab page, a tool page takes part
// in the window's `reload` (its host picker lists the hosts of the host file)
// and in the log font (its result list follows the "&Log Font" sizes).
class ToolPage : public TabPage {
    Q_OBJECT
public:
    using TabPage::TabPage;

    // `reload`: the picker is emptied, then gets one host at a time in file order.
    virtual void clearHosts() {}
    virtual void addHost(const HostEntry &entry) { Q_UNUSED(entry); }
    // "&Small", "&Medium", "&Large": the point size of the page's result list.
    virtual void setListFontSize(int points) { Q_UNUSED(points); }
};

}  // namespace kox
