#pragma once

class QAbstractItemModel;
class QAbstractItemView;
class QItemSelectionModel;
class QMenu;
class QPoint;
class QString;

namespace kox {

// Puts `text` on the clipboard in place of what it held; false, with the
// clipboard left as it was, when there is none. Every copy of the tools goes
// this way.
bool CopyTextToClipboard(const QString &text);

// Copies rows of a result list to the clipboard as TAB-separated text, each
// line ending in CR LF. With `includeHeadings` the first line holds the
// headings of columns firstColumn to lastColumn, each followed by a TAB. Each
// row's line is its first cell, then a TAB and the cell of each further column
// up to lastColumn. Rows go top to bottom: the selected ones (of `selection`,
// which may be null for none), or every row with `copyAll`. Columns count from
// 1; lastColumn -1 stands for the list's last column.
//
// Returns the number of rows copied, or -1 when nothing could be copied (no
// clipboard, no such columns); the clipboard is then left as it was.
int LvCopyToClipboard(const QAbstractItemModel &model, const QItemSelectionModel *selection,
                      bool includeHeadings, int firstColumn, int lastColumn, bool copyAll);
// The same for the list a view shows, with the view's selection.
int LvCopyToClipboard(const QAbstractItemView &list, bool includeHeadings, int firstColumn, int lastColumn,
                      bool copyAll);

// When the copy pop-up of a result list copies once it closes.
enum class CopyWhen {
    Always,         // the heading line alone when no row is selected
    RowIsSelected,  // with no selected row the clipboard is left as it was
};

// Gives a result list its copy pop-up: a right-click over the list shows the
// menu "Copy Selected", and when the menu closes, whether or not its item was
// chosen, the headings and the selected rows are copied (as `when` allows).
// The menu belongs to the list; it is returned for tests.
QMenu *installCopyPopup(QAbstractItemView *list, CopyWhen when);
// The same pop-up for a page that watches the right mouse button itself:
// shows the list's copy menu (made on the first call) at `globalPos`.
void popUpCopyMenu(QAbstractItemView &list, const QPoint &globalPos, CopyWhen when);

}  // namespace kox
