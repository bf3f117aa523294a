#pragma once

class QTreeView;

namespace kox {

// Keeps every column of a result list at least as wide as the IPv6 addresses
// in it need, as rows arrive or change and when the list's font changes: an
// address is only of use whole. Names and dotted addresses leave the widths
// the page gives its columns as they are.
void keepAddressColumnsWhole(QTreeView &list);
// Widens the columns again after the page has given them new widths.
void fitAddressColumns(QTreeView &list);

}  // namespace kox
