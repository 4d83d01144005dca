/*
 * Tests the R6 codec by building datagrams byte for byte and checking the decoded records and the
 * encoded requests against them. A datagram starts with an 8-byte header: two 0x10 bytes, a
 * little-endian code at offset 2 and a little-endian payload length at offset 6. Network blocks of
 * 128 bytes follow, laid out by WireBlock: one after the header in queries, two in a modify
 * (current then new), and one after two status bytes in a discovery answer. Decoded records are
 * compared with recordDiff, where an empty string means no field differs. The merge tests then
 * check which fields of a decoded query answer may overwrite a list entry, and what the merge
 * functions return.
 */
#include "tests/unit/TestSupport.h"
#include "core/DeviceFamily.h"
#include "protocols/R6Codec.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

// Writes the low byte first and keeps only the low 16 bits. For example, 0x8F01 becomes 01 8F and
// 70000 becomes 0x70 0x11, because 70000 - 65536 = 4464 = 0x1170.
void putLe16(QByteArray &buf, qsizetype offset, int v)
{
    put(buf, offset, {v & 0xFF, (v >> 8) & 0xFF});
}

// Returns a zero-filled buffer of `size` bytes, so everything a test does not write reads as zero.
// Bytes 4 and 5 are never set. Every caller here passes a payload length of size - 8, for example
// 132 and 140.
QByteArray header(int code, int payloadLength, qsizetype size)
{
    QByteArray d(size, '\0');
    put(d, 0, {0x10, 0x10});
    putLe16(d, 2, code);
    putLe16(d, 6, payloadLength);
    return d;
}

// A network block as it appears on the wire, written out field by field. Texts are given
// exactly as they must appear (already cut to their field).
struct WireBlock {
    // The five address texts take 16 bytes each, at offsets 0, 16, 32, 48 and 64. Shorter texts
    // are padded with the zeros that are already in the buffer.
    std::string ip = "192.168.1.50";
    std::string mask = "255.255.255.0";
    std::string gateway = "192.168.1.1";
    std::string dns1 = "8.8.8.8";
    std::string dns2 = "8.8.4.4";
    int port = 80;
    int ddnsPort = 30000;
    int mediaPort = 9000;
    int multicastPort = 9100;
    // The MAC occupies 6 bytes at offset 88. Bytes 94 and 95 are left as they are, which is zero
    // here.
    std::array<std::uint8_t, 6> mac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xFE};
    // The serial is 7 raw bytes at offset 96. The decoder renders them as 14 lowercase hex digits,
    // "0123456789abcd".
    std::array<std::uint8_t, 7> serial{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD};
    // One byte at offset 103. The decoder maps only 0x01 to IpAss 1 and also keeps the byte itself
    // as text.
    int dhcp = 0x01;
    // The name field runs from offset 104 to the end of the 128-byte block, so it holds 24 bytes.
    std::string name = "Lobby";

    // The buffer must already hold at + 128 bytes. The replace calls swap equal lengths, so the
    // buffer size never changes, and any bytes this method skips keep what the caller put there.
    void writeTo(QByteArray &buf, qsizetype at) const
    {
        put(buf, at + 0, ip);
        put(buf, at + 16, mask);
        put(buf, at + 32, gateway);
        put(buf, at + 48, dns1);
        put(buf, at + 64, dns2);
        putLe16(buf, at + 80, port);
        putLe16(buf, at + 82, ddnsPort);
        putLe16(buf, at + 84, mediaPort);
        putLe16(buf, at + 86, multicastPort);
        buf.replace(at + 88, 6, QByteArray(reinterpret_cast<const char *>(mac.data()), 6));
        buf.replace(at + 96, 7, QByteArray(reinterpret_cast<const char *>(serial.data()), 7));
        buf[at + 103] = static_cast<char>(dhcp);
        put(buf, at + 104, name);
    }
};

