#pragma once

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

}  // namespace kox
