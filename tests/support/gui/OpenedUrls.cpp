#include "support/gui/OpenedUrls.h"

#include <QDesktopServices>

namespace kox::test {

OpenedUrls::OpenedUrls() {
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

OpenedUrls::~OpenedUrls() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void OpenedUrls::open(const QUrl &url) {
    urls << url;
}

}  // namespace kox::test
