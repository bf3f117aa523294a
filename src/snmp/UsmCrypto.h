#pragma once

#include "snmp/SnmpSecurity.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace kox {

// The user-based security model's keys, digests and ciphers (RFC 3414, RFC
// 3826, RFC 7860), all through OpenSSL's libcrypto.

// The length of a protocol's hash, and of the digest a message carries (the
// hash cut short: 12 bytes for MD5 and SHA, then 16, 24, 32, 48).
int UsmHashLength(SnmpAuthProtocol protocol);
int UsmDigestLength(SnmpAuthProtocol protocol);
// The key length a privacy protocol needs (DES: its key and its pre-IV).
int UsmPrivKeyLength(SnmpPrivProtocol protocol);

// The hash of a megabyte of the password repeated (RFC 3414 A.2); empty for
// an empty password or when libcrypto refuses.
QByteArray UsmPasswordToKey(SnmpAuthProtocol protocol, const QByteArray &password);
// The key localised to an engine: the hash of key, engine ID, key.
QByteArray UsmLocalizeKey(SnmpAuthProtocol protocol, const QByteArray &key, const QByteArray &engineId);
// A localised privacy key made as long as the privacy protocol needs: for
// AES-192 and AES-256 by appending the hash of what it holds so far, for
// their "-C" forms by appending the localisation of the last piece taken as
// a password; cut to the length needed. Empty when it cannot be made.
QByteArray UsmPrivKey(SnmpAuthProtocol auth, SnmpPrivProtocol priv, const QByteArray &localizedKey,
                      const QByteArray &engineId);

// The HMAC of the whole message (its digest field zeroed) with the
// localised key, cut to UsmDigestLength; empty when libcrypto refuses.
QByteArray UsmDigest(SnmpAuthProtocol protocol, const QByteArray &key, const QByteArray &message);

// Encrypts a scoped PDU with the privacy key: DES-CBC with the salt (boots,
// then a counter) mixed into the key's pre-IV, padded to whole blocks; AES in
// CFB mode with the IV boots, time, salt. The salt is sent as the message's
// privacy parameters. Nothing when the cipher is not available (DES may be
// left out of a system's libcrypto).
std::optional<QByteArray> UsmEncrypt(SnmpPrivProtocol protocol, const QByteArray &key, qint32 boots,
                                     qint32 time, const QByteArray &salt, const QByteArray &plain);
std::optional<QByteArray> UsmDecrypt(SnmpPrivProtocol protocol, const QByteArray &key, qint32 boots,
                                     qint32 time, const QByteArray &salt, const QByteArray &cipher);
// The salt length a privacy protocol sends (8 bytes for both).
inline constexpr int UsmSaltLength = 8;

// Random bytes from libcrypto, for the first salt.
QByteArray UsmRandomBytes(int count);

}  // namespace kox
