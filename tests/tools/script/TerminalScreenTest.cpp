#include "tools/script/TerminalScreen.h"
#include "tools/script/TypedKey.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace kox::test {
namespace {

// The display as the terminal's changes draw it: each change replaces its
// lines from the one it names on.
struct Display {
    QString text;
    void apply(TerminalScreen &screen) {
        if (const auto change = screen.takeChange()) {
            QStringList lines = text.split(QLatin1Char('\n')).mid(0, change->fromLine);
            lines << change->text;
            text = lines.join(QLatin1Char('\n'));
        }
    }
};

QString numberedLines(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        lines << QStringLiteral("l%1").arg(i);
    }
    return lines.join(QStringLiteral("\r\n"));
}

// What arrives in pieces is taken up where the last piece ended, and the
// display, drawn from the changes alone, shows the screen after every piece.
TEST(TerminalScreen, ContinuesWhatIsSplitBetweenArrivals) {
    const struct {
        const char *name;
        QStringList pieces;
        QString text;
    } cases[] = {
        {"LF", {QStringLiteral("a\nb")}, QStringLiteral("a\nb")},
        {"CR LF split after the CR", {QStringLiteral("a\r"), QStringLiteral("\nb")}, QStringLiteral("a\nb")},
        {"cursor sequence split",
         {QStringLiteral("abc\x1b"), QStringLiteral("[2"), QStringLiteral("DX")},
         QStringLiteral("aXc")},
        {"title split", {QStringLiteral("\x1b]0;ti"), QStringLiteral("tle\aok")}, QStringLiteral("ok")},
        {"string end split", {QStringLiteral("\x1b]0;t\x1b"), QStringLiteral("\\ok")}, QStringLiteral("ok")},
        {"a control inside a sequence acts", {QStringLiteral("ab\x1b[\b2DX")}, QStringLiteral("Xb")},
        {"CAN abandons a sequence",
         {QStringLiteral("ab\x1b[2\x18"
                         "DX")},
         QStringLiteral("abDX")},
        {"an unknown sequence shows nothing", {QStringLiteral("a\x1b[5~b")}, QStringLiteral("ab")},
        {"C1 codes and DEL show nothing",
         {QStringLiteral("a\u0085\x7f"
                         "b")},
         QStringLiteral("ab")},
        {"an earlier line changed",
         {QStringLiteral("1\r\n2\r\n3"), QStringLiteral("\x1b[1;1HX")},
         QStringLiteral("X\n2\n3")},
        {"lines taken from the display",
         {QStringLiteral("a\r\nb\r\nc"), QStringLiteral("\x1b[H\x1b[J")},
         QString()},
        {"rows count from the top of the last 24 lines",
         {numberedLines(30), QStringLiteral("\x1b[1;1HX\x1b[99;1HY")},
         numberedLines(30)
             .replace(QStringLiteral("l6\r"), QStringLiteral("X6\r"))
             .replace(QStringLiteral("l29"), QStringLiteral("Y29"))
             .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))},
        {"a line feed at the bottom scrolls the screen",
         {numberedLines(24), QStringLiteral("\r\nnew\x1b[1;1HX")},
         QString(numberedLines(24) + QStringLiteral("\r\nnew"))
             .replace(QStringLiteral("l1\r"), QStringLiteral("X1\r"))
             .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))},
        {"a line past the last column goes on at the next line",
         {QString(1000, QLatin1Char('x')), QString(30, QLatin1Char('y'))},
         QString(1000, QLatin1Char('x')) + QString(24, QLatin1Char('y')) + QLatin1Char('\n') +
             QString(6, QLatin1Char('y'))},
        {"the cursor stops at the last column",
         {QStringLiteral("a\x1b[5000Cbc\x1b[3000GX")},
         QLatin1Char('a') + QString(1022, QLatin1Char(' ')) + QStringLiteral("b\nc") +
             QString(1022, QLatin1Char(' ')) + QLatin1Char('X')},
        {"cursor up stops at the screen's top",
         {numberedLines(30), QStringLiteral("\x1b[50AX")},
         numberedLines(30)
             .replace(QStringLiteral("l6\r"), QStringLiteral("l6 X\r"))
             .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TerminalScreen screen;
        Display display;
        for (const QString &piece : c.pieces) {
            screen.append(piece);
            display.apply(screen);
            EXPECT_EQ(display.text, screen.text());
        }
        EXPECT_EQ(screen.text(), c.text);
        EXPECT_FALSE(screen.takeChange()) << "nothing left to draw";
    }
}

// A session that goes on and on keeps only its newest text, from a line start.
TEST(TerminalScreen, KeepsOnlyTheNewestText) {
    TerminalScreen screen(1000);
    Display display;
    int redraws = 0;
    for (int i = 0; i < 500; ++i) {
        screen.append(QStringLiteral("line %1\n").arg(i, 4, 10, QLatin1Char('0')));
        const auto change = screen.takeChange();
        ASSERT_TRUE(change);
        redraws += change->fromLine == 0 && i > 0 ? 1 : 0;
        QStringList lines = display.text.split(QLatin1Char('\n')).mid(0, change->fromLine);
        lines << change->text;
        display.text = lines.join(QLatin1Char('\n'));
        ASSERT_EQ(display.text, screen.text());
        ASSERT_LE(screen.text().size(), 1000);
    }
    EXPECT_GT(redraws, 0);
    EXPECT_LT(redraws, 50) << "old text goes in large parts, not line by line";
    EXPECT_TRUE(screen.text().endsWith(QStringLiteral("line 0499\n")));
    EXPECT_TRUE(screen.text().startsWith(QStringLiteral("line ")));
    EXPECT_GT(screen.text().size(), 800);

    // A stream without line ends is cut where it must be.
    screen.append(QString(1500, QLatin1Char('x')));
    EXPECT_LE(screen.text().size(), 1000);
    EXPECT_EQ(screen.text(), QString(screen.text().size(), QLatin1Char('x')));
    EXPECT_EQ(screen.column(), screen.text().size());

    // Many short lines at once keep the newest within the line bound.
    TerminalScreen lines;
    lines.append(QStringLiteral("l\r\n").repeated(3 * TerminalScreen::kMaxLines));
    EXPECT_LE(lines.lines().size(), TerminalScreen::kMaxLines);
    EXPECT_GT(lines.lines().size(), TerminalScreen::kMaxLines / 2);

    screen.clear();
    EXPECT_EQ(screen.text(), QString());
    EXPECT_FALSE(screen.takeChange());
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
