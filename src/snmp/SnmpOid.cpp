#include "snmp/SnmpOid.h"

#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>

namespace kox {

namespace {

// Walks and searches read every name an agent sends: its pieces are looked at
// in place, without a list or a string of their own.
using OidPieces = QVarLengthArray<QStringView, 32>;
using OidComponents = QVarLengthArray<quint32, 32>;

// The pieces of an OID text, each a decimal number of any size without its
// leading zeros: what ParseSnmpOid reads, before the bound of each component.
bool oidPieces(QStringView text, OidPieces &pieces) {
    text = text.trimmed();
    pieces.clear();
    for (qsizetype start = 0;;) {
        const qsizetype dot = text.indexOf(QLatin1Char('.'), start);
        pieces.append(text.sliced(start, (dot < 0 ? text.size() : dot) - start));
        if (dot < 0) {
            break;
        }
        start = dot + 1;
    }
    if (pieces.back().isEmpty()) {
        pieces.removeLast();
    }
    if (pieces.size() < 2) {
        return false;
    }
    for (QStringView &piece : pieces) {
        if (piece.isEmpty()) {
            return false;
        }
        for (const QChar c : piece) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                return false;
            }
        }
        qsizetype zeros = 0;
        while (zeros < piece.size() - 1 && piece[zeros] == QLatin1Char('0')) {
            ++zeros;
        }
        piece = piece.sliced(zeros);
    }
    // An OID's root: the first component 0, 1 or 2, and under 0 and 1 a second below 40.
    const QStringView first = pieces[0];
    const QStringView second = pieces[1];
    return !(first.size() > 1 || first[0] > QLatin1Char('2') ||
             (first[0] < QLatin1Char('2') && (second.size() > 2 || second.toInt() >= 40)));
}

bool oidComponents(QStringView text, OidComponents &components) {
    OidPieces pieces;
    if (!oidPieces(text, pieces)) {
        return false;
    }
    components.clear();
    for (const QStringView piece : pieces) {
        bool fits = false;
        const qulonglong value = piece.size() <= 10 ? piece.toULongLong(&fits) : 0;
        if (!fits || value > 0xFFFFFFFFULL) {
            return false;
        }
        components.append(static_cast<quint32>(value));
    }
    return true;
}

}  // namespace

std::optional<QList<quint32>> ParseSnmpOid(const QString &text) {
    OidComponents components;
    if (!oidComponents(text, components)) {
        return std::nullopt;
    }
    return QList<quint32>(components.cbegin(), components.cend());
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
    OidComponents later;
    OidComponents earlier;
    if (!oidComponents(answered, later) || !oidComponents(asked, earlier)) {
        return false;
    }
    return std::lexicographical_compare(earlier.cbegin(), earlier.cend(), later.cbegin(), later.cend());
}

bool SnmpOidWithin(const QString &oid, const QString &branch) {
    OidPieces inner;
    OidPieces outer;
    if (!oidPieces(oid, inner) || !oidPieces(branch, outer) || inner.size() < outer.size()) {
        return false;
    }
    return std::equal(outer.cbegin(), outer.cend(), inner.cbegin());
}

}  // namespace kox
