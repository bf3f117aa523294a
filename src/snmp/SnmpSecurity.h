#pragma once

#include <QString>
#include <QStringList>

namespace kox {

// Version 3's user-based security: who asks, how the messages are signed
// and whether they are encrypted.

enum class SnmpSecurityLevel { NoAuthNoPriv, AuthNoPriv, AuthPriv };

// HMAC-MD5-96 and HMAC-SHA-96 for older devices, and the SHA-2 family, whose
// digests are cut to 16, 24, 32 and 48 bytes.
enum class SnmpAuthProtocol { Md5, Sha1, Sha224, Sha256, Sha384, Sha512 };

// DES-CBC (weak: for old devices only) and AES in CFB mode. The two longer
// AES keys are made from the localised key in one of the two ways agents
// use: by hashing it further (the usual form), or by localising it again as
// if it were a password (the "-C" form of some vendors).
enum class SnmpPrivProtocol { Des, Aes128, Aes192, Aes256, Aes192C, Aes256C };

// The choice texts ("noAuthNoPriv", "SHA-256", "AES-256", ...) in the order
// the boxes offer them, each kind's text of a value, and the value of a
// text: an unknown text gives the default (noAuthNoPriv, SHA, AES).
QStringList SnmpSecurityLevelTexts();
QStringList SnmpAuthProtocolTexts();
QStringList SnmpPrivProtocolTexts();
QString SnmpSecurityLevelText(SnmpSecurityLevel level);
QString SnmpAuthProtocolText(SnmpAuthProtocol protocol);
QString SnmpPrivProtocolText(SnmpPrivProtocol protocol);
SnmpSecurityLevel SnmpSecurityLevelFromText(const QString &text);
SnmpAuthProtocol SnmpAuthProtocolFromText(const QString &text);
SnmpPrivProtocol SnmpPrivProtocolFromText(const QString &text);
// What the privacy box shows for a protocol: its text, and for DES a word
// that it is weak.
QString SnmpPrivProtocolCaption(SnmpPrivProtocol protocol);

// The shortest password the protocols take (RFC 3414 asks for eight characters).
inline constexpr int SnmpMinPasswordLength = 8;

// A version 3 request's security, passwords included: built for each command
// from the boxes and the secret store, never written to a file.
struct SnmpSecurity {
    QString User;
    SnmpSecurityLevel Level = SnmpSecurityLevel::NoAuthNoPriv;
    SnmpAuthProtocol Auth = SnmpAuthProtocol::Sha1;
    QString AuthPassword;
    SnmpPrivProtocol Priv = SnmpPrivProtocol::Aes128;
    QString PrivPassword;

    bool authenticates() const { return Level != SnmpSecurityLevel::NoAuthNoPriv; }
    bool encrypts() const { return Level == SnmpSecurityLevel::AuthPriv; }
};

}  // namespace kox
