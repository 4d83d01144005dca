/*
 * Tests the V-family codec: the exact discovery request, decoding of camera answers, and the
 * network-setting command. `vAnswer` lays out an answer at fixed offsets after a 23-byte header,
 * whose little-endian payload length at offset 15 picks the short (65) or long (195) form.
 * `shortAnswerRecord` is what the short form decodes to, and each answer test changes bytes from
 * there. `setCommand` and `kAddressTail` rebuild the expected setting datagram by hand, so a
 * change to the encoder's layout shows up here byte for byte.
 */
#include "tests/unit/TestSupport.h"
#include "core/DeviceFamily.h"
#include "protocols/VCodec.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace {

// A zero-padded text field of the given width.
QByteArray field(std::string_view text, qsizetype width)
{
    // resize pads with zero bytes, or cuts at a byte (not a character) when the text is longer
    // than the width.
    QByteArray out(text.data(), static_cast<qsizetype>(text.size()));
    out.resize(width, '\0');
    return out;
}

void putLe32(QByteArray &buf, qsizetype offset, std::uint32_t v)
{
    // Least significant byte first, so 65 is written as 41 00 00 00 in hex.
    put(buf, offset,
        bytesOf({int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24)}));
}

// ---- Discovery request -------------------------------------------------------------------

TEST(VSearch, RequestIsExact)
{
    // The payload length 4 sits at offset 15 as a little-endian value, followed by the four
    // payload bytes.
    EXPECT_EQ(encodeVSearch(), bytesOf({'M', 'O', '_', 'I', 0, 0,          //
                                        0, 0, 0, 0, 0, 0, 0, 0, 0,         // 6..14
                                        4, 0, 0, 0,                        // payload length
                                        0, 0, 0, 0,                        // 19..22
                                        0, 0, 0, 1}));
}

// ---- Discovery answer --------------------------------------------------------------------

// A camera's answer with the given payload length; the DDNS fields are filled only when the
// datagram has room for them.
QByteArray vAnswer(std::uint32_t payloadLength, int dhcpByte = 1)
{
    // The full long form is built first and then cut to 23 + payloadLength. With 65, that is 88
    // bytes: byte 87 survives, but both DDNS fields are dropped.
    QByteArray d(23 + 195, '\0');
    put(d, 0, "MO_I");
    // The message code is 16 bits little-endian at offset 4. The rejection test sets byte 5 to
    // make it 0x0101.
    d[4] = 1;
    putLe32(d, 15, payloadLength);
    put(d, 23, field("0011aabbccdd", 13));
    put(d, 36, field("C\xc3\xa2mera 1", 21));
    put(d, 57, bytesOf({192, 168, 1, 88}));
    put(d, 61, bytesOf({255, 255, 255, 0}));
    put(d, 65, bytesOf({192, 168, 1, 1}));
    put(d, 69, bytesOf({8, 8, 4, 4}));
    put(d, 73, bytesOf({9, 9, 9, 9})); // not read
    put(d, 77, bytesOf({1, 2, 3, 4}));
    put(d, 81, bytesOf({5, 6, 7, 8}));
    // 0x1F90 big-endian is port 8080.
    put(d, 85, bytesOf({0x1F, 0x90}));
    d[87] = static_cast<char>(dhcpByte);
    put(d, 88, field("ddns.example.net", 65));
    put(d, 153, field("duser", 65));
    d.resize(23 + payloadLength);
    return d;
}

// szFmtMac is the MAC in upper case, szVersion joins the two four-byte groups with ':', and IpAss
// 2 marks DHCP as not reported by the short form.
DeviceRecord shortAnswerRecord()
{
    DeviceRecord d;
    d.szMac = "0011aabbccdd";
    d.szFmtMac = "0011AABBCCDD";
    d.szName = "C\xc3\xa2mera 1";
    d.szIP = "192.168.1.88";
    d.szSubMask = "255.255.255.0";
    d.szGateway = "192.168.1.1";
    d.szDnsServer = "8.8.4.4";
    d.szVersion = "1.2.3.4:5.6.7.8";
    d.Port = 8080;
    d.IpAss = 2;
    d.nDevType = 2;
    d.nCnt = 5;
    return d;
}

TEST(VAnswer, ShortPayloadLeavesDhcpUnknownAndNoDdns)
{
    // Byte 87 lies inside the 65-byte payload but is the DHCP flag only in the long form.
    const QByteArray datagram = vAnswer(65, 1);
    ASSERT_EQ(datagram.size(), 88);
    const auto dev = decodeVAnswer(datagram);
    ASSERT_TRUE(dev.has_value());
    // recordDiff gives an empty string when every field matches.
    EXPECT_EQ(recordDiff(*dev, shortAnswerRecord()), "");
}

TEST(VAnswer, ShortPayloadIgnoresBytesAfterIt)
{
    QByteArray datagram = vAnswer(195, 1);
    // The datagram still holds all 218 bytes, but the header says 65. The decoder must go by the
    // header, so the DHCP flag and the DDNS texts past byte 88 are not read.
    putLe32(datagram, 15, 65);
    const auto dev = decodeVAnswer(datagram);
    ASSERT_TRUE(dev.has_value());
    EXPECT_EQ(recordDiff(*dev, shortAnswerRecord()), "");
}

