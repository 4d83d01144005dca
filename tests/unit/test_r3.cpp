/*
 * Tests the codec for the family named R3: the discovery request, key lookup in "key=value" answer
 * text, decoding an answer into a DeviceRecord, encoding setting commands whose Content-Length
 * counts bytes, and choosing commands for an edit. Answers are built from ordered item lists and
 * compared field by field with an expected record. Commands are compared with full texts assembled
 * by command(). r3SettingCommands compares a current and an edited record and emits one datagram
 * per changed group, told apart by CSeq: 2 network, 3 HTTP port, 4 name, 5 DDNS. When one of them
 * is due, every address in the network group must be valid before anything goes out.
 */
#include "tests/unit/TestSupport.h"
#include "core/DeviceFamily.h"
#include "protocols/R3Codec.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// One client id serves both as the id written into every request and command and as the id an
// answer must carry to be accepted; answers carrying another id are rejected below.
const std::string kClientId = "0f8fad5b-d9cb-469f-a165-70867728950e";

std::string str(const QByteArray &bytes)
{
    return bytes.toStdString();
}

// ---- Discovery request -------------------------------------------------------------------

TEST(R3Search, RequestIsExact)
{
    // The request carries CSeq 1 and Content-Length 0, and ends with the empty line after the
    // headers, with no body.
    EXPECT_EQ(str(encodeR3Search(kClientId)),
              "SEARCH * HDS/1.0\r\nCSeq:1\r\nClient-ID:0f8fad5b-d9cb-469f-a165-70867728950e\r\n"
              "Accept-Type:text/HDP\r\nContent-Length:0\r\n\r\n");
}

// ---- Item lookup -------------------------------------------------------------------------

TEST(R3ItemValue, ValueRunsFromTheEqualsSignToTheNextCarriageReturn)
{
    struct Case {
        std::string text;
        std::string key;
        std::string value;
    };
    // A value runs from the first '=' after the key up to CR or the end of the text, so a lone LF
    // stays inside it and a second '=' is part of the value. A missing key, a key in other case,
    // or a key without '=' all give an empty string. Of two equal keys the first wins.
    const Case cases[] = {
        {"a=1\r\nb=22\r\n", "b", "22"},
        {"a=1\r\nb=22", "b", "22"},               // last item without CR
        {"a=x\ny\r\nb=2\r\n", "a", "x\ny"},       // only CR ends a value
        {"a=\r\nb=2\r\n", "a", ""},
        {"a=1=2\r\n", "a", "1=2"},
        {"key", "key", ""},                       // no '=' after the key
        {"a=1\r\nb=2\r\n", "zz", ""},             // absent key: empty, not the first item
        {"a=1\r\nb=2\r\n", "B", ""},              // case-sensitive
        {"b=1\r\nb=2\r\n", "b", "1"},             // the first of two lines
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " key " + c.key);
        EXPECT_EQ(r3ItemValue(c.text, c.key), c.value);
    }
}

