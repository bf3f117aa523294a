#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <limits>
#include <optional>
#include <utility>

namespace kox {

// The terminal display as a console's host sees it: lines of text and a
// cursor that what the host sends moves as a terminal moves it.
//
// Printable characters are written at the cursor, over what was there, and
// move it right; a line holds at most `kColumns` characters, and a character
// past its last column goes on at the start of the next line. CR
// returns to the line start; every LF (and VT, FF) goes to the start of the
// next line; BS moves one column left without erasing; tab moves to the next
// column that is a multiple of eight; BEL is counted for the display to ring;
// the other control characters have no glyph and do nothing.
//
// Escape sequences: the cursor moves of the ANSI/VT100 set (CSI A B C D E F G
// H f d e `, saving and restoring with ESC 7 / ESC 8 and CSI s / u, ESC D, E,
// M), erasing (CSI J, K, X), inserting and deleting characters and lines (CSI
// @, P, L, M) and ESC c (reset: the screen cleared, the cursor home). Screen
// rows count from the top of the last 24 lines, as on a 24-row terminal that
// keeps what scrolled off above it. Every other sequence (colours, modes,
// window titles, character sets) is read to its end and shown as nothing. A
// sequence split between two arrivals is continued with the next.
//
// A session left open for days, or a host that floods, would otherwise grow
// without end, so once the text passes `capacity` characters or `kMaxLines`
// lines the oldest lines are dropped down to seven eighths of the bound (a
// line without end is cut at its start) and the display is drawn afresh. The
// bound holds at every character, however much arrives at once.
class TerminalScreen {
public:
    static constexpr qsizetype kCapacity = qsizetype(1) << 20;
    static constexpr int kRows = 24;
    static constexpr int kTabWidth = 8;
    // Wider than any console draws, and narrow enough that the display lays
    // out a line at once.
    static constexpr qsizetype kColumns = 1024;
    static constexpr qsizetype kMaxLines = 5000;

    explicit TerminalScreen(qsizetype capacity = kCapacity);

    // Takes what the host sent.
    void append(const QString &received);
    // An empty screen, the cursor home.
    void clear();

    // The display's text: its lines joined by LF.
    QString text() const { return m_lines.join(QLatin1Char('\n')); }
    const QStringList &lines() const { return m_lines; }
    // The cursor: a line of lines() and a column in it (it may stand past the
    // line's end).
    qsizetype row() const { return m_row; }
    qsizetype column() const { return m_col; }

    // What changed since the last takeChange() or clear(): the display puts
    // `text` (lines joined by LF) in place of everything from the start of its
    // line `fromLine` on. Nothing when nothing changed.
    struct Change {
        qsizetype fromLine = 0;
        QString text;
    };
    std::optional<Change> takeChange();
    // The BELs received since the last call.
    int takeBells() { return std::exchange(m_bells, 0); }

private:
    enum class Parse {
        Text,
        Escape,        // after ESC
        EscapeFinal,   // after ESC and an intermediate: the next character ends it
        Csi,           // after ESC [
        String,        // OSC, DCS and the like: up to BEL or ESC backslash
        StringEscape,  // ESC inside a string
    };

    void take(QChar c);
    void control(QChar c);
    void escape(QChar c);
    void csi(QChar final);
    void put(QChar c);
    void lineFeed();
    void reverseLineFeed();
    void saveCursor();
    void restoreCursor();
    void eraseDisplay(int mode);
    void eraseLine(int mode);
    void insertLines(qsizetype n);
    void deleteLines(qsizetype n);
    void moveTo(qsizetype screenRow, qsizetype col);
    void ensureRow(qsizetype row);
    void trim();

    // Edits line `r`, keeping the character count and the change mark.
    template <typename Edit>
    void edit(qsizetype r, Edit fn) {
        QString &line = m_lines[r];
        const qsizetype before = line.size();
        fn(line);
        m_chars += line.size() - before;
        touch(r);
    }
    void touch(qsizetype r) { m_changedFrom = qMin(m_changedFrom, r); }
    void insertLine(qsizetype at);
    void removeLines(qsizetype at, qsizetype n);
    qsizetype screenBottom() const { return m_top + kRows - 1; }
    qsizetype param(int i, qsizetype fallback) const;

    qsizetype m_capacity;
    QStringList m_lines{QString()};
    qsizetype m_chars = 0;  // characters of all lines, with one per line break
    qsizetype m_row = 0;
    qsizetype m_col = 0;
    qsizetype m_top = 0;  // the first line of the screen
    qsizetype m_savedRow = 0;
    qsizetype m_savedCol = 0;
    int m_bells = 0;

    Parse m_parse = Parse::Text;
    QString m_sequence;  // the parameters and intermediates of a CSI so far
    QList<qsizetype> m_params;
    bool m_private = false;  // a CSI with a private marker (? > = <)

    static constexpr qsizetype kNoChange = std::numeric_limits<qsizetype>::max();
    qsizetype m_changedFrom = kNoChange;  // the first line changed since takeChange()
    qsizetype m_shownLines = 1;           // lines the display holds after the last change
};

}  // namespace kox
