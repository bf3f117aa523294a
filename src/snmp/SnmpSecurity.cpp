#include "snmp/SnmpSecurity.h"

#include <array>

namespace kox {

namespace {

template <typename E, std::size_t N>
QString textOf(const std::array<const char *, N> &texts, E value) {
    return QString::fromLatin1(texts[static_cast<std::size_t>(value)]);
}

template <typename E, std::size_t N>
E valueOf(const std::array<const char *, N> &texts, const QString &text, E otherwise) {
    const QString wanted = text.trimmed();
    for (std::size_t i = 0; i < N; ++i) {
        if (wanted.compare(QLatin1String(texts[i]), Qt::CaseInsensitive) == 0) {
            return static_cast<E>(i);
        }
    }
    return otherwise;
}

template <std::size_t N>
QStringList listOf(const std::array<const char *, N> &texts) {
    QStringList list;
    for (const char *text : texts) {
        list << QString::fromLatin1(text);
    }
    return list;
}

constexpr std::array<const char *, 3> kLevels{"noAuthNoPriv", "authNoPriv", "authPriv"};
constexpr std::array<const char *, 6> kAuth{"MD5", "SHA", "SHA-224", "SHA-256", "SHA-384", "SHA-512"};
constexpr std::array<const char *, 6> kPriv{"DES", "AES", "AES-192", "AES-256", "AES-192-C", "AES-256-C"};

}  // namespace

QStringList SnmpSecurityLevelTexts() {
    return listOf(kLevels);
}
QStringList SnmpAuthProtocolTexts() {
    return listOf(kAuth);
}
QStringList SnmpPrivProtocolTexts() {
    return listOf(kPriv);
}
QString SnmpSecurityLevelText(SnmpSecurityLevel level) {
    return textOf(kLevels, level);
}
QString SnmpAuthProtocolText(SnmpAuthProtocol protocol) {
    return textOf(kAuth, protocol);
}
QString SnmpPrivProtocolText(SnmpPrivProtocol protocol) {
    return textOf(kPriv, protocol);
}
SnmpSecurityLevel SnmpSecurityLevelFromText(const QString &text) {
    return valueOf(kLevels, text, SnmpSecurityLevel::NoAuthNoPriv);
}
SnmpAuthProtocol SnmpAuthProtocolFromText(const QString &text) {
    return valueOf(kAuth, text, SnmpAuthProtocol::Sha1);
}
SnmpPrivProtocol SnmpPrivProtocolFromText(const QString &text) {
    // The box's DES caption reads back as DES.
    return valueOf(kPriv, text.section(QLatin1Char(' '), 0, 0), SnmpPrivProtocol::Aes128);
}

QString SnmpPrivProtocolCaption(SnmpPrivProtocol protocol) {
    if (protocol == SnmpPrivProtocol::Des) {
        return QStringLiteral("DES (weak, old devices only)");
    }
    return SnmpPrivProtocolText(protocol);
}

}  // namespace kox