TEST(VAnswer, LongPayloadReadsDhcpFlagAndDdns)
{
    struct Case {
        int dhcpByte;
        std::uint8_t ipAss;
    };
    // Only a flag byte of 1 gives IpAss 1; 0, 2 and 0xFF all give 0.
    for (const Case c : {Case{1, 1}, Case{0, 0}, Case{2, 0}, Case{0xFF, 0}}) {
        SCOPED_TRACE(c.dhcpByte);
        DeviceRecord want = shortAnswerRecord();
        want.IpAss = c.ipAss;
        want.szDDnsServer = "ddns.example.net";
        want.szDDnsUser = "duser";
        const auto dev = decodeVAnswer(vAnswer(195, c.dhcpByte));
        ASSERT_TRUE(dev.has_value());
        EXPECT_EQ(recordDiff(*dev, want), "");
    }
}

// Fields filled to their full width have no terminating zero. The decoder must stop at the field
// width, so the 21-byte name does not run into the IP bytes that follow.
TEST(VAnswer, FullTextFieldsHaveNoTerminatingZero)
{
    QByteArray datagram = vAnswer(195);
    put(datagram, 23, QByteArray(13, 'M'));
    put(datagram, 36, QByteArray(21, 'N'));
    put(datagram, 88, QByteArray(65, 'S'));
    put(datagram, 153, QByteArray(65, 'U'));
    const auto dev = decodeVAnswer(datagram);
    ASSERT_TRUE(dev.has_value());
    EXPECT_EQ(dev->szMac, std::string(13, 'M'));
    EXPECT_EQ(dev->szName, std::string(21, 'N'));
    EXPECT_EQ(dev->szDDnsServer, std::string(65, 'S'));
    EXPECT_EQ(dev->szDDnsUser, std::string(65, 'U'));
    EXPECT_EQ(dev->szIP, "192.168.1.88");
}

TEST(VAnswer, MacDisplayFormOfSeparatedMac)
{
    QByteArray datagram = vAnswer(65);
    // The display form drops separators and upper-cases: "00-11-aa-bb-c" becomes "0011AABBC".
    put(datagram, 23, field("00-11-aa-bb-c", 13));
    const auto dev = decodeVAnswer(datagram);
    ASSERT_TRUE(dev.has_value());
    EXPECT_EQ(dev->szMac, "00-11-aa-bb-c");
    EXPECT_EQ(dev->szFmtMac, "0011AABBC");
}

TEST(VAnswer, PortIsBigEndian)
{
    QByteArray datagram = vAnswer(65);
    put(datagram, 85, bytesOf({0x00, 0x50}));
    const auto dev = decodeVAnswer(datagram);
    ASSERT_TRUE(dev.has_value());
    EXPECT_EQ(dev->Port, 80);
}

TEST(VAnswer, TruncatedDatagramReadsMissingBytesAsZero)
{
    // Ends right after the IP address.
    QByteArray datagram = vAnswer(65);
    datagram.truncate(61);
    DeviceRecord want = shortAnswerRecord();
    want.szSubMask = "0.0.0.0";
    want.szGateway = "0.0.0.0";
    want.szDnsServer = "0.0.0.0";
    want.szVersion = "0.0.0.0:0.0.0.0";
    want.Port = 0;
    const auto dev = decodeVAnswer(datagram);
    ASSERT_TRUE(dev.has_value());
    EXPECT_EQ(recordDiff(*dev, want), "");
}

TEST(VAnswer, OtherMessagesAreIgnored)
{
    // Only payload lengths 65 and 195 are accepted, and all four length bytes count: 65 + 0x100 is
    // 321, not 65.
    QByteArray wrongLength = vAnswer(195);
    putLe32(wrongLength, 15, 66);
    QByteArray lengthHighByte = vAnswer(195);
    putLe32(lengthHighByte, 15, 65 + 0x100);
    QByteArray codeHighByte = vAnswer(195);
    codeHighByte[5] = 1; // 16-bit code 0x0101
    QByteArray zeroLength = vAnswer(195);
    putLe32(zeroLength, 15, 0);
    QByteArray noMagic = vAnswer(195);
    put(noMagic, 0, "MO_X");

    DeviceRecord target;
    target.szMac = "0011aabbccdd";
    target.szIP = "192.168.1.99";
    target.szSubMask = "255.255.255.0";
    target.szGateway = "192.168.1.1";
    target.szDnsServer = "8.8.8.8";
    // The program's own setting datagram must not be taken for an answer, even though it shares
    // the magic and header layout.
    const SettingCommands ownCommand = encodeVSetting(target, {"admin", ""});
    ASSERT_TRUE(!ownCommand.badAddress);

    const struct {
        const char *what;
        QByteArray datagram;
    } cases[] = {
        {"empty", QByteArray()},
        {"own request", encodeVSearch()},
        {"own setting command", onlyDatagram(ownCommand)},
        {"payload length 66", wrongLength},
        {"payload length 321", lengthHighByte},
        {"payload length 0", zeroLength},
        {"code 0x0101", codeHighByte},
        {"no MO_I", noMagic},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeVAnswer(c.datagram), std::nullopt);
    }
}