// The record that WireBlock's defaults stand for.
DeviceRecord blockRecord()
{
    // The MAC is expected in lowercase with colons, and the serial as hex text. nDevType and nCnt
    // are left unset because each answer kind sets its own values.
    DeviceRecord d;
    d.szIP = "192.168.1.50";
    d.szSubMask = "255.255.255.0";
    d.szGateway = "192.168.1.1";
    d.szDnsServer = "8.8.8.8";
    d.szDnsServer2 = "8.8.4.4";
    d.Port = 80;
    d.nDDNSPort = 30000;
    d.DataPort = 9000;
    d.MultiPort = 9100;
    d.szMac = "00:1a:2b:3c:4d:fe";
    d.szSN = "0123456789abcd";
    // The decoder stores the raw DHCP byte as a one-character szPPPoeUser string, next to the
    // IpAss it derives from that byte.
    d.szPPPoeUser = std::string(1, '\x01');
    d.IpAss = 1;
    d.szName = "Lobby";
    return d;
}

// Total size 140 = 8 header + 2 status + 2 unread + 128 block, and the payload length is 132. A
// status of 0 is the only value the decoder accepts as an answer.
QByteArray discoveryAnswer(const WireBlock &block = {}, int status = 0)
{
    QByteArray d = header(0x8F01, 132, 140);
    putLe16(d, 8, status);
    put(d, 10, {0xAA, 0xBB}); // not read
    block.writeTo(d, 12);
    return d;
}

// ---- Discovery ---------------------------------------------------------------------------

TEST(R6Search, RequestIsExact)
{
    // The search request is just a header: code 0x0F01 written low byte first, and a payload
    // length of 0.
    EXPECT_EQ(encodeR6Search(), bytesOf({0x10, 0x10, 0x01, 0x0F, 0x00, 0x00, 0x00, 0x00}));
}

TEST(R6Answer, DiscoveryFillsTheNetworkFields)
{
    DeviceRecord dev;
    EXPECT_EQ(decodeR6Datagram(discoveryAnswer(), dev), R6Answer::Discovery);
    DeviceRecord want = blockRecord();
    // The decoder itself sets these two values for a discovery answer; they are not read from the
    // datagram.
    want.nDevType = 7;
    want.nCnt = 10;
    EXPECT_EQ(recordDiff(dev, want), "");
}

// Only 0x01 counts as an assigned address. The value 0x02 gives IpAss 0 but is still kept
// unchanged in the flag text.
TEST(R6Answer, DhcpFlagByte)
{
    struct Case {
        int byte;
        std::uint8_t ipAss;
        std::string flag;
    };
    const Case cases[] = {
        {0x01, 1, std::string(1, '\x01')},
        {0x00, 0, std::string(1, '\0')},
        {0x02, 0, std::string(1, '\x02')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.byte);
        WireBlock block;
        block.dhcp = c.byte;
        DeviceRecord dev;
        ASSERT_EQ(decodeR6Datagram(discoveryAnswer(block), dev), R6Answer::Discovery);
        EXPECT_EQ(dev.IpAss, c.ipAss);
        EXPECT_EQ(dev.szPPPoeUser, c.flag);
    }
}

// A text that fills its whole field has no terminating zero. The decoder must stop at the field
// width; otherwise the IP would run on into the mask and dns2 into the port bytes.
TEST(R6Answer, FullTextFieldsHaveNoTerminatingZero)
{
    WireBlock block;
    block.ip = std::string(16, '1');
    block.dns2 = std::string(16, '2');
    block.name = "ABCDEFGHIJKLMNOPQRSTUVWX";
    DeviceRecord dev;
    ASSERT_EQ(decodeR6Datagram(discoveryAnswer(block), dev), R6Answer::Discovery);
    EXPECT_EQ(dev.szIP, std::string(16, '1'));
    EXPECT_EQ(dev.szSubMask, "255.255.255.0");
    EXPECT_EQ(dev.szDnsServer2, std::string(16, '2'));
    EXPECT_EQ(dev.Port, 80);
    EXPECT_EQ(dev.szName, "ABCDEFGHIJKLMNOPQRSTUVWX");
}

