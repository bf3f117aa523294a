#pragma once

#include <QString>
#include <QtGlobal>

namespace kox {

// The terminal display's text: everything the host sent, every LF turned into
// CR LF. A session left open for days would otherwise grow without end, so
// the text keeps only its newest part: once it passes `capacity` characters,
// the oldest text is dropped down to seven eighths of it, from a line start
// where one is near, and the display is drawn afresh.
//
// What the display shows is the text with its line ends drawn as line breaks:
// a run of CRs ended by an LF is one break (devices end their lines with CR LF,
// which arrives here as CR CR LF), a CR run before other text is one break, and
// other control characters have no glyph and are not drawn. CRs at the very
// end wait for what follows them.
class TerminalScreen {
public:
    static constexpr qsizetype kCapacity = qsizetype(1) << 20;

    explicit TerminalScreen(qsizetype capacity = kCapacity);

    // Adds what the host sent. True when old text was dropped: the display
    // must then be drawn again from shown().
    bool append(const QString &received);
    void clear();

    // The display's text, CR LF line ends.
    const QString &text() const { return m_text; }
    // The whole text as drawn.
    QString shown() const;
    // What is to be drawn after the last call of takeNew() (or of shown(),
    // clear()): the display adds it at its end.
    QString takeNew();

private:
    // The text from `from` up to `to` as drawn; `to` stops before trailing CRs.
    QString draw(qsizetype from, qsizetype to) const;
    qsizetype drawableEnd() const;

    qsizetype m_capacity;
    QString m_text;
    mutable qsizetype m_drawn = 0;  // the text before this index has been drawn
};

}  // namespace kox
