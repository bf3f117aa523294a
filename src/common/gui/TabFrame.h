#pragma once

#include <QSize>
#include <QTabWidget>

#include <tuple>

namespace kox {

class TabPage;

// The tab strip of a tabbed window: one tab per page, in the order added, each
// with the page's caption and tooltip. Switching tabs only changes the page in
// front; no page is stopped, reset or refreshed by it.
class TabFrame : public QTabWidget {
    Q_OBJECT
public:
    explicit TabFrame(QWidget *parent = nullptr);

    // Adds `page` as the last tab; the frame takes it over.
    void addPage(TabPage *page);
    // The page with `key`; null when there is none.
    TabPage *page(const QString &key) const;
    // Brings the page with `key` to the front.
    void showPage(const QString &key);

protected:
    bool event(QEvent *event) override;

private:
    // What the frame's own layout depends on: its size and the sizes its tab
    // strip and pages ask for.
    using Shape = std::tuple<QSize, QSize, QSize, QSize, int>;
    Shape shape() const;

    Shape m_laidOutFor;
};

}  // namespace kox
