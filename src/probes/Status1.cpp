#include "probes/Status1.h"

namespace kox {

QString SocketStateText(int state) {
    switch (state) {
        case 0: return QStringLiteral("X No Host        ");
        case 1: return QStringLiteral("? Connection Open");
        case 2: return QStringLiteral("? Listening      ");
        case 3: return QStringLiteral("~ pending        ");
        case 4: return QStringLiteral("~ Resolving Host ");
        case 5: return QStringLiteral("? Name Resolved  ");
        case 6: return QStringLiteral("X No Response    ");
        case 7: return QStringLiteral(". Successful     ");
        case 8: return QStringLiteral("- port Closed    ");
        case 9: return QStringLiteral("X Unable to connect ");
        default: return QStringLiteral("? Unknown State ") + QString::number(state);
    }
}

}  // namespace kox
