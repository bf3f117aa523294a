#include "monitor/gui/HostListStyle.h"

#include "monitor/HostListModel.h"
#include "monitor/gui/MonitorIcons.h"

#include <QColor>

namespace kox {

HostListStyle::HostListStyle(QObject *parent)
    : QIdentityProxyModel(parent), m_failure(MonitorIcons::row(1)), m_success(MonitorIcons::row(2)) {}

QVariant HostListStyle::data(const QModelIndex &index, int role) const {
    switch (role) {
        case Qt::ForegroundRole:
            switch (
                static_cast<RowColour>(QIdentityProxyModel::data(index, HostListModel::ColourRole).toInt())) {
                case RowColour::Amber: return QColor(255, 220, 0);
                case RowColour::Red: return QColor(255, 0, 0);
                case RowColour::Green: return QColor(0, 200, 100);
                case RowColour::Default: return {};
            }
            return {};
        case Qt::DecorationRole: {
            const QVariant icon = QIdentityProxyModel::data(index, HostListModel::IconRole);
            if (!icon.isValid()) {
                return {};
            }
            switch (icon.toInt()) {
                case 1: return m_failure;
                case 2: return m_success;
                default: return {};
            }
        }
        default: return QIdentityProxyModel::data(index, role);
    }
}

}  // namespace kox