TEST(R6Answer, TruncatedDiscoveryReadsMissingBytesAsZero)
{
    QByteArray d = discoveryAnswer();
    // This keeps the 12 bytes before the block plus the 16-byte IP. Every later field is read as
    // if its bytes were zero, so the MAC and serial come out as zero digits and the ports as 0,
    // and the datagram still decodes as a discovery answer.
    d.truncate(12 + 16); // up to the end of the IP address
    DeviceRecord dev;
    ASSERT_EQ(decodeR6Datagram(d, dev), R6Answer::Discovery);
    DeviceRecord want;
    want.szIP = "192.168.1.50";
    want.szMac = "00:00:00:00:00:00";
    want.szSN = "00000000000000";
    want.szPPPoeUser = std::string(1, '\0');
    want.nDevType = 7;
    want.nCnt = 10;
    EXPECT_EQ(recordDiff(dev, want), "");
}

TEST(R6Answer, DatagramsThatAreNotAnswersAreIgnored)
{
    // Any non-zero status makes the datagram ignored, including one where only the high byte is
    // set.
    QByteArray statusOne = discoveryAnswer({}, 1);
    QByteArray statusHighByte = discoveryAnswer({}, 0x0100);
    QByteArray zeroLength = discoveryAnswer();
    // The code and the block are unchanged here. A payload length of 0 alone is enough for the
    // datagram to be ignored.
    putLe16(zeroLength, 6, 0);
    QByteArray unknownCode = discoveryAnswer();
    putLe16(unknownCode, 2, 0x8F02);

    const struct {
        const char *what;
        QByteArray datagram;
    } cases[] = {
        {"empty", QByteArray()},
        {"status 1", statusOne},
        {"status 0x0100", statusHighByte},
        {"payload length 0", zeroLength},
        {"code 0x8F02", unknownCode},
        {"own search", encodeR6Search()},
        {"own query", encodeR6Query(blockRecord(), R6ExtraParams)},
        {"own modify", onlyDatagram(encodeR6Modify(blockRecord(), blockRecord()))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRecord dev;
        EXPECT_EQ(decodeR6Datagram(c.datagram, dev), R6Answer::Ignored);
    }
}

// ---- Query answers -----------------------------------------------------------------------

QByteArray extraParamsAnswer()
{
    // This is the extra-parameter answer with code 0x8F0F: the device block at offset 8, then the
    // extra block at offset 136, for 480 bytes in total. Each extra field ends where the next one
    // begins, so the account has 6 bytes, the DDNS server 30, the multicast IP 32, and so on.
    QByteArray d = header(0x8F0F, 472, 480);
    WireBlock{}.writeTo(d, 8);
    const qsizetype x = 136;
    put(d, x + 0, "AB1234"); // fills its 6 bytes
    put(d, x + 6, "ddns.example.net");
    put(d, x + 36, "239.255.42.42");
    // The resolution and the DDNS login interval are little-endian 16-bit values at extra offsets
    // 68 and 70.
    putLe16(d, x + 68, 0x0102);
    putLe16(d, x + 70, 600);
    put(d, x + 72, "cam.example.net");
    put(d, x + 136, "duser");
    put(d, x + 200, "dpass");
    put(d, x + 264, "pppoe-secret");
    put(d, x + 296, "00-1A-2B-3C-4D-FE");
    // This field starts at extra offset 328 and is never decoded. The expected record below has no
    // field that it would fill.
    put(d, x + 328, "not read at all!");
    return d;
}

// From the device block, only the MAC and the serial are taken. Its IP, mask, ports and name stay
// at their defaults. An extra-parameter answer sets nCnt to 5, not 10.
TEST(R6Answer, ExtraParametersReadOnlyMacSerialAndTheExtraBlock)
{
    DeviceRecord dev;
    EXPECT_EQ(decodeR6Datagram(extraParamsAnswer(), dev), R6Answer::ExtraParams);
    DeviceRecord want;
    want.szMac = "00:1a:2b:3c:4d:fe";
    want.szSN = "0123456789abcd";
    want.szAcc = "AB1234";
    want.szDDnsServer = "ddns.example.net";
    want.szMultiIP = "239.255.42.42";
    want.nResolution = 0x0102;
    want.nLoginDDNSInterval = 600;
    want.szDDnsHost = "cam.example.net";
    want.szDDnsUser = "duser";
    want.szDDnsPwd = "dpass";
    want.szPPPoePwd = "pppoe-secret";
    want.szFmtMac = "00-1A-2B-3C-4D-FE";
    want.nDevType = 7;
    want.nCnt = 5;
    EXPECT_EQ(recordDiff(dev, want), "");
}

TEST(R6Answer, VersionAnswers)
{
    struct Case {
        int code;
        R6Answer kind;
        std::string version;
        std::string webVersion;
    };
    const Case cases[] = {
        {0x8F12, R6Answer::SoftVersion, "V5.1.2.3", ""},
        {0x8F13, R6Answer::WebVersion, "", "V5.1.2.3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // The version answer is 152 bytes: the device block, then 16 bytes of version text at
        // offset 136. Code 0x8F12 fills szVersion, and 0x8F13 fills szPwd.
        QByteArray d = header(c.code, 144, 152);
        WireBlock{}.writeTo(d, 8);
        put(d, 136, "V5.1.2.3");
        DeviceRecord dev;
        EXPECT_EQ(decodeR6Datagram(d, dev), c.kind);
        EXPECT_EQ(dev.szMac, "00:1a:2b:3c:4d:fe");
        EXPECT_EQ(dev.szVersion, c.version);
        EXPECT_EQ(dev.szPwd, c.webVersion);

        // A version text filling all 16 bytes.
        put(d, 136, "0123456789ABCDEF");
        DeviceRecord full;
        // A fresh record is used here so that the earlier decode leaves nothing behind in it.
        decodeR6Datagram(d, full);
        // Only one of the two fields is ever filled, so their concatenation tests both code paths
        // with a single expectation.
        EXPECT_EQ(full.szVersion + full.szPwd, "0123456789ABCDEF");
    }
}

// ---- Requests ----------------------------------------------------------------------------

TEST(R6Query, EachQueryCarriesTheDeviceBlock)
{
    for (std::uint16_t code : {R6ExtraParams, R6SoftVersion, R6WebVersion}) {
        SCOPED_TRACE(code);
        // Every query is the header with a payload length of 128, followed by the record's block
        // at offset 8, for 136 bytes. The MAC therefore lands at 8 + 88 = 96.
        QByteArray want = header(code, 128, 136);
        WireBlock{}.writeTo(want, 8);
        const QByteArray query = encodeR6Query(blockRecord(), code);
        ASSERT_EQ(query.size(), kR6QuerySize);
        EXPECT_EQ(query, want);
        EXPECT_EQ(query.mid(96, 6), bytesOf({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xFE}));
    }
}

TEST(R6Query, AddressAssignmentAndDdnsPortAsWritten)
{
    struct Case {
        std::uint8_t ipAss;
        // The wire byte at block offset 103 is derived from IpAss alone: 1 gives 0x01, and any
        // other value gives 0x00. The flag text is set to the opposite on purpose, to show that it
        // is ignored.
        std::string flagText; // what the record's one-character flag says; not what is sent
        int wireByte;
    };
    const Case cases[] = {
        {1, std::string(1, '\0'), 0x01},
        {0, std::string(1, '\x01'), 0x00},
        {2, std::string(1, '\x01'), 0x00},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.ipAss));
        DeviceRecord dev = blockRecord();
        dev.IpAss = c.ipAss;
        dev.szPPPoeUser = c.flagText;
        // Only the low 16 bits are sent: 0x1170 goes out as 0x70 0x11 at block offset 82.
        dev.nDDNSPort = 70000; // low 16 bits: 4464
        const QByteArray query = encodeR6Query(dev, R6ExtraParams);
        ASSERT_EQ(query.size(), kR6QuerySize);
        EXPECT_EQ(static_cast<std::uint8_t>(query[8 + 103]), c.wireByte);
        EXPECT_EQ(query.mid(8 + 82, 2), bytesOf({0x70, 0x11}));
    }
}

