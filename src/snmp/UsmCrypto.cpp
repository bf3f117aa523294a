#include "snmp/UsmCrypto.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <memory>

namespace kox {

namespace {

// A library context of the program's own with the default provider and the
// legacy one, which holds DES; the process-wide context stays as it is.
OSSL_LIB_CTX *libraryContext() {
    static OSSL_LIB_CTX *const context = [] {
        OSSL_LIB_CTX *ctx = OSSL_LIB_CTX_new();
        if (ctx) {
            OSSL_PROVIDER_load(ctx, "default");
            OSSL_PROVIDER_load(ctx, "legacy");
        }
        return ctx;
    }();
    return context;
}

const char *hashName(SnmpAuthProtocol protocol) {
    switch (protocol) {
        case SnmpAuthProtocol::Md5: return "MD5";
        case SnmpAuthProtocol::Sha1: return "SHA1";
        case SnmpAuthProtocol::Sha224: return "SHA2-224";
        case SnmpAuthProtocol::Sha256: return "SHA2-256";
        case SnmpAuthProtocol::Sha384: return "SHA2-384";
        case SnmpAuthProtocol::Sha512: return "SHA2-512";
    }
    return "SHA1";
}

const char *cipherName(SnmpPrivProtocol protocol) {
    switch (protocol) {
        case SnmpPrivProtocol::Des: return "DES-CBC";
        case SnmpPrivProtocol::Aes128: return "AES-128-CFB";
        case SnmpPrivProtocol::Aes192:
        case SnmpPrivProtocol::Aes192C: return "AES-192-CFB";
        case SnmpPrivProtocol::Aes256:
        case SnmpPrivProtocol::Aes256C: return "AES-256-CFB";
    }
    return "AES-128-CFB";
}

struct MdFree {
    void operator()(EVP_MD *md) const { EVP_MD_free(md); }
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
    void operator()(EVP_MAC *mac) const { EVP_MAC_free(mac); }
    void operator()(EVP_MAC_CTX *ctx) const { EVP_MAC_CTX_free(ctx); }
    void operator()(EVP_CIPHER *cipher) const { EVP_CIPHER_free(cipher); }
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
template <typename T>
using Owned = std::unique_ptr<T, MdFree>;

const unsigned char *bytes(const QByteArray &b) {
    return reinterpret_cast<const unsigned char *>(b.constData());
}

// The hash of the parts, one after the other; `repeat` feeds the first part
// that many times over in whole, as the password-to-key does.
QByteArray hash(SnmpAuthProtocol protocol, const QList<QByteArray> &parts) {
    const Owned<EVP_MD> md(EVP_MD_fetch(libraryContext(), hashName(protocol), nullptr));
    const Owned<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
    if (!md || !ctx || EVP_DigestInit_ex2(ctx.get(), md.get(), nullptr) != 1) {
        return {};
    }
    for (const QByteArray &part : parts) {
        if (EVP_DigestUpdate(ctx.get(), part.constData(), static_cast<size_t>(part.size())) != 1) {
            return {};
        }
    }
    QByteArray out(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &length) != 1) {
        return {};
    }
    out.resize(static_cast<qsizetype>(length));
    return out;
}

QByteArray beBytes(qint32 value) {
    QByteArray out(4, '\0');
    const auto v = static_cast<quint32>(value);
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    }
    return out;
}

std::optional<QByteArray> crypt(SnmpPrivProtocol protocol, const QByteArray &key, const QByteArray &iv,
                                const QByteArray &input, bool encrypt) {
    const Owned<EVP_CIPHER> cipher(EVP_CIPHER_fetch(libraryContext(), cipherName(protocol), nullptr));
    const Owned<EVP_CIPHER_CTX> ctx(EVP_CIPHER_CTX_new());
    if (!cipher || !ctx || key.size() < EVP_CIPHER_get_key_length(cipher.get()) ||
        iv.size() < EVP_CIPHER_get_iv_length(cipher.get())) {
        return std::nullopt;
    }
    if (EVP_CipherInit_ex2(ctx.get(), cipher.get(), bytes(key), bytes(iv), encrypt ? 1 : 0, nullptr) != 1) {
        return std::nullopt;
    }
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    QByteArray out(input.size() + EVP_MAX_BLOCK_LENGTH, '\0');
    int written = 0;
    int last = 0;
    auto *dest = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_CipherUpdate(ctx.get(), dest, &written, bytes(input), static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), dest + written, &last) != 1) {
        return std::nullopt;
    }
    out.resize(written + last);
    return out;
}

// DES's IV: the salt mixed into the pre-IV, the second half of its key.
QByteArray desIv(const QByteArray &key, const QByteArray &salt) {
    QByteArray iv = key.mid(8, 8);
    for (qsizetype i = 0; i < iv.size() && i < salt.size(); ++i) {
        iv[i] = static_cast<char>(iv[i] ^ salt[i]);
    }
    return iv;
}

QByteArray aesIv(qint32 boots, qint32 time, const QByteArray &salt) {
    return beBytes(boots) + beBytes(time) + salt;
}

}  // namespace

int UsmHashLength(SnmpAuthProtocol protocol) {
    switch (protocol) {
        case SnmpAuthProtocol::Md5: return 16;
        case SnmpAuthProtocol::Sha1: return 20;
        case SnmpAuthProtocol::Sha224: return 28;
        case SnmpAuthProtocol::Sha256: return 32;
        case SnmpAuthProtocol::Sha384: return 48;
        case SnmpAuthProtocol::Sha512: return 64;
    }
    return 20;
}

