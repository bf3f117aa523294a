#include "snmp/SnmpMessage.h"
#include "snmp/SnmpOid.h"
#include "snmp/SnmpPrint.h"
#include "snmp/SnmpResponse.h"

#include <gtest/gtest.h>

namespace kox {
namespace {

QByteArray hex(const char *text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

std::string hexOf(const QByteArray &bytes) {
    return bytes.toHex(' ').toUpper().toStdString();
}

QByteArray encode(const QString &community, const QString &oid, quint8 type = SnmpGetRequest, qint32 id = 1) {
    SnmpMessage message;
    EXPECT_EQ(BuildSnmpMessage(community, oid, type, id, message), SnmpBuildError::None) << oid.toStdString();
    return EncodeSnmpMessage(message);
}

const QByteArray kWorkedExample =
    hex("30 26 02 01 00 04 06 70 75 62 6C 69 63"
        "A0 19 02 01 01 02 01 00 02 01 00"
        "30 0E 30 0C 06 08 2B 06 01 02 01 01 01 00 05 00");

TEST(SnmpMessage, GetRequestForSysDescrIsTheFortyBytesOfTheWorkedExample) {
    EXPECT_EQ(hexOf(encode("public", "1.3.6.1.2.1.1.1.0")), hexOf(kWorkedExample));
    // Blanks around the community and the OID are not sent.
    EXPECT_EQ(hexOf(encode(" public ", "  1.3.6.1.2.1.1.1.0 ")), hexOf(kWorkedExample));
    // A GetNextRequest differs only in the PDU tag.
    QByteArray next = kWorkedExample;
    next[13] = static_cast<char>(0xA1);
    EXPECT_EQ(hexOf(encode("public", "1.3.6.1.2.1.1.1.0", SnmpGetNextRequest)), hexOf(next));
}

// Version 2c sends 1 as its version; a bulk request puts non-repeaters 0 and
// its max-repetitions where the error fields stand. Version 1 stays byte for byte.
TEST(SnmpMessage, Version2cDiffersInTheVersionAndTheBulkFields) {
    const struct {
        const char *what;
        quint8 type;
        SnmpVersion version;
        qint32 repetitions;
        const char *bytes;
    } cases[] = {
        {"version 1 Get", SnmpGetRequest, SnmpVersion::V1, 0,
         "30 26 02 01 00 04 06 70 75 62 6C 69 63 A0 19 02 01 01 02 01 00 02 01 00"},
        {"version 2c Get", SnmpGetRequest, SnmpVersion::V2c, 0,
         "30 26 02 01 01 04 06 70 75 62 6C 69 63 A0 19 02 01 01 02 01 00 02 01 00"},
        {"version 2c GetNext", SnmpGetNextRequest, SnmpVersion::V2c, 0,
         "30 26 02 01 01 04 06 70 75 62 6C 69 63 A1 19 02 01 01 02 01 00 02 01 00"},
        {"GetBulk for 26", SnmpGetBulkRequest, SnmpVersion::V2c, 26,
         "30 26 02 01 01 04 06 70 75 62 6C 69 63 A5 19 02 01 01 02 01 00 02 01 1A"},
        {"GetBulk for 200", SnmpGetBulkRequest, SnmpVersion::V2c, 200,
         "30 27 02 01 01 04 06 70 75 62 6C 69 63 A5 1A 02 01 01 02 01 00 02 02 00 C8"},
        {"GetBulk for none asks for one", SnmpGetBulkRequest, SnmpVersion::V2c, 0,
         "30 26 02 01 01 04 06 70 75 62 6C 69 63 A5 19 02 01 01 02 01 00 02 01 01"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SnmpMessage message;
        ASSERT_EQ(
            BuildSnmpMessage("public", "1.3.6.1.2.1.1.1.0", c.type, 1, message, c.version, c.repetitions),
            SnmpBuildError::None);
        const QByteArray bytes = EncodeSnmpMessage(message);
        const QByteArray head = hex(c.bytes);
        EXPECT_EQ(hexOf(bytes.left(head.size())), hexOf(head));
        EXPECT_EQ(hexOf(bytes.mid(head.size())), "30 0E 30 0C 06 08 2B 06 01 02 01 01 01 00 05 00");
    }
    EXPECT_EQ(SnmpVersionTexts(), QStringList({"1", "2c", "3"}));
    EXPECT_EQ(SnmpVersionFromText(QStringLiteral(" 2c ")), SnmpVersion::V2c);
    EXPECT_EQ(SnmpVersionFromText(QStringLiteral("3")), SnmpVersion::V3);
    EXPECT_EQ(SnmpVersionFromText(QStringLiteral("4")), SnmpVersion::V1);
}

TEST(SnmpMessage, RequestIdIsAnIntegerInItsFewestBytes) {
    const struct {
        qint32 id;
        const char *field;
    } cases[] = {
        {1, "02 01 01"},      {127, "02 01 7F"},         {128, "02 02 00 80"},
        {256, "02 02 01 00"}, {65536, "02 03 01 00 00"}, {2147483647, "02 04 7F FF FF FF"},
    };
    for (const auto &c : cases) {
        const QByteArray bytes = encode("public", "1.3.6.1.2.1.1.1.0", SnmpGetRequest, c.id);
        const QByteArray field = hex(c.field);
        // The request-id follows the PDU tag and its length byte.
        EXPECT_EQ(hexOf(bytes.mid(15, field.size())), hexOf(field)) << c.id;
        EXPECT_EQ(bytes.size(), 37 + field.size()) << c.id;
        EXPECT_EQ(DecodeSnmpResponse(bytes).RequestId, c.id);
    }
}

// The OID's content as the encoder writes it, and the name the decoder reads
// back from the encoded request.
TEST(SnmpMessage, OidTextsEncodeAsBerSubIdentifiersAndDecodeBack) {
    const struct {
        const char *oid;
        const char *content;
        const char *name;  // what the decoder shows; nullptr: the OID as typed
    } cases[] = {
        {"1.3.6.1.2.1.1.1.0", "2B 06 01 02 01 01 01 00", nullptr},
        {"1.3.6.1.2.1.1.1.", "2B 06 01 02 01 01 01", "1.3.6.1.2.1.1.1"},
        {"1.3.6.1.2.1.", "2B 06 01 02 01", "1.3.6.1.2.1"},
        {"1.3", "2B", nullptr},
        {"1.3.", "2B", "1.3"},
        {"0.0", "00", nullptr},
        {"2.5.6.1", "55 06 01", nullptr},  // the first two components as typed
        {"2.999.1", "88 37 01", nullptr},
        {"1.39.1", "4F 01", nullptr},  // the largest second component under 1
        {"2.40.1", "78 01", nullptr},  // under 2 any second component
        {"1.3.6.1.4.1.311.1", "2B 06 01 04 01 82 37 01", nullptr},
        {"1.3.6.1.2.1.4.20.1.2.10.77.0.200", "2B 06 01 02 01 04 14 01 02 0A 4D 00 81 48", nullptr},
        {"1.3.6.1.4.1.128.16383.16384", "2B 06 01 04 01 81 00 FF 7F 81 80 00", nullptr},
        {"1.3.4294967295", "2B 8F FF FF FF 7F", nullptr},
        {"001.03.006", "2B 06", "1.3.6"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.oid);
        const QByteArray content = hex(c.content);
        const QByteArray bytes = encode("public", c.oid);
        QByteArray tail;
        tail += char(0x06);
        tail += char(content.size());
        tail += content;
        tail += hex("05 00");
        EXPECT_TRUE(bytes.endsWith(tail)) << hexOf(bytes);
        EXPECT_EQ(bytes.size(), 32 + content.size());
        const SnmpResponse back = DecodeSnmpResponse(bytes);
        ASSERT_TRUE(back.ok()) << back.errorText().toStdString();
        EXPECT_EQ(back.Oid, QString::fromLatin1(c.name ? c.name : c.oid));
        EXPECT_EQ(back.ValueText, SnmpNullValue);
    }
}

TEST(SnmpMessage, OidsThatCannotBeEncodedAreBadMib) {
    for (const char *oid :
         {"1", "1.", "", "   ", ".", ".1.3.6", "1.3.6..1", "1.3.6.1.2.1..", "1.3.6.x", "1.3.-6", "-1.3",
          "+1.3", "1.3.6 .1", "1.3.0x10", "1.3.4294967296", "1.99999999999999999999", "1,3,6",
          // Above what a component holds, 2^64 and past it: none wraps round.
          "1.3.18446744073709551616", "1.3.18446744073709551617", "2.18446744073709551617",
          "1.3.6.1.36893488147419103233.1",
          // No OID's root: their encoding would read back as 2.0.1 and 2.41.
          "1.40.1", "3.1", "0.40", "1.40", "3.1.2", "4294967295.1"}) {
        SnmpMessage message;
        EXPECT_EQ(BuildSnmpMessage("public", oid, SnmpGetRequest, 1, message), SnmpBuildError::BadMib) << oid;
        EXPECT_FALSE(ParseSnmpOid(oid)) << oid;
    }
}

// "1.3" followed by `pieces` more components of one byte each: 1 + pieces
// content bytes.
QString oidOfContentLength(int contentBytes) {
    return QStringLiteral("1.3") + QStringLiteral(".1").repeated(contentBytes - 1);
}

TEST(SnmpMessage, SizeLimitsOfARequest) {
    const QString community200(200, QLatin1Char('c'));
    const struct {
        QString community;
        int oidContent;
        SnmpBuildError expected;
        const char *messageHeader;  // the message tag and its length field
    } cases[] = {
        // Community and OID together 230 bytes: the largest request.
        {community200, 30, SnmpBuildError::None, "30 81 FF"},
        // The outer length at the edge of the short form: 127, then 128 in
        // the long form.
        {QString(100, QLatin1Char('c')), 3, SnmpBuildError::None, "30 7F"},
        {QString(100, QLatin1Char('c')), 4, SnmpBuildError::None, "30 81 80"},
        // A PDU of 128 bytes: its length too in the long form.
        {QString(), 111, SnmpBuildError::None, "30 81 88 02 01 00 04 00 A0 81 80"},
        {community200, 31, SnmpBuildError::TooLong, nullptr},  // 231
        {QString(), 230, SnmpBuildError::None, "30 82 01 02"},
        {QString(), 238, SnmpBuildError::TooLong, nullptr},  // encodable, but too long to send
        {QString(), 239, SnmpBuildError::BadMib, nullptr},   // longer than any OID the program sends
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.oidContent);
        SnmpMessage message;
        const QString oid = oidOfContentLength(c.oidContent);
        EXPECT_EQ(SnmpOidContentLength(*ParseSnmpOid(oid)), c.oidContent);
        ASSERT_EQ(BuildSnmpMessage(c.community, oid, SnmpGetRequest, 1, message), c.expected);
        if (c.expected != SnmpBuildError::None) {
            continue;
        }
        // Lengths above 127 take the long form; the request reads back whole.
        const QByteArray bytes = EncodeSnmpMessage(message);
        const QByteArray header = hex(c.messageHeader);
        EXPECT_EQ(hexOf(bytes.left(header.size())), hexOf(header));
        const SnmpResponse back = DecodeSnmpResponse(bytes);
        ASSERT_TRUE(back.ok()) << back.errorText().toStdString();
        EXPECT_EQ(back.Oid, oid);
        EXPECT_EQ(back.RequestId, 1);
    }
}

TEST(SnmpMessage, CommunityIsSentOneByteACharacter) {
    SnmpMessage message;
    ASSERT_EQ(BuildSnmpMessage(QStringLiteral(" caf\u00e9 "), "1.3.6", SnmpGetRequest, 1, message),
              SnmpBuildError::None);
    EXPECT_EQ(hexOf(message.Community), hexOf(hex("63 61 66 E9")));
    // Only blanks: an empty community.
    ASSERT_EQ(BuildSnmpMessage("   ", "1.3.6", SnmpGetRequest, 1, message), SnmpBuildError::None);
    EXPECT_TRUE(message.Community.isEmpty());
    EXPECT_TRUE(EncodeSnmpMessage(message).startsWith(hex("30 1A 02 01 00 04 00 A0")));
}

TEST(SnmpOid, FollowsComparesComponentByComponent) {
    const struct {
        const char *answered;
        const char *asked;
        bool follows;
    } cases[] = {
        {"1.3.6.1.2.1.1.2.0", "1.3.6.1.2.1.1.1.0", true},
        {"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.1.", true},    // the first object of a branch
        {"1.3.6.1.2.1.1.10.0", "1.3.6.1.2.1.1.9.1", true},  // numbers, not texts
        {"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.1.0", false},  // an agent that repeats itself
        {"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.2.0", false},  // one that goes back
        {"1.3.6.1.2.1", "1.3.6.1.2.1.1", false},
        {"", "1.3.6", false},
        {"1.3.6.1", "1", false},
        // An answer that cannot be asked for in turn ends a walk.
        {"1.3.6.1.2.1.1.18446744073709551617", "1.3.6.1.2.1.1.1.0", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SnmpOidFollows(c.answered, c.asked), c.follows) << c.answered << " after " << c.asked;
    }
    EXPECT_EQ(SnmpOidText(*ParseSnmpOid(" 1.3.6.1.4.1.311. ")), QStringLiteral("1.3.6.1.4.1.311"));
}

TEST(SnmpOid, WithinComparesWholeComponents) {
    const struct {
        const char *oid;
        const char *branch;
        bool within;
    } cases[] = {
        {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1", true},
        {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.", true},
        {"1.3.6.1.2.1.1", "1.3.6.1.2.1.1.", true},  // the branch itself
        {"1.3.6.1.2.1.10.7.2.1.1", "1.3.6.1.2.1.1", false},
        {"1.3.6.1.2.1.11.1.0", "1.3.6.1.2.1.1.", false},
        {"1.3.6.1.2.1.2.1.0", "1.3.6.1.2.1.1", false},
        {"1.3.6.1.2.1", "1.3.6.1.2.1.1", false},  // the parent
        // Components of any size, as agents may name them.
        {"1.3.6.1.2.1.1.18446744073709551617.3", "1.3.6.1.2.1.1", true},
        {"1.3.6.1.2.1.18446744073709551617.3", "1.3.6.1.2.1.1", false},
        {"1.3.6.1.2.1.1.1", "1.3.6.1.2.1.001", true},
        {"1.3.6.1.2.1.1x.1", "1.3.6.1.2.1.1", false},
        {"3.1.5", "3.1", false},
        {"", "1.3.6", false},
        {"1.3.6.1", "", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SnmpOidWithin(c.oid, c.branch), c.within) << c.oid << " within " << c.branch;
    }
}

}  // namespace
}  // namespace kox