TEST(R6Modify, CurrentThenNewSettings)
{
    DeviceRecord oldInfo = blockRecord();
    DeviceRecord newInfo = blockRecord();
    newInfo.szIP = "10.0.0.5";
    newInfo.szSubMask = "255.0.0.0";
    newInfo.szGateway = "10.0.0.1";
    newInfo.szDnsServer = "1.1.1.1";
    newInfo.szDnsServer2 = "";
    newInfo.Port = 8080;
    newInfo.IpAss = 0;
    newInfo.szName = "Hall";

    // A modify is 264 bytes: the current settings at offset 8 and the new ones at offset 136. The
    // MAC and serial sit at offsets 96/224 and 104/232.
    QByteArray want = header(0x0F02, 256, 264);
    WireBlock{}.writeTo(want, 8);
    WireBlock changed;
    changed.ip = "10.0.0.5";
    changed.mask = "255.0.0.0";
    changed.gateway = "10.0.0.1";
    changed.dns1 = "1.1.1.1";
    // An empty text leaves all 16 bytes of its field zero.
    changed.dns2 = "";
    changed.port = 8080;
    changed.dhcp = 0x00;
    changed.name = "Hall";
    changed.writeTo(want, 136);

    const QByteArray modify = onlyDatagram(encodeR6Modify(oldInfo, newInfo));
    ASSERT_EQ(modify.size(), kR6ModifySize);
    EXPECT_EQ(modify, want);
    EXPECT_EQ(modify.mid(96, 6), modify.mid(224, 6));   // MAC in both blocks
    EXPECT_EQ(modify.mid(104, 7), bytesOf({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD}));
    EXPECT_EQ(modify.mid(232, 7), modify.mid(104, 7)); // serial in both blocks
}

