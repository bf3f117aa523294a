#include "tools/script/TerminalScreen.h"

#include <algorithm>

namespace kox {

namespace {

constexpr char16_t kBel = 0x07;
constexpr char16_t kBs = 0x08;
constexpr char16_t kTab = 0x09;
constexpr char16_t kLf = 0x0A;
constexpr char16_t kVt = 0x0B;
constexpr char16_t kFf = 0x0C;
constexpr char16_t kCr = 0x0D;
constexpr char16_t kCan = 0x18;
constexpr char16_t kSub = 0x1A;
constexpr char16_t kEsc = 0x1B;
constexpr char16_t kDel = 0x7F;

// Counts and columns a sequence may give: a bound that no real screen comes
// near, so that a stray number cannot make a line of millions of blanks.
constexpr qsizetype kLargestParameter = 9999;
// A CSI longer than this is no sequence any terminal knows: it is read to its
// end and ignored.
constexpr qsizetype kLongestSequence = 64;

bool isControl(char16_t c) {
    return c < 0x20;
}

bool isIntermediate(char16_t c) {
    return c >= 0x20 && c <= 0x2F;
}

// C1 codes (one byte each in the 8-bit code page) and DEL have no glyph.
bool hasGlyph(char16_t c) {
    return c != kDel && !(c >= 0x80 && c <= 0x9F);
}

}  // namespace

TerminalScreen::TerminalScreen(qsizetype capacity) : m_capacity(qMax<qsizetype>(capacity, 16)) {
    clear();
}

void TerminalScreen::clear() {
    m_lines = QStringList{QString()};
    m_chars = 1;
    m_row = m_col = m_top = 0;
    m_savedRow = m_savedCol = 0;
    m_bells = 0;
    m_parse = Parse::Text;
    m_sequence.clear();
    m_changedFrom = kNoChange;
    m_shownLines = 1;
}

void TerminalScreen::append(const QString &received) {
    // The bound holds after every character, so that a large arrival never
    // makes the text larger than it.
    for (const QChar c : received) {
        take(c);
        if (m_chars > m_capacity || m_lines.size() > kMaxLines) {
            trim();
        }
    }
}

std::optional<TerminalScreen::Change> TerminalScreen::takeChange() {
    if (m_changedFrom == kNoChange) {
        return std::nullopt;
    }
    // The display holds m_shownLines lines: a change starts at one of them.
    const qsizetype from =
        qMax<qsizetype>(0, std::min({m_changedFrom, m_shownLines - 1, m_lines.size() - 1}));
    Change change{from, m_lines.mid(from).join(QLatin1Char('\n'))};
    m_shownLines = m_lines.size();
    m_changedFrom = kNoChange;
    return change;
}

void TerminalScreen::take(QChar ch) {
    const char16_t c = ch.unicode();
    switch (m_parse) {
        case Parse::Text:
            if (c == kEsc) {
                m_parse = Parse::Escape;
            } else if (isControl(c)) {
                control(ch);
            } else if (hasGlyph(c)) {
                put(ch);
            }
            return;
        case Parse::Escape:
        case Parse::EscapeFinal:
        case Parse::Csi:
            // Control characters inside a sequence act at once; ESC starts the
            // sequence again and CAN or SUB abandon it.
            if (c == kEsc) {
                m_parse = Parse::Escape;
            } else if (c == kCan || c == kSub) {
                m_parse = Parse::Text;
            } else if (isControl(c)) {
                control(ch);
            } else if (m_parse == Parse::Escape) {
                if (c == u'[') {
                    m_sequence.clear();
                    m_parse = Parse::Csi;
                } else if (c == u']' || c == u'P' || c == u'X' || c == u'^' || c == u'_') {
                    m_parse = Parse::String;
                } else if (isIntermediate(c)) {
                    m_parse = Parse::EscapeFinal;
                } else {
                    m_parse = Parse::Text;
                    escape(ch);
                }
            } else if (m_parse == Parse::EscapeFinal) {
                if (!isIntermediate(c)) {
                    m_parse = Parse::Text;  // a character set or the like: nothing shown
                }
            } else if (c >= 0x20 && c <= 0x3F) {
                if (m_sequence.size() <= kLongestSequence) {
                    m_sequence += ch;
                }
            } else if (c >= 0x40 && c <= 0x7E) {
                m_parse = Parse::Text;
                csi(ch);
            }
            return;
        case Parse::String:
            if (c == kBel || c == kCan || c == kSub) {
                m_parse = Parse::Text;
            } else if (c == kEsc) {
                m_parse = Parse::StringEscape;
            }
            return;
        case Parse::StringEscape:
            // ESC backslash ends the string; ESC and anything else ends it and
            // begins a new sequence.
            if (c == u'\\') {
                m_parse = Parse::Text;
            } else {
                m_parse = Parse::Escape;
                take(ch);
            }
            return;
    }
}

void TerminalScreen::control(QChar ch) {
    switch (ch.unicode()) {
        case kCr: m_col = 0; break;
        case kLf:
        case kVt:
        case kFf:
            // Every LF is shown as CR LF.
            m_col = 0;
            lineFeed();
            break;
        case kBs: m_col = qMax<qsizetype>(0, m_col - 1); break;
        case kTab: m_col = qMin(kColumns - 1, (m_col / kTabWidth + 1) * kTabWidth); break;
        case kBel: ++m_bells; break;
        default: break;
    }
}

// ESC 7 / ESC 8 and CSI s / CSI u: the cursor kept and put back, within the screen.
void TerminalScreen::saveCursor() {
    m_savedRow = m_row;
    m_savedCol = m_col;
}

void TerminalScreen::restoreCursor() {
    m_row = std::clamp(m_savedRow, m_top, screenBottom());
    m_col = m_savedCol;
    ensureRow(m_row);
}

void TerminalScreen::escape(QChar ch) {
    switch (ch.unicode()) {
        case u'7': saveCursor(); break;
        case u'8': restoreCursor(); break;
        case u'D': lineFeed(); break;
        case u'E':
            m_col = 0;
            lineFeed();
            break;
        case u'M': reverseLineFeed(); break;
        case u'c':
            removeLines(m_top, m_lines.size() - m_top);
            m_savedRow = m_savedCol = 0;
            moveTo(0, 0);
            break;
        default: break;
    }
}

qsizetype TerminalScreen::param(int i, qsizetype fallback) const {
    const qsizetype value = m_params.value(i, 0);
    return value > 0 ? value : fallback;
}

void TerminalScreen::csi(QChar final) {
    if (m_sequence.size() > kLongestSequence) {
        return;
    }
    m_params.clear();
    m_private = false;
    qsizetype value = -1;
    for (const QChar ch : std::as_const(m_sequence)) {
        const char16_t c = ch.unicode();
        if (c >= u'0' && c <= u'9') {
            value = qMin(kLargestParameter, qMax<qsizetype>(value, 0) * 10 + (c - u'0'));
        } else if (c == u';') {
            m_params << qMax<qsizetype>(value, 0);
            value = -1;
        } else if (c == u'?' || c == u'>' || c == u'=' || c == u'<' || isIntermediate(c)) {
            m_private = true;
        }
    }
    if (value >= 0 || !m_params.isEmpty()) {
        m_params << qMax<qsizetype>(value, 0);
    }
    // Modes of the terminal and sequences with intermediates change nothing shown.
    if (m_private) {
        return;
    }
    const qsizetype n = param(0, 1);
    switch (final.unicode()) {
        case u'A': m_row = qMax(qMin(m_row, m_top), m_row - n); break;
        case u'B':
        case u'e':
            m_row = qMin(screenBottom(), m_row + n);
            ensureRow(m_row);
            break;
        case u'C':
        case u'a': m_col = qMin(kColumns - 1, m_col + n); break;
        case u'D': m_col = qMax<qsizetype>(0, m_col - n); break;
        case u'E':
            m_row = qMin(screenBottom(), m_row + n);
            m_col = 0;
            ensureRow(m_row);
            break;
        case u'F':
            m_row = qMax(qMin(m_row, m_top), m_row - n);
            m_col = 0;
            break;
        case u'G':
        case u'`': m_col = qMin(kColumns, n) - 1; break;
        case u'H':
        case u'f': moveTo(param(0, 1) - 1, param(1, 1) - 1); break;
        case u'd': moveTo(n - 1, m_col); break;
        case u'J': eraseDisplay(static_cast<int>(m_params.value(0, 0))); break;
        case u'K': eraseLine(static_cast<int>(m_params.value(0, 0))); break;
        case u'X':
            edit(m_row, [&](QString &line) {
                for (qsizetype i = m_col; i < qMin(line.size(), m_col + n); ++i) {
                    line[i] = QLatin1Char(' ');
                }
            });
            break;
        case u'P':
            edit(m_row, [&](QString &line) {
                if (m_col < line.size()) {
                    line.remove(m_col, n);
                }
            });
            break;
        case u'@':
            edit(m_row, [&](QString &line) {
                if (m_col < line.size()) {
                    line.insert(m_col, QString(n, QLatin1Char(' ')));
                    line.truncate(kColumns);
                }
            });
            break;
        case u'L': insertLines(n); break;
        case u'M': deleteLines(n); break;
        case u's': saveCursor(); break;
        case u'u': restoreCursor(); break;
        default: break;
    }
}

void TerminalScreen::put(QChar c) {
    // Past the last column the text goes on at the start of the next line.
    if (m_col >= kColumns) {
        m_col = 0;
        lineFeed();
    }
    edit(m_row, [&](QString &line) {
        if (m_col > line.size()) {
            line += QString(m_col - line.size(), QLatin1Char(' '));
        }
        if (m_col < line.size()) {
            line[m_col] = c;
        } else {
            line += c;
        }
    });
    ++m_col;
}

void TerminalScreen::lineFeed() {
    ++m_row;
    ensureRow(m_row);
}

void TerminalScreen::reverseLineFeed() {
    if (m_row > m_top) {
        --m_row;
        return;
    }
    // At the top of the screen: the screen moves down one line.
    insertLine(m_top);
    if (m_lines.size() > m_top + kRows) {
        removeLines(m_lines.size() - 1, 1);
    }
}

void TerminalScreen::eraseDisplay(int mode) {
    switch (mode) {
        case 0:
            eraseLine(0);
            if (m_lines.size() > m_row + 1) {
                removeLines(m_row + 1, m_lines.size() - m_row - 1);
            }
            break;
        case 1:
            for (qsizetype r = m_top; r < m_row; ++r) {
                edit(r, [](QString &line) { line.clear(); });
            }
            eraseLine(1);
            break;
        case 2:
        case 3:
            removeLines(m_top, m_lines.size() - m_top);
            ensureRow(m_row);
            break;
        default: break;
    }
}

void TerminalScreen::eraseLine(int mode) {
    edit(m_row, [&](QString &line) {
        switch (mode) {
            case 0: line.truncate(m_col); break;
            case 1:
                for (qsizetype i = 0; i < qMin(line.size(), m_col + 1); ++i) {
                    line[i] = QLatin1Char(' ');
                }
                break;
            case 2: line.clear(); break;
            default: break;
        }
    });
}

void TerminalScreen::insertLines(qsizetype n) {
    for (qsizetype i = 0; i < qMin(n, screenBottom() - m_row + 1); ++i) {
        insertLine(m_row);
    }
    if (m_lines.size() > m_top + kRows) {
        removeLines(m_top + kRows, m_lines.size() - m_top - kRows);
    }
}

void TerminalScreen::deleteLines(qsizetype n) {
    removeLines(m_row, qMin(n, m_lines.size() - m_row));
    ensureRow(m_row);
}

void TerminalScreen::moveTo(qsizetype screenRow, qsizetype col) {
    m_row = m_top + std::clamp<qsizetype>(screenRow, 0, kRows - 1);
    m_col = std::clamp<qsizetype>(col, 0, kColumns - 1);
    ensureRow(m_row);
}

void TerminalScreen::ensureRow(qsizetype row) {
    while (m_lines.size() <= row) {
        insertLine(m_lines.size());
    }
    m_top = qMax(m_top, m_lines.size() - kRows);
}

void TerminalScreen::insertLine(qsizetype at) {
    m_lines.insert(at, QString());
    ++m_chars;
    touch(at);
}

void TerminalScreen::removeLines(qsizetype at, qsizetype n) {
    if (n <= 0) {
        return;
    }
    for (qsizetype r = at; r < at + n; ++r) {
        m_chars -= m_lines[r].size() + 1;
    }
    m_lines.remove(at, n);
    if (m_lines.isEmpty()) {
        m_lines << QString();
        ++m_chars;
    }
    touch(at);
}

void TerminalScreen::trim() {
    const qsizetype keep = m_capacity - m_capacity / 8;
    const qsizetype keepLines = kMaxLines - kMaxLines / 8;
    // Whole lines go first, the oldest first, up to the cursor's line.
    qsizetype drop = 0;
    qsizetype chars = m_chars;
    while (drop < m_row && (chars > keep || m_lines.size() - drop > keepLines)) {
        chars -= m_lines[drop].size() + 1;
        ++drop;
    }
    removeLines(0, drop);
    m_row -= drop;
    m_top = qMax<qsizetype>(0, m_top - drop);
    m_savedRow = qMax<qsizetype>(0, m_savedRow - drop);
    if (m_chars > keep && m_lines.size() > m_row + 1) {
        removeLines(m_row + 1, m_lines.size() - m_row - 1);
    }
    // A line without end is cut at its start.
    if (m_chars > keep) {
        const qsizetype cut = qMin(m_chars - keep, m_lines[0].size());
        edit(0, [cut](QString &line) { line.remove(0, cut); });
        if (m_row == 0) {
            m_col = qMax<qsizetype>(0, m_col - cut);
        }
    }
    touch(0);
}

}  // namespace kox
