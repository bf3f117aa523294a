#include "tools/script/TerminalScreen.h"
#include "tools/script/TypedKey.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace kox::test {
namespace {

// What arrives, in its pieces: the display's text and what is drawn.
TEST(TerminalScreen, TurnsEveryLfIntoCrLfAndDrawsLineEndsOnce) {
    const struct {
        const char *name;
        QStringList pieces;
        QString text;
        QString drawn;
    } cases[] = {
        {"LF", {QStringLiteral("a\nb")}, QStringLiteral("a\r\nb"), QStringLiteral("a\nb")},
        {"CR LF", {QStringLiteral("a\r\nb")}, QStringLiteral("a\r\r\nb"), QStringLiteral("a\nb")},
        {"CR LF split after the CR",
         {QStringLiteral("a\r"), QStringLiteral("\nb")},
         QStringLiteral("a\r\r\nb"),
         QStringLiteral("a\nb")},
        {"lone CR", {QStringLiteral("50%\r60%")}, QStringLiteral("50%\r60%"), QStringLiteral("50%\n60%")},
        {"empty lines", {QStringLiteral("a\n\nb")}, QStringLiteral("a\r\n\r\nb"), QStringLiteral("a\n\nb")},
        {"controls without glyph",
         {QStringLiteral("a\x07\x08\tb\x1b[0m")},
         QStringLiteral("a\x07\x08\tb\x1b[0m"),
         QStringLiteral("a\tb[0m")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TerminalScreen screen;
        QString drawn;
        for (const QString &piece : c.pieces) {
            EXPECT_FALSE(screen.append(piece));
            drawn += screen.takeNew();
        }
        EXPECT_EQ(screen.text(), c.text);
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_EQ(screen.shown(), c.drawn);
    }
}

// A session that goes on and on keeps only its newest text, from a line start.
TEST(TerminalScreen, KeepsOnlyTheNewestText) {
    TerminalScreen screen(1000);
    int redraws = 0;
    QString line;
    for (int i = 0; i < 500; ++i) {
        line = QStringLiteral("line %1\n").arg(i, 4, 10, QLatin1Char('0'));
        if (screen.append(line)) {
            ++redraws;
            EXPECT_EQ(screen.shown().size(), screen.text().size() - screen.text().count(QLatin1Char('\r')));
        } else {
            screen.takeNew();
        }
        ASSERT_LE(screen.text().size(), 1000);
    }
    EXPECT_GT(redraws, 0);
    EXPECT_LT(redraws, 50) << "old text goes in large parts, not line by line";
    EXPECT_TRUE(screen.text().endsWith(QStringLiteral("line 0499\r\n")));
    EXPECT_TRUE(screen.text().startsWith(QStringLiteral("line ")));
    EXPECT_GT(screen.text().size(), 800);

    // A stream without line ends is cut where it must be.
    EXPECT_TRUE(screen.append(QString(1500, QLatin1Char('x'))));
    EXPECT_LE(screen.text().size(), 1000);
    EXPECT_EQ(screen.text(), QString(screen.text().size(), QLatin1Char('x')));

    screen.clear();
    EXPECT_EQ(screen.text(), QString());
    EXPECT_EQ(screen.shown(), QString());
    EXPECT_EQ(TerminalScreen::kCapacity, 1 << 20);
}

TEST(TypedKey, SendsTheCharacterOrTheControlCode) {
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const struct {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        QString typed;
    } cases[] = {
        {"letter", Qt::Key_A, none, QStringLiteral("a"), QStringLiteral("a")},
        {"capital", Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"), QStringLiteral("A")},
        {"Latin-1 letter", Qt::Key_Eacute, none, QStringLiteral("\u00e9"), QStringLiteral("\u00e9")},
        {"Enter", Qt::Key_Return, none, QStringLiteral("\r"), QStringLiteral("\r")},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"), QStringLiteral("\r")},
        {"Backspace", Qt::Key_Backspace, none, QStringLiteral("\b"), QStringLiteral("\x08")},
        {"Escape", Qt::Key_Escape, none, QStringLiteral("\x1b"), QStringLiteral("\x1b")},
        {"Tab", Qt::Key_Tab, none, QStringLiteral("\t"), QStringLiteral("\t")},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, QString(), QStringLiteral("\x03")},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"), QStringLiteral("\x1a")},
        {"Ctrl+]", Qt::Key_BracketRight, Qt::ControlModifier, QString(), QStringLiteral("\x1d")},
        {"Ctrl+@", Qt::Key_At, Qt::ControlModifier | Qt::ShiftModifier, QString(), QString(QChar(0))},
        {"arrow", Qt::Key_Left, none, QString(), QString()},
        {"function key", Qt::Key_F1, none, QString(), QString()},
        {"Delete", Qt::Key_Delete, none, QStringLiteral("\x7f"), QString()},
        {"Shift alone", Qt::Key_Shift, Qt::ShiftModifier, QString(), QString()},
        {"Alt mnemonic", Qt::Key_C, Qt::AltModifier, QStringLiteral("c"), QString()},
        {"Ctrl+arrow", Qt::Key_Up, Qt::ControlModifier, QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(typedCharacters(c.key, c.modifiers, c.text), c.typed);
    }
}

}  // namespace
}  // namespace kox::test
