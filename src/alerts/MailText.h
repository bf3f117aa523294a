#pragma once

#include <QDateTime>
#include <QString>

namespace kox {

// Texts of the mail dialogue that need care before they go on the wire.

// The body as it goes after DATA: every line end becomes CR LF (a bare CR or LF
// would let a line slip past the transparency rule), and a line that begins
// with "." gets one more "." in front, so the server keeps the line as written
// instead of cutting the dot or taking a lone "." as the end of the message.
QString transparentBody(const QString &body);

// True when the text holds a CR or an LF: such a value would end its command
// or header line early and start another.
bool hasLineBreak(const QString &text);

// The value of a mail's "Date:" header: "Sat, 14 Mar 2026 09:30:00 +0100", the
// day and month names in English whatever the locale, the time as `time`
// shows it with its offset from UTC.
QString mailDate(const QDateTime &time);

// The value of a mail's "Message-ID:" header: `unique` at the sender's domain,
// in angle brackets. The domain is the part of `mailFrom` after its last "@"
// where that is a plain dotted name, and "localhost" otherwise, so the value
// always parses. `unique` is used as given: letters, digits and "-" keep it valid.
QString messageId(const QString &unique, const QString &mailFrom);

}  // namespace kox