TEST(R6Modify, LongNamesAreCutWithoutTouchingTheNextField)
{
    DeviceRecord oldInfo = blockRecord();
    oldInfo.szName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"; // 30 characters
    DeviceRecord newInfo = blockRecord();
    newInfo.szIP = "10.0.0.5";
    // The name field holds 24 bytes. The old name is cut at 24 characters. The new name's two-byte
    // é would start at byte 23 and end past the field, so it is dropped whole rather than split.
    newInfo.szName = "ABCDEFGHIJKLMNOPQRSTUVW\xc3\xa9"; // 25 bytes, last character 2 bytes

    QByteArray want = header(0x0F02, 256, 264);
    WireBlock cutOld;
    cutOld.name = "ABCDEFGHIJKLMNOPQRSTUVWX";
    cutOld.writeTo(want, 8);
    WireBlock cutNew;
    cutNew.ip = "10.0.0.5";
    cutNew.name = "ABCDEFGHIJKLMNOPQRSTUVW"; // the é does not fit: its byte stays zero
    cutNew.writeTo(want, 136);

    const QByteArray modify = onlyDatagram(encodeR6Modify(oldInfo, newInfo));
    ASSERT_EQ(modify.size(), kR6ModifySize);
    EXPECT_EQ(modify, want);
    EXPECT_EQ(modify.mid(136, 8), QByteArray("10.0.0.5"));
    // Byte 263 = 136 + 104 + 23 is the last byte of the new name field. It stays zero because the
    // é was not written.
    EXPECT_EQ(modify[263], '\0');
}

TEST(R6Modify, BadNewAddressBuildsNothing)
{
    DeviceRecord newInfo = blockRecord();
    // The value 256 does not fit in an octet, so the mask fails the check. The failing field is
    // reported, and no datagram is produced.
    newInfo.szSubMask = "255.255.255.256";
    const SettingCommands cmd = encodeR6Modify(blockRecord(), newInfo);
    EXPECT_EQ(badFieldOf(cmd), "szSubMask");
    EXPECT_TRUE(onlyDatagram(cmd).isEmpty());
    // The current settings come from the camera and are sent back as they are.
    DeviceRecord oldInfo = blockRecord();
    oldInfo.szGateway = "unknown";
    // The current settings are not validated: even a gateway that is not an address leaves
    // badAddress unset.
    EXPECT_TRUE(!encodeR6Modify(oldInfo, blockRecord()).badAddress);
}

