#pragma once

#include <QString>

namespace kox {

// The check timeout typed into the Monitor window, in milliseconds.
class WaittimeRule {
public:
    // Valid when the text's number is at least 1 and at most 5000; a text that
    // is no number reads as 0 and is invalid.
    static bool isValid(const QString &text);
    static QString defaultText() { return QStringLiteral("2000"); }
    static QString invalidMessage() { return QStringLiteral("Timeout must be between 0 and 5 seconds."); }
};

}  // namespace kox
