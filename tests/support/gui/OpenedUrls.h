#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace kox::test {

// Stands in for the desktop's default application: records every file the
// program asks the desktop to open, for as long as it lives.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls();
    ~OpenedUrls() override;
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url);
};

}  // namespace kox::test
