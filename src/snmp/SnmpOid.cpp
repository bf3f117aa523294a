#include "snmp/SnmpOid.h"

#include <QStringList>

#include <algorithm>

namespace kox {

namespace {

// The pieces of an OID text, each a decimal number of any size without its
// leading zeros: what ParseSnmpOid reads, before the bound of each component.
std::optional<QStringList> oidPieces(const QString &text) {
    QStringList pieces = text.trimmed().split(QLatin1Char('.'));
    if (!pieces.isEmpty() && pieces.last().isEmpty()) {
        pieces.removeLast();
    }
    if (pieces.size() < 2) {
        return std::nullopt;
    }
    for (QString &piece : pieces) {
        if (piece.isEmpty()) {
            return std::nullopt;
        }
        for (const QChar c : piece) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                return std::nullopt;
            }
        }
        qsizetype zeros = 0;
        while (zeros < piece.size() - 1 && piece[zeros] == QLatin1Char('0')) {
            ++zeros;
        }
        piece.remove(0, zeros);
    }
    // An OID's root: the first component 0, 1 or 2, and under 0 and 1 a second below 40.
    const QString &first = pieces[0];
    const QString &second = pieces[1];
    if (first.size() > 1 || first[0] > QLatin1Char('2') ||
        (first[0] < QLatin1Char('2') && (second.size() > 2 || second.toInt() >= 40))) {
        return std::nullopt;
    }
    return pieces;
}

}  // namespace

std::optional<QList<quint32>> ParseSnmpOid(const QString &text) {
    const std::optional<QStringList> pieces = oidPieces(text);
    if (!pieces) {
        return std::nullopt;
    }
    QList<quint32> components;
    components.reserve(pieces->size());
    for (const QString &piece : *pieces) {
        bool fits = false;
        const qulonglong value = piece.size() <= 10 ? piece.toULongLong(&fits) : 0;
        if (!fits || value > 0xFFFFFFFFULL) {
            return std::nullopt;
        }
        components << static_cast<quint32>(value);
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
    const auto inner = oidPieces(oid);
    const auto outer = oidPieces(branch);
    if (!inner || !outer || inner->size() < outer->size()) {
        return false;
    }
    return std::equal(outer->begin(), outer->end(), inner->begin());
}

}  // namespace kox
