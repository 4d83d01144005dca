/*
 * Checks the V3 camera codec: the exact discovery request, how one answer datagram is decoded into
 * a DeviceRecord, and which datagrams are turned away. It also checks when an edited record counts
 * as changed, and the HTTP URLs built to save network settings and to reboot. The answer tests
 * build one fully filled datagram and the record it must yield, then alter copies of it. The
 * settings tests start from that record with port 81 and from an edited copy.
 */
#include "tests/unit/TestSupport.h"
#include "core/DeviceFamily.h"
#include "protocols/V3Codec.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace {

// ---- Discovery ---------------------------------------------------------------------------

TEST(V3Search, RequestIsExact)
{
    EXPECT_EQ(encodeV3Search(), bytesOf({0x44, 0x48, 0x01, 0x01}));
}

// The five address texts sit in 16-byte slots from offset 4 to 68, followed by six MAC bytes at 84
// and two port bytes at 90. The serial and the name follow in 32-byte slots at 92 and 124, and all
// other bytes stay zero.
QByteArray v3Answer()
{
    QByteArray d(kV3AnswerSize, '\0');
    put(d, 0, "DH\x02\x01");
    put(d, 4, "192.168.1.77");
    put(d, 20, "255.255.255.0");
    put(d, 36, "192.168.1.1");
    put(d, 52, "8.8.8.8");
    put(d, 68, "1.1.1.1");
    d.replace(84, 6, bytesOf({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xFE}));
    d.replace(90, 2, bytesOf({0x90, 0x1F})); // 8080, little-endian
    put(d, 92, "CAMX-123456-ABCDE");
    put(d, 124, "Front door");
    // Fields the program does not read; filled so that reading them would show.
    put(d, 156, "9.9.9.9");
    put(d, 172, "8.8.8.8.8");
    put(d, 188, "admin");
    put(d, 221, "secret");
    put(d, 254, "\x01\x02");
    put(d, 256, "xyz");
    put(d, 259, "other text here");
    return d;
}

// The record the decoder must produce from v3Answer: the MAC in lower-case colon form, the serial
// copied into DeviceID as well, nDevType 9 and IpAss 0.
DeviceRecord v3Record()
{
    DeviceRecord d;
    d.szIP = "192.168.1.77";
    d.szSubMask = "255.255.255.0";
    d.szGateway = "192.168.1.1";
    d.szDnsServer = "8.8.8.8";
    d.szDnsServer2 = "1.1.1.1";
    d.szMac = "00:1a:2b:3c:4d:fe";
    d.Port = 8080;
    d.szSN = "CAMX-123456-ABCDE";
    d.DeviceID = "CAMX-123456-ABCDE";
    d.szName = "Front door";
    d.nDevType = 9;
    d.IpAss = 0;
    return d;
}

TEST(V3Answer, EveryFieldLandsInItsPlace)
{
    const auto dev = decodeV3Answer(v3Answer());
    ASSERT_TRUE(dev.has_value());
    // An empty diff means every compared field matches.
    EXPECT_EQ(recordDiff(*dev, v3Record()), "");
}

// A slot filled to its full width has no zero byte, so the decoder must stop at the slot's end.
// For example, sixteen '1's at offset 20 run right up to the gateway slot at 36.
TEST(V3Answer, FullTextFieldsHaveNoTerminatingZero)
{
    QByteArray d = v3Answer();
    put(d, 20, std::string(16, '1'));
    put(d, 92, std::string(32, 'U'));
    put(d, 124, std::string(32, 'N'));
    const auto dev = decodeV3Answer(d);
    ASSERT_TRUE(dev.has_value());
    EXPECT_EQ(dev->szSubMask, std::string(16, '1'));
    EXPECT_EQ(dev->szSN, std::string(32, 'U'));
    EXPECT_EQ(dev->DeviceID, std::string(32, 'U'));
    EXPECT_EQ(dev->szName, std::string(32, 'N'));
}

