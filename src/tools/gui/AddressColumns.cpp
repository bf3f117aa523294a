#include "tools/gui/AddressColumns.h"

#include "probes/HostAddress.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

namespace kox {

namespace {

class AddressColumns final : public QObject {
public:
    explicit AddressColumns(QTreeView &list) : QObject(&list), m_list(list) {
        setObjectName(QStringLiteral("AddressColumns"));
        QAbstractItemModel *model = list.model();
        if (model) {
            connect(model, &QAbstractItemModel::rowsInserted, this,
                    [this](const QModelIndex &parent, int first, int last) {
                        if (!parent.isValid()) {
                            fitRows(first, last);
                        }
                    });
            connect(model, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                        if (!topLeft.parent().isValid()) {
                            fitRows(topLeft.row(), bottomRight.row());
                        }
                    });
        }
        list.installEventFilter(this);
    }

    void fitAll() {
        if (m_list.model()) {
            fitRows(0, m_list.model()->rowCount() - 1);
        }
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == &m_list && event->type() == QEvent::FontChange) {
            fitAll();
        }
        return false;
    }

private:
    void fitRows(int first, int last) {
        const QAbstractItemModel *model = m_list.model();
        QHeaderView *header = m_list.header();
        for (int row = std::max(first, 0); row <= last && row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                const QString text = index.data().toString();
                if (!text.contains(QLatin1Char(':')) || !isIPv6Literal(text.trimmed())) {
                    continue;
                }
                const int need = m_list.sizeHintForIndex(index).width();
                if (header->sectionSize(column) < need) {
                    header->resizeSection(column, need);
                }
            }
        }
    }

    QTreeView &m_list;
};

}  // namespace

void keepAddressColumnsWhole(QTreeView &list) {
    if (!list.findChild<AddressColumns *>(QStringLiteral("AddressColumns"), Qt::FindDirectChildrenOnly)) {
        new AddressColumns(list);
    }
}

void fitAddressColumns(QTreeView &list) {
    if (auto *columns =
            list.findChild<AddressColumns *>(QStringLiteral("AddressColumns"), Qt::FindDirectChildrenOnly)) {
        columns->fitAll();
    }
}

}  // namespace kox
