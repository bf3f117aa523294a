#include "monitor/gui/WaittimeRule.h"

#include "common/TextNumbers.h"

namespace kox {

bool WaittimeRule::isValid(const QString &text) {
    // Read as the checks read it, so that what passes here is what they use.
    const double ms = leadingNumber(text);
    return ms >= 1 && ms <= 5000;
}

}  // namespace kox
