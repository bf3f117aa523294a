#include "snmp/SnmpMessage.h"
#include "snmp/SnmpResponse.h"
#include "snmp/SnmpV3Message.h"
#include "snmp/UsmCrypto.h"
#include "snmp/UsmEngine.h"

#include <gtest/gtest.h>

namespace kox {
namespace {

QByteArray hex(const char *text) {
    return QByteArray::fromHex(QByteArray(text));
}

// RFC 3414 A.3: "maplesyrup" for the engine 00..02, with MD5 and SHA.
TEST(UsmCrypto, PasswordToKeyAndLocalisationGiveTheRfcKeys) {
    const QByteArray engine = hex("000000000000000000000002");
    const struct {
        SnmpAuthProtocol protocol;
        const char *ku;
        const char *kul;
    } cases[] = {
        {SnmpAuthProtocol::Md5, "9faf3283884e92834ebc9847d8edd963", "526f5eed9fcce26f8964c2930787d82b"},
        {SnmpAuthProtocol::Sha1, "9fb5cc0381497b3793528939ff788d5d79145211",
         "6695febc9288e36282235fc7151f128497b38f3f"},
    };
    for (const auto &c : cases) {
        const QByteArray ku = UsmPasswordToKey(c.protocol, "maplesyrup");
        EXPECT_EQ(ku.toHex(), QByteArray(c.ku));
        EXPECT_EQ(UsmLocalizeKey(c.protocol, ku, engine).toHex(), QByteArray(c.kul));
    }
    EXPECT_TRUE(UsmPasswordToKey(SnmpAuthProtocol::Sha256, {}).isEmpty());
}

// Digest lengths of RFC 3414 and RFC 7860, and key lengths for each cipher,
// the longer AES keys made in their two forms.
TEST(UsmCrypto, DigestsAndPrivacyKeysHaveTheirProtocolsLengths) {
    const QByteArray engine = hex("80001f8880aabbccdd");
    const struct {
        SnmpAuthProtocol protocol;
        int digest;
    } digests[] = {{SnmpAuthProtocol::Md5, 12},    {SnmpAuthProtocol::Sha1, 12},
                   {SnmpAuthProtocol::Sha224, 16}, {SnmpAuthProtocol::Sha256, 24},
                   {SnmpAuthProtocol::Sha384, 32}, {SnmpAuthProtocol::Sha512, 48}};
    for (const auto &d : digests) {
        const QByteArray key =
            UsmLocalizeKey(d.protocol, UsmPasswordToKey(d.protocol, "authpass123"), engine);
        EXPECT_EQ(key.size(), UsmHashLength(d.protocol));
        EXPECT_EQ(UsmDigest(d.protocol, key, "message").size(), d.digest);
    }
    const QByteArray kul =
        UsmLocalizeKey(SnmpAuthProtocol::Sha1, UsmPasswordToKey(SnmpAuthProtocol::Sha1, "p"), engine);
    const QByteArray hashed = UsmPrivKey(SnmpAuthProtocol::Sha1, SnmpPrivProtocol::Aes256, kul, engine);
    const QByteArray relocalised = UsmPrivKey(SnmpAuthProtocol::Sha1, SnmpPrivProtocol::Aes256C, kul, engine);
    EXPECT_EQ(hashed.size(), 32);
    EXPECT_EQ(relocalised.size(), 32);
    EXPECT_EQ(hashed.left(20), kul);
    EXPECT_EQ(relocalised.left(20), kul);
    EXPECT_NE(hashed, relocalised);
    EXPECT_EQ(UsmPrivKey(SnmpAuthProtocol::Md5, SnmpPrivProtocol::Des, kul.left(16), engine).size(), 16);
}

// Each cipher reads back what it encrypted; DES pads to whole blocks.
TEST(UsmCrypto, CiphersReadBackWhatTheyEncrypted) {
    const QByteArray key = hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const QByteArray salt = hex("0000000100000002");
    const QByteArray plain = "thirteen byte";
    for (SnmpPrivProtocol p : {SnmpPrivProtocol::Des, SnmpPrivProtocol::Aes128, SnmpPrivProtocol::Aes192,
                               SnmpPrivProtocol::Aes256, SnmpPrivProtocol::Aes256C}) {
        SCOPED_TRACE(SnmpPrivProtocolText(p).toStdString());
        const QByteArray k = key.left(UsmPrivKeyLength(p));
        const std::optional<QByteArray> sealed = UsmEncrypt(p, k, 7, 1234, salt, plain);
        ASSERT_TRUE(sealed);
        EXPECT_EQ(sealed->size(), p == SnmpPrivProtocol::Des ? 16 : plain.size());
        EXPECT_NE(sealed->left(plain.size()), plain);
        const std::optional<QByteArray> back = UsmDecrypt(p, k, 7, 1234, salt, *sealed);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->left(plain.size()), plain);
        // AES's IV holds the time: another time reads something else.
        if (p != SnmpPrivProtocol::Des) {
            EXPECT_NE(UsmDecrypt(p, k, 7, 1235, salt, *sealed), back);
        }
    }
}

// The engine builds a signed, encrypted request that it reads back as the
// agent would answer it; a byte changed anywhere is no reply.
TEST(UsmEngine, AReplyIsReadOnlyWithItsDigestAndKeys) {
    SnmpSecurity security;
    security.User = QStringLiteral("ops");
    security.Level = SnmpSecurityLevel::AuthPriv;
    security.Auth = SnmpAuthProtocol::Sha256;
    security.AuthPassword = QStringLiteral("authpass123");
    security.Priv = SnmpPrivProtocol::Aes128;
    security.PrivPassword = QStringLiteral("privpass123");
    UsmEngine engine;
    const QString host = QStringLiteral("10.77.1.2");
    EXPECT_EQ(engine.encode(host, security, SnmpMessage{}, 0).Error,
              SnmpReportText(SnmpReportKind::UnknownEngineId, {}));

    // Discovery's Report (unauthenticated) brings the engine.
    SnmpV3Message report;
    report.MsgId = 5;
    report.EngineId = hex("80001f8880aabbccdd");
    report.Boots = 3;
    report.Time = 1000;
    SnmpMessage counter;
    counter.PduType = SnmpReport;
    counter.RequestId = 5;
    counter.Oid = {1, 3, 6, 1, 6, 3, 15, 1, 1, 4, 0};
    report.ScopedPdu = EncodeSnmpScopedPdu(report.EngineId, {}, EncodeSnmpPdu(counter));
    const UsmEngine::Incoming discovered =
        engine.decode(host, {}, EncodeSnmpV3Message(report), {}, {}, false, 0);
    EXPECT_EQ(discovered.Kind, UsmEngine::Incoming::Kind::Report);
    EXPECT_EQ(discovered.Report, SnmpReportKind::UnknownEngineId);
    ASSERT_TRUE(engine.engine(host));
    EXPECT_EQ(engine.engine(host)->Boots, 3);

    SnmpMessage get;
    ASSERT_EQ(
        BuildSnmpMessage({}, QStringLiteral("1.3.6.1.2.1.1.1.0"), SnmpGetRequest, 9, get, SnmpVersion::V3),
        SnmpBuildError::None);
    const UsmEngine::Outgoing out = engine.encode(host, security, get, 2500);
    ASSERT_TRUE(out.Error.isEmpty());
    qsizetype authAt = 0;
    const std::optional<SnmpV3Message> sent = DecodeSnmpV3Message(out.Datagram, &authAt);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->MsgId, 9);
    EXPECT_EQ(sent->Flags, SnmpV3FlagAuth | SnmpV3FlagPriv | SnmpV3FlagReportable);
    EXPECT_EQ(sent->Time, 1002);  // the agent's clock moved on with ours
    EXPECT_EQ(sent->User, QByteArray("ops"));
    EXPECT_EQ(sent->AuthParams.size(), 24);
    EXPECT_EQ(sent->PrivParams.size(), 8);
    EXPECT_FALSE(sent->ScopedPdu.contains(QByteArray::fromHex("2b06010201010100")));