int UsmDigestLength(SnmpAuthProtocol protocol) {
    switch (protocol) {
        case SnmpAuthProtocol::Md5:
        case SnmpAuthProtocol::Sha1: return 12;
        case SnmpAuthProtocol::Sha224: return 16;
        case SnmpAuthProtocol::Sha256: return 24;
        case SnmpAuthProtocol::Sha384: return 32;
        case SnmpAuthProtocol::Sha512: return 48;
    }
    return 12;
}

int UsmPrivKeyLength(SnmpPrivProtocol protocol) {
    switch (protocol) {
        case SnmpPrivProtocol::Des:
        case SnmpPrivProtocol::Aes128: return 16;
        case SnmpPrivProtocol::Aes192:
        case SnmpPrivProtocol::Aes192C: return 24;
        case SnmpPrivProtocol::Aes256:
        case SnmpPrivProtocol::Aes256C: return 32;
    }
    return 16;
}

QByteArray UsmPasswordToKey(SnmpAuthProtocol protocol, const QByteArray &password) {
    if (password.isEmpty()) {
        return {};
    }
    const Owned<EVP_MD> md(EVP_MD_fetch(libraryContext(), hashName(protocol), nullptr));
    const Owned<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
    if (!md || !ctx || EVP_DigestInit_ex2(ctx.get(), md.get(), nullptr) != 1) {
        return {};
    }
    // 1048576 bytes of the password over and over, fed 64 at a time.
    constexpr int kTotal = 1048576;
    constexpr int kBlock = 64;
    char block[kBlock];
    qsizetype index = 0;
    for (int done = 0; done < kTotal; done += kBlock) {
        for (char &c : block) {
            c = password[index++ % password.size()];
        }
        if (EVP_DigestUpdate(ctx.get(), block, kBlock) != 1) {
            return {};
        }
    }
    QByteArray out(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &length) != 1) {
        return {};
    }
    out.resize(static_cast<qsizetype>(length));
    return out;
}

QByteArray UsmLocalizeKey(SnmpAuthProtocol protocol, const QByteArray &key, const QByteArray &engineId) {
    if (key.isEmpty()) {
        return {};
    }
    return hash(protocol, {key, engineId, key});
}

QByteArray UsmPrivKey(SnmpAuthProtocol auth, SnmpPrivProtocol priv, const QByteArray &localizedKey,
                      const QByteArray &engineId) {
    const int needed = UsmPrivKeyLength(priv);
    QByteArray key = localizedKey;
    const bool relocalize = priv == SnmpPrivProtocol::Aes192C || priv == SnmpPrivProtocol::Aes256C;
    QByteArray piece = localizedKey;
    while (!key.isEmpty() && key.size() < needed) {
        piece =
            relocalize ? UsmLocalizeKey(auth, UsmPasswordToKey(auth, piece), engineId) : hash(auth, {key});
        if (piece.isEmpty()) {
            return {};
        }
        key += piece;
    }
    return key.left(needed);
}

QByteArray UsmDigest(SnmpAuthProtocol protocol, const QByteArray &key, const QByteArray &message) {
    const Owned<EVP_MAC> mac(EVP_MAC_fetch(libraryContext(), "HMAC", nullptr));
    const Owned<EVP_MAC_CTX> ctx(mac ? EVP_MAC_CTX_new(mac.get()) : nullptr);
    if (!ctx || key.isEmpty()) {
        return {};
    }
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char *>(hashName(protocol)), 0),
        OSSL_PARAM_construct_end(),
    };
    if (EVP_MAC_init(ctx.get(), bytes(key), static_cast<size_t>(key.size()), params) != 1 ||
        EVP_MAC_update(ctx.get(), bytes(message), static_cast<size_t>(message.size())) != 1) {
        return {};
    }
    QByteArray out(EVP_MAX_MD_SIZE, '\0');
    size_t length = 0;
    if (EVP_MAC_final(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &length,
                      static_cast<size_t>(out.size())) != 1) {
        return {};
    }
    return out.left(std::min<qsizetype>(static_cast<qsizetype>(length), UsmDigestLength(protocol)));
}

std::optional<QByteArray> UsmEncrypt(SnmpPrivProtocol protocol, const QByteArray &key, qint32 boots,
                                     qint32 time, const QByteArray &salt, const QByteArray &plain) {
    if (protocol == SnmpPrivProtocol::Des) {
        QByteArray padded = plain;
        // Whole blocks of eight: the padding's bytes are ignored by the
        // receiver, which reads the scoped PDU's own length.
        padded.append((8 - padded.size() % 8) % 8, '\0');
        return crypt(protocol, key.left(8), desIv(key, salt), padded, true);
    }
    return crypt(protocol, key, aesIv(boots, time, salt), plain, true);
}

std::optional<QByteArray> UsmDecrypt(SnmpPrivProtocol protocol, const QByteArray &key, qint32 boots,
                                     qint32 time, const QByteArray &salt, const QByteArray &cipher) {
    if (salt.size() != UsmSaltLength) {
        return std::nullopt;
    }
    if (protocol == SnmpPrivProtocol::Des) {
        if (cipher.size() % 8 != 0) {
            return std::nullopt;
        }
        return crypt(protocol, key.left(8), desIv(key, salt), cipher, false);
    }
    return crypt(protocol, key, aesIv(boots, time, salt), cipher, false);
}

QByteArray UsmRandomBytes(int count) {
    QByteArray out(count, '\0');
    if (RAND_bytes_ex(libraryContext(), reinterpret_cast<unsigned char *>(out.data()),
                      static_cast<size_t>(count), 0) != 1) {
        return QByteArray(count, '\0');
    }
    return out;
}

}  // namespace kox
