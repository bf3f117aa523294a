#include "tools/gui/LvCopyToClipboard.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>

namespace kox {

namespace {

const QString kTab = QStringLiteral("\t");
const QString kLineEnd = QStringLiteral("\r\n");

QString cellText(const QAbstractItemModel &model, int row, int column) {
    return model.index(row, column).data(Qt::DisplayRole).toString();
}

bool hasSelectedRow(const QAbstractItemView &list) {
    const QItemSelectionModel *selection = list.selectionModel();
    return selection && !selection->selectedRows().isEmpty();
}

}  // namespace

bool CopyTextToClipboard(const QString &text) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        return false;
    }
    clipboard->clear();
    clipboard->setText(text);
    return true;
}

int LvCopyToClipboard(const QAbstractItemModel &model, const QItemSelectionModel *selection,
                      bool includeHeadings, int firstColumn, int lastColumn, bool copyAll) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    const int columns = model.columnCount();
    if (lastColumn == -1) {
        lastColumn = columns;
    }
    if (!clipboard || firstColumn < 1 || lastColumn < firstColumn || lastColumn > columns) {
        return -1;
    }

    QString text;
    if (includeHeadings) {
        for (int c = firstColumn; c <= lastColumn; ++c) {
            text += model.headerData(c - 1, Qt::Horizontal, Qt::DisplayRole).toString() + kTab;
        }
        text += kLineEnd;
    }
    int copied = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (!copyAll && !(selection && selection->isRowSelected(row, {}))) {
            continue;
        }
        // The first cell always leads; the cells after it are those of the
        // columns after firstColumn up to lastColumn.
        QString line = cellText(model, row, 0);
        for (int c = firstColumn; c <= lastColumn - 1; ++c) {
            line += kTab + cellText(model, row, c);
        }
        text += line + kLineEnd;
        ++copied;
    }
    CopyTextToClipboard(text);
    return copied;
}

int LvCopyToClipboard(const QAbstractItemView &list, bool includeHeadings, int firstColumn, int lastColumn,
                      bool copyAll) {
    if (!list.model()) {
        return -1;
    }
    return LvCopyToClipboard(*list.model(), list.selectionModel(), includeHeadings, firstColumn, lastColumn,
                             copyAll);
}

namespace {

const QString kCopyMenuName = QStringLiteral("CopyMenu");

QMenu *makeCopyMenu(QAbstractItemView *list, CopyWhen when) {
    auto *menu = new QMenu(list);
    menu->setObjectName(kCopyMenuName);
    // The item itself does nothing: the copy follows the menu's closing.
    menu->addAction(QStringLiteral("Copy Selected"));
    QObject::connect(menu, &QMenu::aboutToHide, list, [list, when] {
        if (when == CopyWhen::RowIsSelected && !hasSelectedRow(*list)) {
            return;
        }
        LvCopyToClipboard(*list, /*includeHeadings=*/true, 1, -1, /*copyAll=*/false);
    });
    return menu;
}

}  // namespace

QMenu *installCopyPopup(QAbstractItemView *list, CopyWhen when) {
    QMenu *menu = makeCopyMenu(list, when);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(list, &QWidget::customContextMenuRequested, menu,
                     [list, menu](const QPoint &pos) { menu->popup(list->viewport()->mapToGlobal(pos)); });
    return menu;
}

void popUpCopyMenu(QAbstractItemView &list, const QPoint &globalPos, CopyWhen when) {
    QMenu *menu = list.findChild<QMenu *>(kCopyMenuName, Qt::FindDirectChildrenOnly);
    if (!menu) {
        menu = makeCopyMenu(&list, when);
    }
    menu->popup(globalPos);
}

}  // namespace kox
