#include "probes/DottedAddress.h"
#include "probes/ModPing.h"
#include "probes/Resolver.h"
#include "probes/Status1.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace kox {
namespace {

TEST(SocketStateText, EveryStateAndOutsideTheTable) {
    const std::pair<int, const char *> cases[] = {
        {0, "X No Host        "},    {1, "? Connection Open"},   {2, "? Listening      "},
        {3, "~ pending        "},    {4, "~ Resolving Host "},   {5, "? Name Resolved  "},
        {6, "X No Response    "},    {7, ". Successful     "},   {8, "- port Closed    "},
        {9, "X Unable to connect "}, {10, "? Unknown State 10"}, {-1, "? Unknown State -1"},
    };
    for (const auto &[state, text] : cases) {
        EXPECT_EQ(SocketStateText(state), QString::fromLatin1(text)) << state;
    }
}

TEST(EchoStatusText, EveryCodeAndUnknownOnes) {
    const std::pair<qint64, const char *> cases[] = {
        {0, ". Successful     "},           {11001, "~ Buffer Too Small....."},
        {11002, "X Network Unreachable.."}, {11003, "X Host Unreachable....."},
        {11004, "X Protocol Unreachable."}, {11005, "X Port Unreachable....."},
        {11006, "X No Resources........."}, {11007, "X Bad Option..........."},
        {11008, "X Hardware Error......."}, {11009, "~ Packet Too Big......."},
        {11010, "X Request Timed Out...."}, {11011, "X Bad Request.........."},
        {11012, "X Bad Route..........."},  {11013, "X TTL Expired.........."},
        {11014, "X TTL Expired.........."}, {11015, "X Parameter Problem...."},
        {11016, "X Source Quench........"}, {11017, "X Option Too Big......."},
        {11018, "X Bad Destination....."},  {11032, "~ Negotiating IPSEC...."},
        {11050, "X General Failure......"}, {-1, "X Unknown Response....."},
        {11019, "X Unknown Response....."}, {1, "X Unknown Response....."},
    };
    for (const auto &[code, text] : cases) {
        EXPECT_EQ(EchoStatusText(code), QString::fromLatin1(text)) << code;
    }
}

TEST(DottedAddress, OnlyPlainDottedQuadsAreAddresses) {
    EXPECT_EQ(parseDottedAddress("127.0.0.1"), std::optional<quint32>(qToBigEndian(0x7f000001U)));
    EXPECT_EQ(parseDottedAddress("10.77.3.2"), std::optional<quint32>(qToBigEndian(0x0a4d0302U)));
    for (const char *text : {"", "0", "999.1.1.1", "localhost", "127.1", "010.0.0.1", "1.2.3.4 ", "1.2.3.4.5",
                             "0x7f.0.0.1", "-1.0.0.0"}) {
        EXPECT_FALSE(parseDottedAddress(QString::fromLatin1(text))) << text;
    }
}

TEST(AddressText, NetworkOrderToDottedText) {
    EXPECT_EQ(AddressText(qToBigEndian(0x7f000001U)), "127.0.0.1");
    EXPECT_EQ(AddressText(qToBigEndian(0xc0a800ffU)), "192.168.0.255");
    EXPECT_EQ(AddressText(0), "0.0.0.0");
}

TEST(MacText, SixBytesAsUpperCaseHexPairs) {
    const QByteArray mac("\x00\x0c\x29\xab\xcd\xef", 6);
    EXPECT_EQ(MacText(mac, "-"), "00-0C-29-AB-CD-EF");
    EXPECT_EQ(MacText(mac, ":"), "00:0C:29:AB:CD:EF");
    EXPECT_EQ(MacText(mac, ""), "000C29ABCDEF");
    EXPECT_EQ(MacText(mac.left(5), "-"), "");
    EXPECT_EQ(MacText(mac + '\x01', "-"), "");
}

}  // namespace
}  // namespace kox