    // The request read as a reply: the same keys open it (it is a Get, not a
    // Response, which the session drops; the engine reads it whole).
    const UsmEngine::Incoming back = engine.decode(host, security, out.Datagram, {}, {}, false, 2500);
    EXPECT_EQ(back.Kind, UsmEngine::Incoming::Kind::Response);
    EXPECT_EQ(back.Response.Oid, QStringLiteral("1.3.6.1.2.1.1.1.0"));
    EXPECT_EQ(back.Response.PduType, SnmpGetRequest);
    for (qsizetype at : {qsizetype(authAt), out.Datagram.size() - 1, qsizetype(20)}) {
        QByteArray changed = out.Datagram;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        EXPECT_EQ(engine.decode(host, security, changed, {}, {}, false, 2500).Kind,
                  UsmEngine::Incoming::Kind::Undecodable)
            << at;
    }
    SnmpSecurity other = security;
    other.PrivPassword = QStringLiteral("another-one");
    const UsmEngine::Incoming garbled = engine.decode(host, other, out.Datagram, {}, {}, false, 2500);
    EXPECT_NE(garbled.Kind, UsmEngine::Incoming::Kind::Response);
}

TEST(UsmEngine, ReportsAreNamedByTheirCounter) {
    const struct {
        const char *oid;
        SnmpReportKind kind;
    } cases[] = {
        {"1.3.6.1.6.3.15.1.1.1.0", SnmpReportKind::UnsupportedSecLevel},
        {"1.3.6.1.6.3.15.1.1.2.0", SnmpReportKind::NotInTimeWindow},
        {"1.3.6.1.6.3.15.1.1.3.0", SnmpReportKind::UnknownUserName},
        {"1.3.6.1.6.3.15.1.1.4.0", SnmpReportKind::UnknownEngineId},
        {"1.3.6.1.6.3.15.1.1.5.0", SnmpReportKind::WrongDigest},
        {"1.3.6.1.6.3.15.1.1.6.0", SnmpReportKind::DecryptionError},
        {"1.3.6.1.6.3.11.2.1.3.0", SnmpReportKind::Other},
    };
    QStringList texts;
    for (const auto &c : cases) {
        EXPECT_EQ(SnmpReportKindOf(QLatin1String(c.oid)), c.kind) << c.oid;
        texts << SnmpReportText(c.kind, QLatin1String(c.oid));
    }
    texts.removeDuplicates();
    EXPECT_EQ(texts.size(), std::size(cases));
    EXPECT_TRUE(texts.last().endsWith(QStringLiteral("1.3.6.1.6.3.11.2.1.3.0")));
}

}  // namespace
}  // namespace kox