TEST(R6Modify, TextsAreCutToSixteenBytes)
{
    DeviceRecord newInfo = blockRecord();
    // Only the first 16 of the 19 characters are written, and the next field, dns1 at offset 48,
    // remains intact.
    newInfo.szGateway = "192.168.100.1000000"; // 19 characters
    QByteArray block(kR6BlockSize, '\0');
    writeR6NetBlock(block, 0, newInfo);
    EXPECT_EQ(block.mid(32, 16), QByteArray("192.168.100.1000"));
    EXPECT_EQ(block.mid(48, 7), QByteArray("8.8.8.8"));
}

// ---- Merging query answers into an entry -------------------------------------------------

DeviceRecord entryRecord()
{
    // The list entry already holds old values for every extra field and both versions. This shows
    // exactly which fields a merge overwrites.
    DeviceRecord d = blockRecord();
    d.nDevType = 7;
    d.nCnt = 3;
    d.szAcc = "OLD001";
    d.szDDnsServer = "old.example.net";
    d.szMultiIP = "239.0.0.1";
    d.nResolution = 1;
    d.nLoginDDNSInterval = 60;
    d.szDDnsHost = "old-host";
    d.szDDnsUser = "olduser";
    d.szDDnsPwd = "oldpass";
    d.szPPPoePwd = "oldpppoe";
    d.szFmtMac = "old-fmt";
    d.szVersion = "V1";
    d.szPwd = "W1";
    return d;
}

// An extra-parameter answer as decoded: MAC, serial and the ten extra fields only.
DeviceRecord extraAnswer()
{
    DeviceRecord d;
    d.szMac = "00:1a:2b:3c:4d:fe";
    // The serial differs from the entry's. The merge must not copy it, and the tests check that no
    // field outside the ten changes.
    d.szSN = "ffffffffffffff";
    d.nDevType = 7;
    d.nCnt = 5;
    d.szAcc = "AB1234";
    d.szDDnsServer = "ddns.example.net";
    d.szMultiIP = "239.255.42.42";
    d.nResolution = 3;
    d.nLoginDDNSInterval = 600;
    d.szDDnsHost = "cam.example.net";
    d.szDDnsUser = "duser";
    d.szDDnsPwd = "dpass";
    d.szPPPoePwd = "pppoe-secret";
    d.szFmtMac = "00-1A-2B-3C-4D-FE";
    return d;
}

// These are the ten fields that r6MergeExtraParams is expected to copy; the tests build their
// wanted records with this list.
void copyExtraFields(DeviceRecord &to, const DeviceRecord &from)
{
    to.szDDnsServer = from.szDDnsServer;
    to.nLoginDDNSInterval = from.nLoginDDNSInterval;
    to.szDDnsUser = from.szDDnsUser;
    to.szDDnsPwd = from.szDDnsPwd;
    to.szDDnsHost = from.szDDnsHost;
    to.szFmtMac = from.szFmtMac;
    to.szPPPoePwd = from.szPPPoePwd;
    to.nResolution = from.nResolution;
    to.szMultiIP = from.szMultiIP;
    to.szAcc = from.szAcc;
}

TEST(R6Merge, ExtraParametersCopyTheTenFieldsAndNothingElse)
{
    DeviceRecord entry = entryRecord();
    // The merge returns true because at least one of the ten fields differs. It also sets nCnt to
    // 10 whatever the answer's nCnt is.
    EXPECT_TRUE(r6MergeExtraParams(entry, extraAnswer()));

    DeviceRecord want = entryRecord();
    copyExtraFields(want, extraAnswer());
    want.nCnt = 10;
    EXPECT_EQ(recordDiff(entry, want), "");

    // The same answer again changes nothing shown but still refreshes the count.
    entry.nCnt = 4;
    // The result is false because the ten fields already match. nCnt is still reset, going from 4
    // back to 10.
    EXPECT_FALSE(r6MergeExtraParams(entry, extraAnswer()));
    EXPECT_EQ(entry.nCnt, 10);
    EXPECT_EQ(recordDiff(entry, want), "");
}

