#include "snmp/SnmpOid.h"

#include <QStringList>

#include <algorithm>

namespace kox {

std::optional<QList<quint32>> ParseSnmpOid(const QString &text) {
    QStringList pieces = text.trimmed().split(QLatin1Char('.'));
    if (!pieces.isEmpty() && pieces.last().isEmpty()) {
        pieces.removeLast();
    }
    if (pieces.size() < 2) {
        return std::nullopt;
    }
    QList<quint32> components;
    components.reserve(pieces.size());
    for (const QString &piece : pieces) {
        if (piece.isEmpty()) {
            return std::nullopt;
        }
        quint64 value = 0;
        for (const QChar c : piece) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                return std::nullopt;
            }
            value = value * 10 + static_cast<quint64>(c.unicode() - '0');
            if (value > 0xFFFFFFFFULL) {
                return std::nullopt;
            }
        }
        components << static_cast<quint32>(value);
    }
    if (components[0] > 2 || (components[0] < 2 && components[1] >= 40)) {
        return std::nullopt;
    }
    return components;
}

QString SnmpOidText(const QList<quint32> &components) {
    QString text;
    for (qsizetype i = 0; i < components.size(); ++i) {
        if (i > 0) {
            text += QLatin1Char('.');
        }
        text += QString::number(components[i]);
    }
    return text;
}

bool SnmpOidFollows(const QString &answered, const QString &asked) {
    const auto later = ParseSnmpOid(answered);
    const auto earlier = ParseSnmpOid(asked);
    if (!later || !earlier) {
        return false;
    }
    return std::lexicographical_compare(earlier->begin(), earlier->end(), later->begin(), later->end());
}

bool SnmpOidWithin(const QString &oid, const QString &branch) {
    const auto inner = ParseSnmpOid(oid);
    const auto outer = ParseSnmpOid(branch);
    if (!inner || !outer || inner->size() < outer->size()) {
        return false;
    }
    return std::equal(outer->begin(), outer->end(), inner->begin());
}

}  // namespace kox