// Any datagram on the port could pose as a camera; only one that names a camera's MAC and a
// dotted address becomes an entry.
TEST(V3Answer, OnlyAnswersThatIdentifyACameraAreListed)
{
    QByteArray noMac = v3Answer();
    put(noMac, 84, QByteArray(6, '\0'));
    QByteArray badIp = v3Answer();
    // The explicit length also writes the zero after the shorter text, so the old address's last
    // character does not stay behind it.
    put(badIp, 4, std::string("19x.168.1.7\0", 12));
    QByteArray leadingZero = v3Answer();
    put(leadingZero, 4, std::string("1.2.3.04\0", 9));
    QByteArray junk(279, '\0');
    // A fixed byte pattern, so a failure repeats on every run.
    for (qsizetype i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    struct Case {
        const char *name;
        QByteArray datagram;
        bool listed;
    };
    // A cut at 92 bytes still ends after the MAC (84 to 89) and the port (90 to 91), so that
    // answer is listed. A cut at 86 holds only part of the MAC.
    const Case cases[] = {
        {"seven bytes", QByteArray("DH\x01\x01" "192", 7), false},
        {"cut before the MAC", v3Answer().left(86), false},
        {"MAC all zero", noMac, false},
        {"address not dotted", badIp, false},
        {"address with a leading zero", leadingZero, false},
        {"junk", junk, false},
        {"whole answer", v3Answer(), true},
        {"cut after the MAC and port", v3Answer().left(92), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeV3Answer(c.datagram).has_value(), c.listed);
    }
}

// Bytes past the record must not change any decoded field.
TEST(V3Answer, LongerDatagramReadsOnlyTheRecord)
{
    QByteArray d = v3Answer();
    d.append(QByteArray(40, 'z'));
    const auto dev = decodeV3Answer(d);
    ASSERT_TRUE(dev.has_value());
    EXPECT_EQ(recordDiff(*dev, v3Record()), "");
}

// Six bytes hold only the header and two characters of an address. The four-byte search request
// must never be taken for an answer.
TEST(V3Answer, SixBytesOrFewerAreIgnored)
{
    EXPECT_EQ(decodeV3Answer(QByteArray()), std::nullopt);
    EXPECT_EQ(decodeV3Answer(encodeV3Search()), std::nullopt);
    EXPECT_EQ(decodeV3Answer(QByteArray("DH\x01\x01"
                                        "19",
                                        6)),
              std::nullopt);
}

// ---- Settings over HTTP ------------------------------------------------------------------

DeviceRecord current()
{
    // Port 81 puts an explicit port into the URLs and differs from the edited 8080.
    DeviceRecord d = v3Record();
    d.Port = 81;
    return d;
}

// Every field the settings request carries is changed, the second DNS server to empty, so each
// value in the URL can be told from the current one.
DeviceRecord edited()
{
    DeviceRecord d = current();
    d.szIP = "192.168.1.78";
    d.szSubMask = "255.255.0.0";
    d.szGateway = "192.168.1.254";
    d.szDnsServer = "9.9.9.9";
    d.szDnsServer2 = "";
    d.Port = 8080;
    return d;
}

// Each case changes one field of a copy of current(). szName, IpAss and the DDNS and version
// fields change nothing in the comparison.
TEST(V3Settings, DifferOnlyForFieldsThePageCarries)
{
    struct Case {
        const char *field;
        void (*edit)(DeviceRecord &);
        bool differ;
    };
    const Case cases[] = {
        {"nothing", [](DeviceRecord &) {}, false},
        {"szMac", [](DeviceRecord &d) { d.szMac = "00:1a:2b:3c:4d:ff"; }, true},
        {"szIP", [](DeviceRecord &d) { d.szIP = "192.168.1.78"; }, true},
        {"szName", [](DeviceRecord &d) { d.szName = "Back door"; }, false}, // not in the request
        {"szSubMask", [](DeviceRecord &d) { d.szSubMask = "255.0.0.0"; }, true},
        {"szGateway", [](DeviceRecord &d) { d.szGateway = "192.168.1.254"; }, true},
        {"Port", [](DeviceRecord &d) { d.Port = 82; }, true},
        {"szDnsServer", [](DeviceRecord &d) { d.szDnsServer = "9.9.9.9"; }, true},
        {"szDnsServer2", [](DeviceRecord &d) { d.szDnsServer2 = ""; }, true},
        {"IpAss", [](DeviceRecord &d) { d.IpAss = 1; }, false},
        {"szDDnsUser", [](DeviceRecord &d) { d.szDDnsUser = "u"; }, false},
        {"szVersion", [](DeviceRecord &d) { d.szVersion = "2"; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        DeviceRecord changed = current();
        c.edit(changed);
        EXPECT_EQ(v3SettingsDiffer(current(), changed), c.differ);
    }
}

TEST(V3Settings, UrlGoesToTheCurrentAddressWithTheNewValues)
{
    // The URL's host and port come from the current record, where the camera listens now; the
    // query values come from the edited one.
    EXPECT_EQ(v3SettingsUrl(current(), edited(), {"admin", "secret"}),
              "http://192.168.1.77:81/set_network.cgi?ipaddr=192.168.1.78&mask=255.255.0.0"
              "&gateway=192.168.1.254&dns1=9.9.9.9&dns2=&dhcp=0&port=8080&loginuse=admin"
              "&loginpas=secret");
}

TEST(V3Settings, RebootUrl)
{
    EXPECT_EQ(v3RebootUrl(current(), {"admin", "secret"}),
              "http://192.168.1.77:81/reboot.cgi?user=admin&pwd=secret");
}

TEST(V3Settings, QueryValuesArePercentEncoded)
{
    struct Case {
        std::string raw;
        std::string encoded;
    };
    // Unreserved characters and the listed sub-delimiters stay as typed, and '/' stays too. Space,
    // '&', '=', '?', '#', '+', '%' and other bytes become upper-case %XX; a two-byte UTF-8 letter
    // becomes two escapes.
    const Case cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"p&ss", "p%26ss"},
        {"a b", "a%20b"},
        {"#+", "%23%2B"},
        {"=/?%", "%3D/%3F%25"},
        {"s\xc3\xa9nha", "s%C3%A9nha"},
        {"p!a*s$s@(w),o;r:d'[]", "p!a*s$s@(w),o;r:d'[]"}, // as typed: some cameras compare raw
        {"{|}^`\\<>\"", "%7B%7C%7D%5E%60%5C%3C%3E%22"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(v3SettingsUrl(current(), edited(), {"ad min", c.raw}),
                  "http://192.168.1.77:81/set_network.cgi?ipaddr=192.168.1.78&mask=255.255.0.0"
                  "&gateway=192.168.1.254&dns1=9.9.9.9&dns2=&dhcp=0&port=8080&loginuse=ad%20min"
                  "&loginpas=" +
                      c.encoded);
        EXPECT_EQ(v3RebootUrl(current(), {"ad min", c.raw}),
                  "http://192.168.1.77:81/reboot.cgi?user=ad%20min&pwd=" + c.encoded);
    }
}

TEST(V3Settings, AddressValuesAreEncodedToo)
{
    DeviceRecord d = edited();
    // The '&' and '=' inside this value must be escaped, so it cannot add a dhcp parameter of its
    // own.
    d.szDnsServer = "8.8.8.8&dhcp=1";
    EXPECT_EQ(v3SettingsUrl(current(), d, {"admin", "x"}),
              "http://192.168.1.77:81/set_network.cgi?ipaddr=192.168.1.78&mask=255.255.0.0"
              "&gateway=192.168.1.254&dns1=8.8.8.8%26dhcp%3D1&dns2=&dhcp=0&port=8080"
              "&loginuse=admin&loginpas=x");
}

} // namespace
