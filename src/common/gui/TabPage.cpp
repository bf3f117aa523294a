#include "common/gui/TabPage.h"

#include <utility>

namespace kox {

TabPage::TabPage(Tab tab, QWidget *parent) : QWidget(parent), m_tab(std::move(tab)) {}

}  // namespace kox
