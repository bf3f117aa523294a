#include "snmp/SnmpPrint.h"
#include "snmp/SnmpResponse.h"

#include <gtest/gtest.h>

namespace kox {
namespace {

QByteArray hex(const char *text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// BER as agents write it, built here on its own so that the decoder is not
// checked against the program's encoder: lengths in the short form, from 128
// in the long form.
QByteArray tlv(quint8 tag, const QByteArray &content) {
    QByteArray out(1, static_cast<char>(tag));
    const qsizetype n = content.size();
    if (n < 0x80) {
        out += static_cast<char>(n);
    } else if (n < 0x100) {
        out += char(0x81);
        out += static_cast<char>(n);
    } else {
        out += char(0x82);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xFF);
    }
    return out + content;
}

struct Reply {
    QByteArray requestId = hex("01");
    int errorStatus = 0;
    int errorIndex = 0;
    QByteArray community = "public";
    QList<QByteArray> bindings;  // each the name's content and the value's TLV

    Reply &bind(const QByteArray &nameContent, const QByteArray &valueTlv) {
        bindings << tlv(0x06, nameContent) + valueTlv;
        return *this;
    }
    QByteArray bytes() const {
        QByteArray list;
        for (const QByteArray &b : bindings) {
            list += tlv(0x30, b);
        }
        const QByteArray pdu = tlv(0x02, requestId) + tlv(0x02, QByteArray(1, char(errorStatus))) +
                               tlv(0x02, QByteArray(1, char(errorIndex))) + tlv(0x30, list);
        return tlv(0x30, tlv(0x02, hex("00")) + tlv(0x04, community) + tlv(0xA2, pdu));
    }
};

QByteArray oneBinding(const char *nameHex, const QByteArray &valueTlv) {
    return Reply{}.bind(hex(nameHex), valueTlv).bytes();
}

const char *const kSysDescr = "2B 06 01 02 01 01 01 00";
const char *const kSysUpTime = "2B 06 01 02 01 01 03 00";
const QString kSysDescrText = QStringLiteral("1.3.6.1.2.1.1.1.0");

TEST(SnmpResponse, ValuesShowByTheirType) {
    const struct {
        const char *what;
        const char *name;
        QByteArray value;
        QString text;
        const char *description;
        const char *oid;
        QString shown = {};  // the row's text, when it is not the value text
    } cases[] = {
        {"TimeTicks", kSysUpTime, hex("43 02 01 05"), "261", "TIMETICKS", "1.3.6.1.2.1.1.3.0",
         "261 (0 days 00:00:02.61)"},
        {"TimeTicks of one day", kSysUpTime, hex("43 04 00 83 D6 00"), "8640000", "TIMETICKS",
         "1.3.6.1.2.1.1.3.0", "8640000 (1 day 00:00:00.00)"},
        {"TimeTicks of weeks", kSysUpTime, hex("43 04 07 5B CD 15"), "123456789", "TIMETICKS",
         "1.3.6.1.2.1.1.3.0", "123456789 (14 days 06:56:07.89)"},
        {"TimeTicks at its top", kSysUpTime, hex("43 05 00 FF FF FF FF"), "4294967295", "TIMETICKS",
         "1.3.6.1.2.1.1.3.0", "4294967295 (497 days 02:27:52.95)"},
        {"Counter", "2B 06 01 02 01 02 02 01 10 02", hex("41 05 00 80 00 00 00"), "2147483648", "COUNTER32",
         "1.3.6.1.2.1.2.2.1.16.2"},
        {"Counter at its top", "2B 06 01 02 01 02 02 01 10 02", hex("41 05 00 FF FF FF FF"), "4294967295",
         "COUNTER32", "1.3.6.1.2.1.2.2.1.16.2"},
        {"Gauge", "2B 06 01 02 01 02 02 01 05 02", hex("42 04 05 F5 E1 00"), "100000000", "GAUGE32",
         "1.3.6.1.2.1.2.2.1.5.2"},
        {"INTEGER -1", "2B 06 01 02 01 02 02 01 08 01", hex("02 01 FF"), "-1", "INTEGER32",
         "1.3.6.1.2.1.2.2.1.8.1"},
        {"INTEGER 255", "2B 06 01 02 01 02 02 01 08 01", hex("02 02 00 FF"), "255", "INTEGER32",
         "1.3.6.1.2.1.2.2.1.8.1"},
        {"INTEGER lowest", "2B 06 01 04 01 09 02 01 39 00", hex("02 04 80 00 00 00"), "-2147483648",
         "INTEGER32", "1.3.6.1.4.1.9.2.1.57.0"},
        {"INTEGER of 9 bytes", "2B 06 01 04 01 09 02 01 39 00", hex("02 09 01 00 00 00 00 00 00 00 00"),
         "18446744073709551616", "INTEGER32", "1.3.6.1.4.1.9.2.1.57.0"},
        {"IpAddress", "2B 06 01 02 01 04 14 01 01 81 40 81 28 01 01", hex("40 04 C0 A8 01 01"), "192.168.1.1",
         "IP ADDRESS", "1.3.6.1.2.1.4.20.1.1.192.168.1.1"},
        {"interface name", "2B 06 01 02 01 02 02 01 02 01", tlv(0x04, "eth0"), "eth0", "STRING",
         "1.3.6.1.2.1.2.2.1.2.1"},
        {"physical address", "2B 06 01 02 01 02 02 01 06 01", hex("04 06 00 C0 F0 28 36 28"), "00C0F0283628",
         "STRING", "1.3.6.1.2.1.2.2.1.6.1"},
        {"a physical address in the address translation table", "2B 06 01 02 01 04 16 01 02 02 0A 4D 00 01",
         hex("04 06 52 54 43 44 45 46"), "525443444546", "STRING", "1.3.6.1.2.1.4.22.1.2.2.10.77.0.1"},
        {"the same bytes in a column that only begins alike", "2B 06 01 02 01 04 16 01 14 02",
         hex("04 06 52 54 43 44 45 46"), "RTCDEF", "STRING", "1.3.6.1.2.1.4.22.1.20.2"},
        {"binary bytes elsewhere", "2B 06 01 02 01 02 02 01 02 01", hex("04 04 41 00 E9 0A"), "41 00 E9 0A",
         "HEX STRING", "1.3.6.1.2.1.2.2.1.2.1"},
        {"DEL is no text", kSysDescr, hex("04 02 41 7F"), "41 7F", "HEX STRING", "1.3.6.1.2.1.1.1.0"},
        {"nor is an 8-bit control", kSysDescr, hex("04 02 41 85"), "41 85", "HEX STRING",
         "1.3.6.1.2.1.1.1.0"},
        {"text with line ends and a TAB", kSysDescr, tlv(0x04, "one\r\ntwo\tthree"), "one\r\ntwo\tthree",
         "STRING", "1.3.6.1.2.1.1.1.0"},
        {"Latin-1 text", kSysDescr, hex("04 04 43 61 66 E9"), QStringLiteral("Caf") + QChar(0xE9), "STRING",
         "1.3.6.1.2.1.1.1.0"},
        {"empty string", kSysDescr, hex("04 00"), "", "STRING", "1.3.6.1.2.1.1.1.0"},
        {"NULL", kSysDescr, hex("05 00"), "NULL ", "NULL: ", "1.3.6.1.2.1.1.1.0"},
        {"sysObjectID", "2B 06 01 02 01 01 02 00", hex("06 08 2B 06 01 04 01 BF 08 03"), "1.3.6.1.4.1.8072.3",
         "OBJECT ID", "1.3.6.1.2.1.1.2.0"},
        {"OID value zero", "2B 06 01 02 01 01 02 00", hex("06 01 00"), "0.0", "OBJECT ID",
         "1.3.6.1.2.1.1.2.0"},
        {"Opaque", kSysDescr, hex("44 07 9F 78 04 3F 80 00 00"), "9F 78 04 3F 80 00 00", "OPAQUE",
         "1.3.6.1.2.1.1.1.0"},
        {"BITS", kSysDescr, hex("03 02 00 80"), "128", "BITS", "1.3.6.1.2.1.1.1.0"},
        {"Counter64", "2B 06 01 02 01 1F 01 01 01 06 02", hex("46 01 07"), "7", "COUNTER64",
         "1.3.6.1.2.1.31.1.1.1.6.2"},
        {"Counter64 past 2^32", "2B 06 01 02 01 1F 01 01 01 06 02", hex("46 05 01 00 00 00 00"), "4294967296",
         "COUNTER64", "1.3.6.1.2.1.31.1.1.1.6.2"},
        {"Counter64 at its top", "2B 06 01 02 01 1F 01 01 01 06 02", hex("46 09 00 FF FF FF FF FF FF FF FF"),
         "18446744073709551615", "COUNTER64", "1.3.6.1.2.1.31.1.1.1.6.2"},
        {"an unlisted type", kSysDescr, hex("47 01 07"), "", "UNKNOWN", "1.3.6.1.2.1.1.1.0"},
        {"no such object", kSysDescr, hex("80 00"), "noSuchObject", "EXCEPTION", "1.3.6.1.2.1.1.1.0"},
        {"no such instance", kSysDescr, hex("81 00"), "noSuchInstance", "EXCEPTION", "1.3.6.1.2.1.1.1.0"},
        {"end of the view", kSysDescr, hex("82 00"), "endOfMibView", "EXCEPTION", "1.3.6.1.2.1.1.1.0"},
        {"enterprise 311", "2B 06 01 04 01 82 37 01", hex("02 01 07"), "7", "INTEGER32", "1.3.6.1.4.1.311.1"},
        {"address with 200", "2B 06 01 02 01 04 14 01 02 0A 4D 00 81 48", hex("02 01 02"), "2", "INTEGER32",
         "1.3.6.1.2.1.4.20.1.2.10.77.0.200"},
        {"names under 2", "88 37 01", hex("02 01 00"), "0", "INTEGER32", "2.999.1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const SnmpResponse r = DecodeSnmpResponse(oneBinding(c.name, c.value), QStringLiteral("1.3.6.1.2.1"));
        ASSERT_TRUE(r.ok()) << r.errorText().toStdString();
        ASSERT_EQ(r.Bindings.size(), 1);
        const QString &text = c.text;
        EXPECT_EQ(r.Bindings[0].Value, text);
        EXPECT_EQ(r.Bindings[0].Shown, c.shown.isEmpty() ? text : c.shown);
        EXPECT_EQ(r.Bindings[0].Description, QString::fromLatin1(c.description));
        EXPECT_EQ(r.Bindings[0].Oid, QString::fromLatin1(c.oid));
        EXPECT_EQ(r.Bindings[0].Type, static_cast<quint8>(c.value[0]));
        EXPECT_EQ(r.ValueText, text);
        EXPECT_EQ(r.Oid, QString::fromLatin1(c.oid));
        EXPECT_EQ(r.rows().size(), 1);
        EXPECT_TRUE(r.Description.isEmpty());
    }
}

// Every sub-identifier shows as the number sent, however large: none wraps
// round to another name. One too long to show stops the decode.
TEST(SnmpResponse, NamesShowEverySubIdentifierExactly) {
    // 2^64 - 1, 2^64 and 2^64 + 1 in base 128: ten groups.
    const char *const max64 = "81 FF FF FF FF FF FF FF FF 7F";
    const char *const pow64 = "82 80 80 80 80 80 80 80 80 00";
    const char *const pow64plus1 = "82 80 80 80 80 80 80 80 80 01";
    const struct {
        const char *what;
        QByteArray name;
        const char *oid;  // nullptr: the decode stops
    } cases[] = {
        {"2^32 - 1", hex("2B 8F FF FF FF 7F"), "1.3.4294967295"},
        {"2^32", hex("2B 90 80 80 80 00"), "1.3.4294967296"},
        {"2^63 - 1, the largest in nine groups", hex("2B FF FF FF FF FF FF FF FF 7F"),
         "1.3.9223372036854775807"},
        {"2^64 - 1", hex("2B") + hex(max64), "1.3.18446744073709551615"},
        {"2^64", hex("2B") + hex(pow64), "1.3.18446744073709551616"},
        {"2^64 + 1", hex("2B") + hex(pow64plus1) + hex("01"), "1.3.18446744073709551617.1"},
        {"2^64 + 1 as the first: 2 and 2^64 - 79", hex(pow64plus1), "2.18446744073709551537"},
        {"10^20 as the first, a borrow across two limbs", hex("8A EB E3 D7 C5 D6 98 C0 80 00"),
         "2.99999999999999999920"},
        {"leading zero groups", hex("2B 80 80 80 80 80 80 80 80 80 80 80 05"), "1.3.5"},
        {"32 groups of 7 bits", hex("2B") + QByteArray(31, char(0xFF)) + hex("7F"),
         "1.3.26959946667150639794667015087019630673637144422540572481103610249215"},
        {"33 groups", hex("2B 81") + QByteArray(31, char(0x80)) + hex("00"), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const SnmpResponse r = DecodeSnmpResponse(Reply{}.bind(c.name, hex("05 00")).bytes(), kSysDescrText);
        if (!c.oid) {
            EXPECT_EQ(r.Error, SnmpDecodeError::BadName);
            EXPECT_EQ(r.errorText(), QStringLiteral("name too long to show"));
            EXPECT_EQ(r.Oid, kSysDescrText);
            EXPECT_TRUE(r.Bindings.isEmpty());
            continue;
        }
        ASSERT_TRUE(r.ok()) << r.errorText().toStdString();
        EXPECT_EQ(r.Oid, QString::fromLatin1(c.oid));
    }
}

TEST(SnmpResponse, AgentErrorShowsTheEchoedNullWithItsStatus) {
    Reply reply;
    reply.requestId = hex("12 34 56 78");
    reply.errorStatus = 2;  // noSuchName
    reply.errorIndex = 1;
    reply.bind(hex("2B 06 01 02 01 01 63 00"), hex("05 00"));
    const SnmpResponse r = DecodeSnmpResponse(reply.bytes());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.PduType, 0xA2);
    EXPECT_EQ(r.RequestId, 0x12345678);
    EXPECT_EQ(r.ErrorStatus, 2);
    EXPECT_EQ(r.ErrorIndex, 1);
    EXPECT_EQ(r.ValueText, QStringLiteral("NULL "));
    EXPECT_EQ(r.Bindings[0].Description, QStringLiteral("NULL: "));
    EXPECT_EQ(r.Oid, QStringLiteral("1.3.6.1.2.1.1.99.0"));

    reply.requestId = hex("FF FF FF FE");
    EXPECT_EQ(DecodeSnmpResponse(reply.bytes()).RequestId, -2);
    reply.requestId = QByteArray();  // unreadable: no request-id
    EXPECT_FALSE(DecodeSnmpResponse(reply.bytes()).RequestId);
}

TEST(SnmpResponse, PresetDescriptionNamesOnlyTheNextBinding) {
    const QByteArray mtu = oneBinding("2B 06 01 02 01 02 02 01 04 02", hex("02 02 05 DC"));
    const SnmpResponse preset = DecodeSnmpResponse(mtu, {}, QStringLiteral("MTU"));
    EXPECT_EQ(preset.Bindings[0].Description, QStringLiteral("MTU"));
    EXPECT_EQ(preset.ValueText, QStringLiteral("1500"));
    EXPECT_TRUE(preset.Description.isEmpty());
    EXPECT_EQ(DecodeSnmpResponse(mtu).Bindings[0].Description, QStringLiteral("INTEGER32"));

    // Two bindings in one reply: the preset is the first one's.
    Reply two;
    two.bind(hex("2B 06 01 02 01 02 02 01 04 02"), hex("02 02 05 DC"));
    two.bind(hex(kSysUpTime), hex("43 01 09"));
    const SnmpResponse both = DecodeSnmpResponse(two.bytes(), {}, QStringLiteral("MTU"));
    ASSERT_EQ(both.Bindings.size(), 2);
    EXPECT_EQ(both.Bindings[0].Description, QStringLiteral("MTU"));
    EXPECT_EQ(both.Bindings[1].Description, QStringLiteral("TIMETICKS"));
    EXPECT_EQ(both.ValueText, QStringLiteral("9"));
    EXPECT_EQ(both.Oid, QStringLiteral("1.3.6.1.2.1.1.3.0"));
}

TEST(SnmpResponse, QuietDecodeAddsNoRowsButStillAnswers) {
    const SnmpResponse r = DecodeSnmpResponse(oneBinding(kSysUpTime, hex("43 02 01 05")),
                                              QStringLiteral("1.3.6"), QString(), true);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.Quiet);
    EXPECT_TRUE(r.rows().isEmpty());
    EXPECT_EQ(r.Bindings.size(), 1);
    EXPECT_EQ(r.ValueText, QStringLiteral("261"));
    EXPECT_EQ(r.Oid, QStringLiteral("1.3.6.1.2.1.1.3.0"));
}

TEST(SnmpResponse, LongFormLengthsAreRead) {
    // 136 bytes: the message length in the long form (30 81 85), the PDU,
    // binding-list and binding lengths one byte each.
    const QByteArray text95(95, 'd');
    const QByteArray reply136 = oneBinding(kSysDescr, tlv(0x04, text95));
    ASSERT_EQ(reply136.size(), 136);
    ASSERT_EQ(reply136.left(3), hex("30 81 85"));
    ASSERT_EQ(static_cast<quint8>(reply136[15]), 120);  // the PDU length
    const SnmpResponse r136 = DecodeSnmpResponse(reply136);
    ASSERT_TRUE(r136.ok()) << r136.errorText().toStdString();
    EXPECT_EQ(r136.ValueText, QString::fromLatin1(text95));

    // A 300-character string, its length written 82 01 2C; every length
    // around it in the long form as well.
    QByteArray text300;
    for (int i = 0; i < 300; ++i) {
        text300 += static_cast<char>('a' + i % 26);
    }
    const QByteArray reply300 = oneBinding(kSysDescr, tlv(0x04, text300));
    ASSERT_TRUE(reply300.contains(hex("04 82 01 2C")));
    const SnmpResponse r300 = DecodeSnmpResponse(reply300);
    ASSERT_TRUE(r300.ok()) << r300.errorText().toStdString();
    EXPECT_EQ(r300.ValueText, QString::fromLatin1(text300));
    EXPECT_EQ(r300.Oid, QStringLiteral("1.3.6.1.2.1.1.1.0"));
}

// Around the edge of the short form, each length field of a string value and
// of the three sequences around it in the form its size asks for.
TEST(SnmpResponse, LengthsAtTheEdgeOfTheShortFormAreRead) {
    const struct {
        int size;
        const char *field;
    } cases[] = {
        {127, "04 7F"}, {128, "04 81 80"}, {129, "04 81 81"}, {255, "04 81 FF"}, {256, "04 82 01 00"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray text(c.size, 'v');
        const QByteArray reply = oneBinding(kSysDescr, tlv(0x04, text));
        ASSERT_TRUE(reply.contains(hex(c.field) + text));
        const SnmpResponse r = DecodeSnmpResponse(reply);
        ASSERT_TRUE(r.ok()) << r.errorText().toStdString();
        EXPECT_EQ(r.ValueText, QString::fromLatin1(text));
        EXPECT_EQ(r.Oid, QStringLiteral("1.3.6.1.2.1.1.1.0"));
    }
    // The message itself 128 bytes long, written 30 81 80.
    const QByteArray text90(90, 'm');
    const QByteArray reply = oneBinding(kSysDescr, tlv(0x04, text90));
    ASSERT_EQ(reply.left(3), hex("30 81 80"));
    const SnmpResponse r = DecodeSnmpResponse(reply);
    ASSERT_TRUE(r.ok()) << r.errorText().toStdString();
    EXPECT_EQ(r.ValueText, QString::fromLatin1(text90));
}

TEST(SnmpResponse, ReplyCutShortStopsWithWhatItHadDecoded) {
    const QByteArray whole = oneBinding(kSysUpTime, hex("43 02 01 05"));
    const QString before = QStringLiteral("1.3.6.1.2.1.1.2.0");
    for (qsizetype size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        const SnmpResponse r = DecodeSnmpResponse(whole.left(size), before);
        EXPECT_EQ(r.Error, SnmpDecodeError::TooShort);
        EXPECT_EQ(r.errorText(), QStringLiteral("reply too short"));
        EXPECT_TRUE(r.Bindings.isEmpty());
        EXPECT_TRUE(r.ValueText.isEmpty());
        EXPECT_EQ(r.Oid, before);
    }
    // A value whose length points past the end: the name read before it
    // stays the current OID.
    const SnmpResponse value = DecodeSnmpResponse(oneBinding(kSysUpTime, hex("43 05 01 05")), before);
    EXPECT_EQ(value.Error, SnmpDecodeError::TooShort);
    EXPECT_TRUE(value.Bindings.isEmpty());
    EXPECT_EQ(value.Oid, QStringLiteral("1.3.6.1.2.1.1.3.0"));
    // A second binding cut short keeps the first.
    Reply two;
    two.bind(hex(kSysDescr), tlv(0x04, "x"));
    two.bind(hex(kSysUpTime), hex("43 05 01 05"));
    const SnmpResponse cut = DecodeSnmpResponse(two.bytes());
    EXPECT_EQ(cut.Error, SnmpDecodeError::TooShort);
    ASSERT_EQ(cut.Bindings.size(), 1);
    EXPECT_EQ(cut.ValueText, QStringLiteral("x"));
    EXPECT_EQ(cut.Oid, QStringLiteral("1.3.6.1.2.1.1.3.0"));
}

TEST(SnmpResponse, LengthFieldsOfOtherFormsStopTheDecode) {
    for (const char *field : {"80", "90", "FF"}) {
        QByteArray bytes = oneBinding(kSysDescr, hex("05 00"));
        bytes[1] = static_cast<char>(QByteArray::fromHex(field)[0]);
        EXPECT_EQ(DecodeSnmpResponse(bytes).Error, SnmpDecodeError::BadLength) << field;
    }
    // A long form whose bytes claim more than the datagram holds.
    QByteArray huge = oneBinding(kSysDescr, hex("05 00"));
    huge.replace(1, 1, hex("8F FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF"));
    EXPECT_EQ(DecodeSnmpResponse(huge).Error, SnmpDecodeError::TooShort);
}

TEST(SnmpResponse, HexTextToNumber) {
    const struct {
        const char *text;
        double number;
    } cases[] = {
        {"", 0},    {"0105", 261}, {"FF", 255}, {"00FFFFFFFF", 4294967295.0}, {"ff", 0},
        {"1G", 16}, {"-1", -1},    {"1-", -16}, {"7FFFFFFF", 2147483647.0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HexTextToNumber(QString::fromLatin1(c.text)), c.number) << c.text;
    }
}

}  // namespace
}  // namespace kox