TEST(R3ItemValue, KeyCountsOnlyAtTheStartOfALineAndRightBeforeItsEqualsSign)
{
    struct Case {
        std::string text;
        std::string key;
        std::string value;
    };
    // A key matches only at the start of the text or right after LF (an LF-only break or the
    // status line counts), and only when '=' follows at once, so "Http-Port", "MACHINE", "MAC ="
    // and "MAC=" inside a value are all skipped.
    const Case cases[] = {
        {"Http-Port=80\r\nPort=81\r\n", "Port", "81"},               // end of a longer key
        {"Name=MASKED\r\nIP=1.2.3.4\r\nMASK=255.0.0.0\r\n", "MASK", "255.0.0.0"},
        {"Name=MAC=1\r\nMAC=2\r\n", "MAC", "2"},                     // "key=" inside a value
        {"Name=x\nMAC=1\r\nMAC=2\r\n", "MAC", "2"},                 // after LF alone
        {"Name=MAC=1\r\n", "MAC", ""},                                // only inside a value
        {"MACHINE=1\r\nMAC=2\r\n", "MAC", "2"},                      // key is a longer key's start
        {"MAC =1\r\nMAC=2\r\n", "MAC", "2"},                         // blank before '='
        {"HDS/1.0 200 OK\r\nIP=1.2.3.4\r\n", "IP", "1.2.3.4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " key " + c.key);
        EXPECT_EQ(r3ItemValue(c.text, c.key), c.value);
    }
}

TEST(R3ItemValue, ValueIsCutAt256Characters)
{
    // 300 characters are cut to 256, while a value of exactly 256 comes back whole, so 256 is the
    // largest length kept.
    const std::string longValue(300, 'v');
    EXPECT_EQ(r3ItemValue("k=" + longValue + "\r\n", "k"), std::string(256, 'v'));
    EXPECT_EQ(r3ItemValue("k=" + std::string(256, 'w') + "\r\n", "k"), std::string(256, 'w'));
}

// ---- Discovery answer --------------------------------------------------------------------

using Items = std::vector<std::pair<std::string, std::string>>;

Items typicalItems()
{
    // The order matters: answer() writes the items in this order, and the leak tests move one item
    // to the front to put its text before Device-ID.
    return {
        {"Device-ID", "DEV-0001"},
        {"Device-Name", "Porch"},
        {"Device-Model", "X1000"},
        {"IP", "192.168.1.64"},
        {"MASK", "255.255.255.0"},
        {"MAC", "00:11:22:aa:bb:cc"},
        {"Gateway", "192.168.1.1"},
        {"Http-Port", "8080"},
        {"Software-Version", "V2.3.4 build 170101"},
        {"Dhcp", "1"},
        {"Ddns", "1"},
        {"Fdns", "8.8.8.8"},
        {"Sdns", "8.8.4.4"},
        {"DDNS-Enable", "on"},
        {"DDNS-User", "duser"},
        {"DDNS-Passwd", "dpass"},
        {"DDNS-Host", "cam.example.net"},
        {"DDNS-Port", "30000"},
    };
}

QByteArray answer(const Items &items, std::string_view clientId = kClientId,
                  std::string_view status = "HDS/1.0 200 OK")
{
    // The body is the items joined as "key=value\r\n"; Content-Length is body.size(), the byte
    // count of the body alone.
    std::string body;
    for (const auto &[key, value] : items)
        body += key + "=" + value + "\r\n";
    // The default status line and client id make an answer the decoder accepts; the rejection
    // tests swap one of them.
    std::string text = std::string(status) + "\r\nCSeq:1\r\nClient-ID:" + std::string(clientId) +
                       "\r\nContent-Type:text/HDP\r\nContent-Length:" +
                       std::to_string(body.size()) + "\r\n\r\n" + body;
    return QByteArray::fromStdString(text);
}

DeviceRecord typicalRecord()
{
    // The record typicalItems decodes to: Device-ID fills szMultiIP, Device-Model fills szAcc,
    // Fdns and Sdns fill the two DNS servers and DDNS-Enable fills szPPPoeUser. nCnt, nDnsType and
    // nDevType come from no item, yet the decoder must set them to 5, 1 and 6.
    DeviceRecord d;
    d.szMultiIP = "DEV-0001";
    d.szName = "Porch";
    d.szAcc = "X1000";
    d.szIP = "192.168.1.64";
    d.szSubMask = "255.255.255.0";
    d.szMac = "00:11:22:aa:bb:cc";
    d.szGateway = "192.168.1.1";
    d.Port = 8080;
    d.szVersion = "V2.3.4 build 170101";
    d.nCHCount = 1;
    // Dhcp=1 gives both nCHCount 1 and IpAss 1.
    d.IpAss = 1;
    d.nLoginDDNSInterval = 1;
    // Ddns=1 gives nLoginDDNSInterval 1 and turns bDnsServerAuto on.
    d.bDnsServerAuto = true;
    d.szDnsServer = "8.8.8.8";
    d.szDnsServer2 = "8.8.4.4";
    d.szPPPoeUser = "on";
    d.szDDnsUser = "duser";
    d.szDDnsPwd = "dpass";
    d.szDDnsServer = "cam.example.net";
    d.nDDNSPort = 30000;
    d.nCnt = 5;
    d.nDnsType = 1;
    d.nDevType = 6;
    return d;
}

void setItem(Items &items, const std::string &key, const std::string &value)
{
    // Replaces the value of every item with that key and keeps its place; a key not in the list
    // leaves the items unchanged.
    for (auto &item : items)
        if (item.first == key)
            item.second = value;
}

TEST(R3Answer, EveryItemLandsInItsField)
{
    const auto dev = decodeR3Answer(answer(typicalItems()), kClientId);
    ASSERT_TRUE(dev.has_value());
    EXPECT_EQ(recordDiff(*dev, typicalRecord()), "");
}

TEST(R3Answer, NumericItemsAndTheFlagsDerivedFromThem)
{
    struct Case {
        const char *key;
        const char *value;
        void (*expect)(DeviceRecord &);
    };
    // Dhcp: any nonzero number sets IpAss 1 (2 gives nCHCount 2, IpAss 1), and text such as "on"
    // reads as 0. Ddns sets bDnsServerAuto only for exactly 1; 2 leaves it false. A port must be
    // digits only: "80x", "abc" and "" all read 0, so there is no partial parse.
    const Case cases[] = {
        {"Dhcp", "0", [](DeviceRecord &d) { d.nCHCount = 0; d.IpAss = 0; }},
        {"Dhcp", "2", [](DeviceRecord &d) { d.nCHCount = 2; d.IpAss = 1; }},
        {"Dhcp", "on", [](DeviceRecord &d) { d.nCHCount = 0; d.IpAss = 0; }},
        {"Ddns", "0", [](DeviceRecord &d) { d.nLoginDDNSInterval = 0; d.bDnsServerAuto = false; }},
        {"Ddns", "2", [](DeviceRecord &d) { d.nLoginDDNSInterval = 2; d.bDnsServerAuto = false; }},
        {"Http-Port", "abc", [](DeviceRecord &d) { d.Port = 0; }},
        {"Http-Port", "80x", [](DeviceRecord &d) { d.Port = 0; }},
        {"Http-Port", "", [](DeviceRecord &d) { d.Port = 0; }},
        {"DDNS-Port", "x", [](DeviceRecord &d) { d.nDDNSPort = 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        Items items = typicalItems();
        setItem(items, c.key, c.value);
        DeviceRecord want = typicalRecord();
        c.expect(want);
        const auto dev = decodeR3Answer(answer(items), kClientId);
        ASSERT_TRUE(dev.has_value());
        EXPECT_EQ(recordDiff(*dev, want), "");
    }
}

TEST(R3Answer, MissingItemsGiveEmptyTextsAndZeroNumbers)
{
    // Drops four items; the expected record zeroes their fields and also IpAss, which derives from
    // Dhcp, while bDnsServerAuto stays true because Ddns is still sent.
    Items items;
    for (const auto &item : typicalItems())
        if (item.first != "Http-Port" && item.first != "Dhcp" && item.first != "DDNS-Port" &&
            item.first != "Fdns")
            items.push_back(item);
    DeviceRecord want = typicalRecord();
    want.Port = 0;
    want.nCHCount = 0;
    want.IpAss = 0;
    want.nDDNSPort = 0;
    want.szDnsServer.clear();

    const auto dev = decodeR3Answer(answer(items), kClientId);
    ASSERT_TRUE(dev.has_value());
    EXPECT_EQ(recordDiff(*dev, want), "");
}

TEST(R3Answer, ItemNamesInsideNamesAndModelsDoNotLeakIntoOtherFields)
{
    struct Case {
        const char *item;  // the item that carries the text
        std::string text;
        bool itemFirst;    // sent before every other item
    };
    // Each text hides another key, a "key=value" pair or an LF followed by one. If the lookup ever
    // matched inside a value, that key's field would take the wrong value and the record
    // comparison would fail.
    const Case cases[] = {
        {"Device-Name", "MACHINE", false},
        {"Device-Name", "MAC=de:ad:be:ef:00:01", false},
        {"Device-Name", "MASK room", false},
        {"Device-Name", "Gateway hall", false},
        {"Device-Name", "IP=10.0.0.9", false},
        {"Device-Name", "Http-Port=1 Dhcp=0 Ddns=0", false},
        {"Device-Name", "Fdns Sdns DDNS-User=x DDNS-Port=9", false},
        {"Device-Name", "Software-Version=0", false},
        {"Device-Name", "Device-ID=FAKE", true},
        {"Device-Name", "Front\nMAC=de:ad:be:ef:00:02", false},
        {"Device-Model", "MAC-MASK-Gateway", false},
        {"Device-ID", "IP=MASK=MAC=Gateway", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.item) + "=" + testing::PrintToString(c.text));
        Items items = typicalItems();
        setItem(items, c.item, c.text);
        if (c.itemFirst)
            std::stable_partition(items.begin(), items.end(),
                                  [&](const auto &item) { return item.first == c.item; });
        DeviceRecord want = typicalRecord();
        // Only the carrying field changes in the expected record; every other field must keep its
        // typical value, which shows that nothing leaked.
        if (std::string_view(c.item) == "Device-Name")
            want.szName = c.text;
        else if (std::string_view(c.item) == "Device-Model")
            want.szAcc = c.text;
        else
            want.szMultiIP = c.text;

        const auto dev = decodeR3Answer(answer(items), kClientId);
        ASSERT_TRUE(dev.has_value());
        EXPECT_EQ(recordDiff(*dev, want), "");
    }
}

TEST(R3Answer, TwoCamerasOfOneModelNamedAfterTheirMacKeepTheirOwnMacs)
{
    const struct {
        const char *name;
        const char *mac;
    } cameras[] = {
        {"MAC room 1", "00:11:22:aa:bb:01"},
        {"MAC room 2", "00:11:22:aa:bb:02"},
    };
    for (const auto &camera : cameras) {
        SCOPED_TRACE(camera.name);
        Items items = typicalItems();
        // Both names begin with "MAC", so a lookup that matched inside the name would hand both
        // cameras the same wrong MAC.
        setItem(items, "Device-Name", camera.name);
        setItem(items, "MAC", camera.mac);
        const auto dev = decodeR3Answer(answer(items), kClientId);
        ASSERT_TRUE(dev.has_value());
        EXPECT_EQ(dev->szName, camera.name);
        EXPECT_EQ(dev->szMac, camera.mac);
    }
}

TEST(R3Answer, AnswersNotMeantForUsAreIgnored)
{
    // Our own request, read back as if it were an answer, must not decode into a device.
    const QByteArray ownRequest = encodeR3Search(kClientId);
    const struct {
        const char *what;
        QByteArray datagram;
    } cases[] = {
        {"empty", QByteArray()},
        {"other client", answer(typicalItems(), "11111111-2222-3333-4444-555555555555")},
        {"no status line", answer(typicalItems(), kClientId, "HDS/1.0 404 Not Found")},
        {"own request echoed", ownRequest},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A rejected datagram yields nullopt, never a partly filled record.
        EXPECT_EQ(decodeR3Answer(c.datagram, kClientId), std::nullopt);
    }
}

// ---- Commands ----------------------------------------------------------------------------

// The command text as the camera expects it, written out from its parts.
std::string command(int cseq, std::string_view user, std::string_view pwd, std::string_view device,
                    std::string_view counted, std::string_view trailer = {})
{
    // Only the counted part enters Content-Length; the trailer follows it uncounted. The
    // credentials appear as "user:pwd" after "Basic", exactly as given.
    return "CMD * HDS/1.0\r\nCSeq:" + std::to_string(cseq) + "\r\nClient-ID:" + kClientId +
           "\r\nAccept-Type:text/HDP\r\nAuthorization:Basic " + std::string(user) + ":" +
           std::string(pwd) + "\r\nDevice-ID:" + std::string(device) +
           "\r\nContent-Length:" + std::to_string(counted.size()) + "\r\n\r\n" +
           std::string(counted) + std::string(trailer);
}

DeviceRecord settings()
{
    // The baseline for the command tests: nCHCount 0 prints "-dhcp off", nLoginDDNSInterval 0
    // prints "-dnsstat 0", and szMultiIP becomes the Device-ID header.
    DeviceRecord d;
    d.szMultiIP = "DEV-0001";
    d.szName = "Porch";
    d.szIP = "192.168.1.20";
    d.szSubMask = "255.255.255.0";
    d.szGateway = "192.168.1.1";
    d.nCHCount = 0;
    d.szDnsServer = "8.8.8.8";
    d.szDnsServer2 = "8.8.4.4";
    d.nLoginDDNSInterval = 0;
    d.szMac = "00:11:22:aa:bb:cc";
    d.Port = 80;
    d.szPPPoeUser = "on";
    d.nDDNSPort = 30000;
    d.szDDnsUser = "duser";
    d.szDDnsPwd = "dpass";
    d.szDDnsServer = "ddns.example.net";
    d.nCnt = 8;
    d.nDevType = KindR3;
    return d;
}

// The network body for settings(): address, mask, gateway, DHCP state, both DNS servers, the DNS
// state and the MAC, in that order, ended by an empty line.
const char *const kNetworkBody =
    "netconf set -ipaddr 192.168.1.20 -netmask 255.255.255.0 -gateway 192.168.1.1 -dhcp off "
    "-fdnsip 8.8.8.8 -sdnsip 8.8.4.4 -dnsstat 0 -hwaddr 00:11:22:aa:bb:cc\r\n\r\n";
// szPPPoeUser goes into -fenable, and nDDNSPort, the account and szDDnsServer fill -fport, -fuser,
// -fpasswd and -fhost.
const char *const kDdnsBody =
    "ddnsset set -fenable on -fport 30000 -fuser duser -fpasswd dpass -fhost ddns.example.net"
    "\r\n\r\n";

TEST(R3Command, GenericCommandCountsOnlyTheCountedPart)
{
    // Content-Length is 6, the bytes of "body\r\n"; "tail" follows uncounted.
    EXPECT_EQ(str(encodeR3Command(7, kClientId, "u", "p", "D1", "body\r\n", "tail")),
              "CMD * HDS/1.0\r\nCSeq:7\r\nClient-ID:0f8fad5b-d9cb-469f-a165-70867728950e\r\n"
              "Accept-Type:text/HDP\r\nAuthorization:Basic u:p\r\nDevice-ID:D1\r\n"
              "Content-Length:6\r\n\r\nbody\r\ntail");
}

TEST(R3Command, NetworkSettings)
{
    EXPECT_EQ(str(encodeR3NetworkCmd(settings(), kClientId, "admin", "pass")),
              command(2, "admin", "pass", "DEV-0001", kNetworkBody));

    DeviceRecord dhcp = settings();
    // Any nonzero nCHCount prints "-dhcp on", and nLoginDDNSInterval 1 prints "-dnsstat 1".
    dhcp.nCHCount = 2;
    dhcp.nLoginDDNSInterval = 1;
    EXPECT_EQ(str(encodeR3NetworkCmd(dhcp, kClientId, "admin", "pass")),
              command(2, "admin", "pass", "DEV-0001",
                      "netconf set -ipaddr 192.168.1.20 -netmask 255.255.255.0 -gateway "
                      "192.168.1.1 -dhcp on -fdnsip 8.8.8.8 -sdnsip 8.8.4.4 -dnsstat 1 -hwaddr "
                      "00:11:22:aa:bb:cc\r\n\r\n"));
}

TEST(R3Command, HttpPort)
{
    DeviceRecord d = settings();
    d.Port = 65535;
    // The highest port, 65535, is printed as is, in the command with CSeq 3.
    EXPECT_EQ(str(encodeR3HttpPortCmd(d, kClientId, "admin", "pass")),
              command(3, "admin", "pass", "DEV-0001", "httpport set -httpport 65535\r\n\r\n"));
}

TEST(R3Command, NameCountsNameAndDotButNotTheTrailer)
{
    // 25 bytes are "dnameset set -name " (19) plus "Porch." (6); the closing "\r\n\r\n" is left
    // out of the count.
    EXPECT_EQ(str(encodeR3NameCmd(kClientId, "admin", "pass", "DEV-0001", "Porch")),
              "CMD * HDS/1.0\r\nCSeq:4\r\nClient-ID:0f8fad5b-d9cb-469f-a165-70867728950e\r\n"
              "Accept-Type:text/HDP\r\nAuthorization:Basic admin:pass\r\nDevice-ID:DEV-0001\r\n"
              "Content-Length:25\r\n\r\ndnameset set -name Porch.\r\n\r\n");
}

TEST(R3Command, ContentLengthCountsBytesOfMultiByteText)
{
    // "Câmera" is 6 characters but 7 bytes.
    const std::string text = str(encodeR3NameCmd(kClientId, "admin", "pass", "D", "C\xc3\xa2mera"));
    // 19 bytes of prefix plus "Câmera." (8 bytes) give 27, so the length is counted in bytes, not
    // characters.
    EXPECT_NE(text.find("\r\nContent-Length:27\r\n\r\ndnameset set -name C\xc3\xa2mera.\r\n\r\n"),
              std::string::npos)
        << text;
}

TEST(R3Command, DdnsAuthenticatesWithTheNewDdnsAccount)
{
    // The DDNS command takes no login: it authorises with szDDnsUser and szDDnsPwd from the record
    // itself, under CSeq 5.
    EXPECT_EQ(str(encodeR3DdnsCmd(settings(), kClientId)),
              command(5, "duser", "dpass", "DEV-0001", kDdnsBody));
}

TEST(R3Command, LineBreaksAndZerosAreRemovedFromInsertedValues)
{
    // CR, LF and NUL are dropped from user, password, device id and name ("ad\r\nmin" becomes
    // "admin"), and Content-Length counts the name after cleaning.
    EXPECT_EQ(str(encodeR3NameCmd(kClientId, "ad\r\nmin", std::string("pa\0ss", 5),
                                  "DEV\r\n-1", std::string("Po\r\nrch\0", 8))),
              command(4, "admin", "pass", "DEV-1", "dnameset set -name Porch.", "\r\n\r\n"));

    DeviceRecord d = settings();
    // Once the line breaks are dropped, the extra text joins the MAC as "ccreboot" and cannot
    // start a line of its own.
    d.szMac = "00:11:22:aa:bb:cc\r\n\r\nreboot";
    // The 13-character string ends in a NUL, which is dropped, leaving the address as it was.
    d.szIP = std::string("192.168.1.20\0", 13);
    EXPECT_EQ(str(encodeR3NetworkCmd(d, kClientId, "admin", "pass")),
              command(2, "admin", "pass", "DEV-0001",
                      "netconf set -ipaddr 192.168.1.20 -netmask 255.255.255.0 -gateway "
                      "192.168.1.1 -dhcp off -fdnsip 8.8.8.8 -sdnsip 8.8.4.4 -dnsstat 0 -hwaddr "
                      "00:11:22:aa:bb:ccreboot\r\n\r\n"));

    // The DDNS account and host are cleaned the same way, so the command equals the one for the
    // clean record.
    DeviceRecord ddns = settings();
    ddns.szDDnsUser = "du\nser";
    ddns.szDDnsPwd = "dp\rass";
    ddns.szDDnsServer = "ddns.example.net\r\n";
    EXPECT_EQ(str(encodeR3DdnsCmd(ddns, kClientId)),
              command(5, "duser", "dpass", "DEV-0001", kDdnsBody));
}

// ---- Choosing the commands for an edit ---------------------------------------------------

int cseqOf(const QByteArray &cmd)
{
    // Finds the CSeq header and parses the number after it; 7 is the length of "\r\nCSeq:", and
    // stoi stops at the CR after the digits. A command without that header gives -1.
    const std::string text = cmd.toStdString();
    const auto at = text.find("\r\nCSeq:");
    if (at == std::string::npos)
        return -1;
    return std::stoi(text.substr(at + 7));
}

std::vector<int> cseqsOf(const std::vector<QByteArray> &cmds)
{
    std::vector<int> out;
    for (const QByteArray &c : cmds)
        out.push_back(cseqOf(c));
    return out;
}

TEST(R3SettingCommands, UnchangedRecordSendsNothing)
{
    // Equal records produce no datagrams at all.
    EXPECT_TRUE(r3SettingCommands(settings(), settings(), kClientId, {"admin", "pass"}).datagrams.empty());
}

TEST(R3SettingCommands, EachFieldTriggersItsOwnGroup)
{
    struct Case {
        const char *field;
        void (*edit)(DeviceRecord &);
        std::vector<int> cseqs;
    };
    // Each field maps to exactly one group, named by its CSeq. IpAss and bDnsServerAuto trigger
    // nothing even though the network command carries the DHCP and DNS state, because those are
    // printed from nCHCount and nLoginDDNSInterval.
    const Case cases[] = {
        {"szIP", [](DeviceRecord &d) { d.szIP = "192.168.1.21"; }, {2}},
        {"szSubMask", [](DeviceRecord &d) { d.szSubMask = "255.255.0.0"; }, {2}},
        {"szGateway", [](DeviceRecord &d) { d.szGateway = "192.168.1.254"; }, {2}},
        {"nCHCount", [](DeviceRecord &d) { d.nCHCount = 1; }, {2}},
        {"szDnsServer", [](DeviceRecord &d) { d.szDnsServer = "1.1.1.1"; }, {2}},
        {"szDnsServer2", [](DeviceRecord &d) { d.szDnsServer2 = "1.0.0.1"; }, {2}},
        {"nLoginDDNSInterval", [](DeviceRecord &d) { d.nLoginDDNSInterval = 1; }, {2}},
        {"szMac", [](DeviceRecord &d) { d.szMac = "00:11:22:aa:bb:cd"; }, {2}},
        {"Port", [](DeviceRecord &d) { d.Port = 8080; }, {3}},
        {"szName", [](DeviceRecord &d) { d.szName = "Garage"; }, {4}},
        {"szPPPoeUser", [](DeviceRecord &d) { d.szPPPoeUser = "off"; }, {5}},
        {"nDDNSPort", [](DeviceRecord &d) { d.nDDNSPort = 30001; }, {5}},
        {"szDDnsUser", [](DeviceRecord &d) { d.szDDnsUser = "other"; }, {5}},
        {"szDDnsPwd", [](DeviceRecord &d) { d.szDDnsPwd = "other"; }, {5}},
        {"szDDnsServer", [](DeviceRecord &d) { d.szDDnsServer = "other.example.net"; }, {5}},
        // Fields no command carries send nothing.
        {"szAcc", [](DeviceRecord &d) { d.szAcc = "X2000"; }, {}},
        {"szVersion", [](DeviceRecord &d) { d.szVersion = "V9"; }, {}},
        {"szMultiIP", [](DeviceRecord &d) { d.szMultiIP = "DEV-0002"; }, {}},
        {"IpAss", [](DeviceRecord &d) { d.IpAss = 1; }, {}},
        {"bDnsServerAuto", [](DeviceRecord &d) { d.bDnsServerAuto = true; }, {}},
        {"szDDnsHost", [](DeviceRecord &d) { d.szDDnsHost = "h"; }, {}},
        // All groups at once go out in CSeq order.
        {"everything",
         [](DeviceRecord &d) {
             d.szDDnsUser = "other";
             d.szName = "Garage";
             d.Port = 8080;
             d.szIP = "192.168.1.21";
         },
         {2, 3, 4, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        DeviceRecord edited = settings();
        c.edit(edited);
        // The CSeqs are compared in the order the datagrams come out, so the order is tested too.
        EXPECT_EQ(cseqsOf(r3SettingCommands(settings(), edited, kClientId, {"admin", "pass"}).datagrams),
                  c.cseqs);
    }
}

TEST(R3SettingCommands, OnlyDnsChangedRepeatsTheUnchangedAddress)
{
    DeviceRecord edited = settings();
    edited.szDnsServer = "1.1.1.1";
    const auto cmds = r3SettingCommands(settings(), edited, kClientId, {"admin", "pass"}).datagrams;
    ASSERT_EQ(cmds.size(), 1u);
    // The network command is rebuilt from the whole edited record, so the unchanged address, mask,
    // gateway and MAC are sent again with the new DNS server.
    EXPECT_EQ(str(cmds[0]),
              command(2, "admin", "pass", "DEV-0001",
                      "netconf set -ipaddr 192.168.1.20 -netmask 255.255.255.0 -gateway "
                      "192.168.1.1 -dhcp off -fdnsip 1.1.1.1 -sdnsip 8.8.4.4 -dnsstat 0 -hwaddr "
                      "00:11:22:aa:bb:cc\r\n\r\n"));
}

TEST(R3SettingCommands, PortThenDdnsWithTheNewDdnsAccount)
{
    DeviceRecord edited = settings();
    edited.Port = 8080;
    edited.szDDnsUser = "newuser";
    const auto cmds = r3SettingCommands(settings(), edited, kClientId, {"admin", "pass"}).datagrams;
    ASSERT_EQ(cmds.size(), 2u);
    // The port command keeps the login admin:pass.
    EXPECT_EQ(str(cmds[0]),
              command(3, "admin", "pass", "DEV-0001", "httpport set -httpport 8080\r\n\r\n"));
    // The DDNS command authorises with the edited account "newuser", the same account it writes
    // into -fuser.
    EXPECT_EQ(str(cmds[1]),
              command(5, "newuser", "dpass", "DEV-0001",
                      "ddnsset set -fenable on -fport 30000 -fuser newuser -fpasswd dpass -fhost "
                      "ddns.example.net\r\n\r\n"));
}

TEST(R3SettingCommands, ValuesComeFromTheNewRecord)
{
    DeviceRecord current = settings();
    current.szMultiIP = "OLD-ID";
    DeviceRecord edited = settings();
    edited.szMultiIP = "NEW-ID";
    edited.szName = "Garage";
    // Only the name changed, yet the Device-ID header is NEW-ID: header values come from the
    // edited record, and a change of szMultiIP alone would send nothing.
    const auto cmds = r3SettingCommands(current, edited, kClientId, {"admin", "pass"}).datagrams;
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(str(cmds[0]),
              command(4, "admin", "pass", "NEW-ID", "dnameset set -name Garage.", "\r\n\r\n"));
}

TEST(R3SettingCommands, BadAddressOfTheNetworkCommandStopsEverything)
{
    struct Case {
        const char *field;
        void (*edit)(DeviceRecord &);
        const char *bad; // empty: the commands go out
    };
    // Every network address must be four dot-separated numbers from 0 to 255. One bad address
    // names that field through badFieldOf and holds back every datagram, including the port
    // command.
    const Case cases[] = {
        {"ip part 300", [](DeviceRecord &d) { d.szIP = "192.168.1.300"; }, "szIP"},
        {"three parts", [](DeviceRecord &d) { d.szSubMask = "255.255.0"; }, "szSubMask"},
        {"letters", [](DeviceRecord &d) { d.szGateway = "gateway"; }, "szGateway"},
        {"empty part", [](DeviceRecord &d) { d.szDnsServer = "1..1.1"; }, "szDnsServer"},
        {"five parts", [](DeviceRecord &d) { d.szDnsServer2 = "1.1.1.1.1"; }, "szDnsServer2"},
        // A camera without a secondary DNS keeps an empty one.
        {"empty dns2", [](DeviceRecord &d) { d.szDnsServer2 = ""; }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        DeviceRecord edited = settings();
        c.edit(edited);
        edited.Port = 8080; // another group is due too: nothing at all may go out
        const SettingCommands out = r3SettingCommands(settings(), edited, kClientId, {"admin", "pass"});
        EXPECT_EQ(badFieldOf(out), c.bad);
        // With no bad field both due groups go out, network and port, which makes two datagrams.
        EXPECT_EQ(out.datagrams.size(), *c.bad ? 0u : 2u);
    }
    // Garbage in an address the camera reported is no reason to refuse a name change alone.
    DeviceRecord current = settings();
    current.szGateway = "none";
    DeviceRecord edited = current;
    edited.szName = "Garage";
    // The network group is not due here, so the invalid gateway in both records is not checked and
    // the single name command goes out.
    EXPECT_EQ(r3SettingCommands(current, edited, kClientId, {"admin", "pass"}).datagrams.size(), 1u);
}

} // namespace
