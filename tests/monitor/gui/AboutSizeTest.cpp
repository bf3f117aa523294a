#include "common/gui/Twips.h"
#include "monitor/gui/frmAbout.h"
#include "support/ScriptedDialogs.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace kox {
namespace {

// The box is 5730 x 4020 twips at the screen's resolution, or what its
// contents need where that is more.
TEST(AboutSize, TheBoxIsSizedFromItsTwips) {
    test::ScriptedDialogs dialogs;
    frmAbout box(dialogs);
    const double dx = box.logicalDpiX();
    const double dy = box.logicalDpiY();
    SCOPED_TRACE(dx);
    const QSize design(twipsToPixels(5730, dx), twipsToPixels(4020, dy));
    EXPECT_EQ(box.width(), std::max(design.width(), box.sizeHint().width()));
    EXPECT_EQ(box.height(), std::max(design.height(), box.sizeHint().height()));
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
}

// The same at screens of other resolutions, each in a run of its own: the
// resolution is fixed when the program starts.
TEST(AboutSize, AtOtherResolutions) {
    for (const char *dpi : {"72", "144"}) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Without scaling the platform's resolution is the widgets' own.
        env.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
        env.insert(QStringLiteral("QT_FONT_DPI"), QString::fromLatin1(dpi));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=AboutSize.TheBoxIsSizedFromItsTwips")});
        ASSERT_TRUE(child.waitForFinished(60000)) << dpi;
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << dpi << " dpi:\n" << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    }
}

}  // namespace
}  // namespace kox
