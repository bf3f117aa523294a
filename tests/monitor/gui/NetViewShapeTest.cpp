#include "support/gui/NetViewFixture.h"
#include "support/gui/WholeControls.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace kox::test {
namespace {

using NetViewShape = NetViewFixture;

using Pairs = QList<std::pair<QString, QString>>;

// Name and caption of every item of a menu, separators left out.
Pairs itemsOf(const QMenu *menu) {
    Pairs out;
    for (const QAction *a : menu->actions()) {
        if (!a->isSeparator()) {
            out.append({a->objectName(), a->text()});
        }
    }
    return out;
}

Pairs pairs(std::initializer_list<std::pair<const char *, const char *>> list) {
    Pairs out;
    for (const auto &[name, text] : list) {
        out.append({QString::fromUtf8(name), QString::fromUtf8(text)});
    }
    return out;
}

TEST_F(NetViewShape, TheWindowShowsItsControlsWithTheirExactTexts) {
    writeHosts({QStringLiteral("127.0.0.1")});
    start();
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Korvane-OX Monitor"));
    EXPECT_FALSE(view->windowIcon().isNull());
    const QWidget *area = view->centralWidget();
    EXPECT_TRUE(area->autoFillBackground());
    EXPECT_EQ(area->palette().color(QPalette::Window), QColor(0, 0, 128));

    // 17 positions: a separator, then a button, eight times, and a last separator.
    const QToolBar *toolbar = view->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    Pairs buttons;
    const QList<QAction *> positions = toolbar->actions();
    ASSERT_EQ(positions.size(), 17);
    for (int i = 0; i < positions.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(positions[i]->isSeparator(), i % 2 == 0);
        if (!positions[i]->isSeparator()) {
            EXPECT_FALSE(positions[i]->icon().isNull());
            buttons.append({positions[i]->objectName(), positions[i]->toolTip()});
        }
    }
    EXPECT_EQ(buttons, pairs({{"run1", "Scan Host once"},
                              {"Runl", "Monitor Host at Set Interval "},
                              {"Stop", " Reset Viewer "},
                              {"SelAll", " Select All Host "},
                              {"ClAll", " Unselect All Host "},
                              {"Log", " View Log File "},
                              {"Tools", " Go to Tools "},
                              {"Exit1", " Exit Korvane-OX "}}));

    Pairs menus;
    QList<const QMenu *> menuList;
    for (const QAction *a : view->menuBar()->actions()) {
        menus.append({a->menu()->objectName(), a->text()});
        menuList.append(a->menu());
    }
    ASSERT_EQ(menus,
              pairs({{"Menu", "&Menu"}, {"Options", "&Options"}, {"font", "&Font"}, {"Help", "&Help"}}));
    EXPECT_EQ(itemsOf(menuList[0]), pairs({{"RunS", "Run &Once"},
                                           {"RunL", "Run &Monitor"},
                                           {"Rest", "&Reset"},
                                           {"SelectA", "&Select All"},
                                           {"ClearA", "&Clear All"},
                                           {"ViewL", "&View Log"},
                                           {"Tool", "&Tools"},
                                           {"Exit", "&Exit"},
                                           {"MnHide", "Show in &Tray"}}));
    EXPECT_TRUE(action(QStringLiteral("MnHide"))->isCheckable());
    EXPECT_FALSE(action(QStringLiteral("MnHide"))->isChecked());
    EXPECT_EQ(itemsOf(menuList[1]), pairs({{"SelHostF", "Select &Host File"}, {"Setup", "&Setup"}}));
    EXPECT_EQ(itemsOf(menuList[2]), pairs({{"Sml", "&Small"}, {"Med", "&Medium"}, {"Lrg", "&Large"}}));
    EXPECT_EQ(itemsOf(menuList[3]),
              pairs({{"About", "&About"}, {"Notes", "&Notes"}, {"Instructions", "&Users Guide"}}));

    // The host pop-up is no menu of the menu bar.
    const QMenu *popup = view->findChild<QMenu *>(QStringLiteral("RCMenu"));
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(menuList.contains(popup));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(itemsOf(popup),
              pairs({{"RPing", "Ping"}, {"RTrace", "Trace"}, {"RTelnet", "Telent"}, {"RARP", "ARP"}}));

    QStringList columns;
    for (int column = 0; column < list()->model()->columnCount(); ++column) {
        columns << list()->model()->headerData(column, Qt::Horizontal).toString();
    }
    EXPECT_EQ(columns, (QStringList{QStringLiteral("Host"), QStringLiteral("Description"),
                                    QStringLiteral("Delay ms"), QStringLiteral("Time")}));
    EXPECT_EQ(list()->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    const auto label = [this](const char *name) {
        return view->findChild<QLabel *>(QString::fromLatin1(name));
    };
    for (const auto &[name, text] : pairs({{"Label33", "Timeout after:"},
                                           {"Label1", "milliseconds"},
                                           {"Label34", "Status:"},
                                           {"Text2", "* Korvane-OX Waiting *"}})) {
        const QLabel *l = label(qPrintable(name));
        ASSERT_NE(l, nullptr) << qPrintable(name);
        EXPECT_EQ(l->text(), text);
        EXPECT_TRUE(l->isVisible());
    }
    EXPECT_EQ(label("Label33")->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(label("Text2")->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(label("Label35")->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_FALSE(label("Label35")->isVisible());

    const QLineEdit *waittime = view->findChild<QLineEdit *>(QStringLiteral("Waittime"));
    ASSERT_NE(waittime, nullptr);
    EXPECT_EQ(waittime->text(), QStringLiteral("2000"));
    EXPECT_EQ(waittime->maxLength(), 4);
    EXPECT_EQ(waittime->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

// The window as it opens shows every control and caption whole, at each size
// of its font menu.
TEST_F(NetViewShape, EveryControlIsWholeAtEachFontSize) {
    writeHosts({QStringLiteral("127.0.0.1")});
    start();
    for (const int points : {9, 10, 11}) {
        view->setListFontSize(points);
        QCoreApplication::processEvents();
        EXPECT_EQ(cutControls(view.get()).join(QStringLiteral("; ")).toStdString(), "")
            << points << " points";
    }
}

}  // namespace
}  // namespace kox::test
