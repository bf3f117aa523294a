#pragma once

#include <QIcon>
#include <QIdentityProxyModel>

namespace kox {

// Shows the host list's row colours and small icons: maps the model's colour
// and icon numbers to text colours and images.
class HostListStyle : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit HostListStyle(QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role) const override;

private:
    // Drawn once: every repaint of a row asks for its icon again.
    QIcon m_failure;
    QIcon m_success;
};

}  // namespace kox