TEST(R6Merge, AnyOneOfTheTenFieldsCountsAsAChange)
{
    struct Case {
        const char *field;
        void (*edit)(DeviceRecord &);
    };
    const Case cases[] = {
        {"szDDnsServer", [](DeviceRecord &d) { d.szDDnsServer = "x"; }},
        {"nLoginDDNSInterval", [](DeviceRecord &d) { d.nLoginDDNSInterval = 1; }},
        {"szDDnsUser", [](DeviceRecord &d) { d.szDDnsUser = "x"; }},
        {"szDDnsPwd", [](DeviceRecord &d) { d.szDDnsPwd = "x"; }},
        {"szDDnsHost", [](DeviceRecord &d) { d.szDDnsHost = "x"; }},
        {"szFmtMac", [](DeviceRecord &d) { d.szFmtMac = "x"; }},
        {"szPPPoePwd", [](DeviceRecord &d) { d.szPPPoePwd = "x"; }},
        {"nResolution", [](DeviceRecord &d) { d.nResolution = 9; }},
        {"szMultiIP", [](DeviceRecord &d) { d.szMultiIP = "x"; }},
        {"szAcc", [](DeviceRecord &d) { d.szAcc = "x"; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        DeviceRecord entry = entryRecord();
        // The entry starts equal to the answer on all ten fields, so only the one edited field can
        // cause the true result.
        copyExtraFields(entry, extraAnswer());
        DeviceRecord answer = extraAnswer();
        c.edit(answer);

        EXPECT_TRUE(r6MergeExtraParams(entry, answer));
        DeviceRecord want = entryRecord();
        copyExtraFields(want, answer);
        want.nCnt = 10;
        EXPECT_EQ(recordDiff(entry, want), "");
    }
}

TEST(R6Merge, FieldsOutsideTheTenAreNoChange)
{
    DeviceRecord entry = entryRecord();
    copyExtraFields(entry, extraAnswer());
    DeviceRecord answer = extraAnswer();
    answer.szIP = "10.9.9.9";
    answer.szName = "Other";
    answer.Port = 1;
    answer.szVersion = "V9";

    // The ten fields match, so the result is false; IP, name, port and version differ but are
    // neither copied nor counted. nCnt is still refreshed.
    EXPECT_FALSE(r6MergeExtraParams(entry, answer));
    EXPECT_EQ(entry.szIP, "192.168.1.50");
    EXPECT_EQ(entry.szName, "Lobby");
    EXPECT_EQ(entry.Port, 80);
    EXPECT_EQ(entry.szVersion, "V1");
    EXPECT_EQ(entry.nCnt, 10);
}

TEST(R6Merge, VersionsCopyOnlyTheirOwnField)
{
    DeviceRecord answer;
    answer.szMac = "00:1a:2b:3c:4d:fe";
    answer.szIP = "10.9.9.9";
    answer.szVersion = "V2";
    answer.szPwd = "W2";

    DeviceRecord entry = entryRecord();
    // The soft-version merge copies only szVersion and sets nCnt to 5. The web-version merge below
    // copies only szPwd. On a repeat, both return false and still set nCnt back to 5.
    EXPECT_TRUE(r6MergeSoftVersion(entry, answer));
    DeviceRecord want = entryRecord();
    want.szVersion = "V2";
    want.nCnt = 5;
    EXPECT_EQ(recordDiff(entry, want), "");
    entry.nCnt = 9;
    EXPECT_FALSE(r6MergeSoftVersion(entry, answer));
    EXPECT_EQ(entry.nCnt, 5);

    entry = entryRecord();
    EXPECT_TRUE(r6MergeWebVersion(entry, answer));
    want = entryRecord();
    want.szPwd = "W2";
    want.nCnt = 5;
    EXPECT_EQ(recordDiff(entry, want), "");
    entry.nCnt = 9;
    EXPECT_FALSE(r6MergeWebVersion(entry, answer));
    EXPECT_EQ(entry.nCnt, 5);
}

} // namespace