// ---- Network-setting command -------------------------------------------------------------

DeviceRecord newSettings()
{
    // The three fields marked "not carried" must not appear in the command bytes. LayoutIsExact
    // compares every byte.
    DeviceRecord d;
    d.szMac = "0011AABBCCDD";
    d.szIP = "192.168.1.99";
    d.szSubMask = "255.255.255.0";
    d.szGateway = "192.168.1.1";
    d.szDnsServer = "8.8.8.8";
    d.szDnsServer2 = "8.8.4.4"; // not carried
    d.szName = "ignored";       // not carried
    d.IpAss = 1;                // not carried
    d.Port = 8080;
    return d;
}

QByteArray setCommand(const QByteArray &mac, const QByteArray &user, const QByteArray &pwd,
                      const QByteArray &tail)
{
    // A 27-byte header with code 2 and payload length 61 at offset 15. MAC, user and password take
    // 13 bytes each, and the tail 18, for 84 bytes in all: 61 is 84 - 23.
    return bytesOf({'M', 'O', '_', 'I', 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 61, 0, 0, 0, 0, 0, 0, 0,
                    0, 0, 0, 0}) +
           mac + user + pwd + tail;
}

// IP, mask, gateway and DNS, four bytes each in that order, then port 8080 big-endian.
const QByteArray kAddressTail = bytesOf({192, 168, 1, 99,  //
                                         255, 255, 255, 0, //
                                         192, 168, 1, 1,   //
                                         8, 8, 8, 8,       //
                                         0x1F, 0x90});

TEST(VSetCommand, LayoutIsExact)
{
    const SettingCommands cmd = encodeVSetting(newSettings(), {"admin", "secret"});
    EXPECT_TRUE(!cmd.badAddress);
    EXPECT_EQ(badFieldOf(cmd), "");
    ASSERT_EQ(onlyDatagram(cmd).size(), kVSetCmdSize);
    EXPECT_EQ(onlyDatagram(cmd), setCommand(field("0011AABBCCDD", 13), field("admin", 13),
                                    field("secret", 13), kAddressTail));
}

TEST(VSetCommand, TextsAreCutToThirteenBytesAtCharacterBoundaries)
{
    DeviceRecord d = newSettings();
    d.szMac = "00:11:aa:bb:cc:dd";
    // The user's last character takes two bytes and would end at byte 14, so it is dropped whole
    // and one zero pads the field. The password fills all 13 bytes with no zero. The MAC is cut as
    // given, not reformatted.
    const SettingCommands cmd = encodeVSetting(d, {"abcdefghijkl\xc3\xa9", "0123456789abc"});
    ASSERT_TRUE(!cmd.badAddress);
    EXPECT_EQ(onlyDatagram(cmd), setCommand(QByteArray("00:11:aa:bb:c"), field("abcdefghijkl", 13),
                                    QByteArray("0123456789abc"), kAddressTail));
}

TEST(VSetCommand, PortIsBigEndian)
{
    DeviceRecord d = newSettings();
    d.Port = 80;
    const SettingCommands cmd = encodeVSetting(d, {"admin", ""});
    ASSERT_EQ(onlyDatagram(cmd).size(), kVSetCmdSize);
    // The port is the last two of the 84 bytes.
    EXPECT_EQ(onlyDatagram(cmd).mid(82), bytesOf({0x00, 0x50}));
}

TEST(VSetCommand, BadAddressNamesTheFieldAndGivesNoBytes)
{
    struct Case {
        const char *field;
        void (*edit)(DeviceRecord &);
    };
    // A non-digit, an octet over 255, three octets, an empty octet and an empty text are each
    // rejected. The failing field is named and no datagram is built.
    const Case cases[] = {
        {"szIP", [](DeviceRecord &d) { d.szIP = "192.168.1.x"; }},
        {"szIP", [](DeviceRecord &d) { d.szIP = "192.168.1.300"; }},
        {"szSubMask", [](DeviceRecord &d) { d.szSubMask = "255.255.255"; }},
        {"szGateway", [](DeviceRecord &d) { d.szGateway = "192.168..1"; }},
        {"szDnsServer", [](DeviceRecord &d) { d.szDnsServer = ""; }},
    };
    for (const Case &c : cases) {
        DeviceRecord d = newSettings();
        c.edit(d);
        SCOPED_TRACE(c.field);
        const SettingCommands cmd = encodeVSetting(d, {"admin", "secret"});
        EXPECT_FALSE(!cmd.badAddress);
        EXPECT_EQ(badFieldOf(cmd), c.field);
        EXPECT_TRUE(onlyDatagram(cmd).isEmpty());
    }
}

} // namespace
