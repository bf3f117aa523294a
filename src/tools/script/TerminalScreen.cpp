#include "tools/script/TerminalScreen.h"

namespace kox {

namespace {

const QChar kCr(u'\r');
const QChar kLf(u'\n');
const QChar kTab(u'\t');

// Text that gets a glyph or a line break; the other C0 codes and DEL do not.
bool drawable(QChar c) {
    return c == kTab || (c.unicode() >= 0x20 && c.unicode() != 0x7F);
}

}  // namespace

TerminalScreen::TerminalScreen(qsizetype capacity) : m_capacity(qMax<qsizetype>(capacity, 16)) {}

bool TerminalScreen::append(const QString &received) {
    QString added = received;
    added.replace(kLf, QStringLiteral("\r\n"));
    m_text += added;
    if (m_text.size() <= m_capacity) {
        return false;
    }
    const qsizetype keep = m_capacity - m_capacity / 8;
    qsizetype cut = m_text.size() - keep;
    // Start at the beginning of a line when one begins in the first part of
    // what is kept; a stream without line ends is cut where it must be.
    const qsizetype lineEnd = m_text.indexOf(kLf, cut);
    if (lineEnd >= 0 && lineEnd - cut < keep / 2) {
        cut = lineEnd + 1;
    }
    m_text.remove(0, cut);
    m_drawn = 0;
    return true;
}

void TerminalScreen::clear() {
    m_text.clear();
    m_drawn = 0;
}

qsizetype TerminalScreen::drawableEnd() const {
    qsizetype end = m_text.size();
    while (end > 0 && m_text[end - 1] == kCr) {
        --end;
    }
    return end;
}

QString TerminalScreen::shown() const {
    m_drawn = drawableEnd();
    return draw(0, m_drawn);
}

QString TerminalScreen::takeNew() {
    const qsizetype from = m_drawn;
    m_drawn = qMax(from, drawableEnd());
    return draw(from, m_drawn);
}

QString TerminalScreen::draw(qsizetype from, qsizetype to) const {
    QString out;
    out.reserve(to - from);
    qsizetype i = from;
    while (i < to) {
        const QChar c = m_text[i];
        if (c == kCr) {
            while (i < to && m_text[i] == kCr) {
                ++i;
            }
            if (i < to && m_text[i] == kLf) {
                ++i;
            }
            out += kLf;
        } else if (c == kLf) {
            out += kLf;
            ++i;
        } else {
            if (drawable(c)) {
                out += c;
            }
            ++i;
        }
    }
    return out;
}

}  // namespace kox
