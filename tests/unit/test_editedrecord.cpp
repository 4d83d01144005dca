#include "tests/unit/TestSupport.h"
#include "core/DeviceFamily.h"
#include "search/EditedRecord.h"

#include <gtest/gtest.h>

#include <set>

namespace {

DeviceRecord entryOf(std::int32_t kind, std::uint8_t ipAss)
{
    DeviceRecord d;
    d.nDevType = kind;
    d.szMac = "00:11:22:33:44:55";
    d.szName = "old";
    d.szIP = "192.168.1.10";
    d.Port = 80;
    d.IpAss = ipAss;
    d.nCHCount = ipAss == 1 ? 1 : 0;
    d.szDDnsUser = "kept";
    d.szVersion = "v1";
    return d;
}

TEST(EditedRecord, NetworkTypeByKind)
{
    struct Case {
        std::int32_t kind;
        std::uint8_t entryIpAss;
        int item;
        std::uint8_t ipAss;
        std::int32_t chCount; // R3 only
    };
    const Case cases[] = {
        // R3 and R6: PPPoE and Fixed IP both mean a fixed address.
        {KindR3, 1, 0, 0, 0}, {KindR3, 0, 1, 1, 1}, {KindR3, 1, 2, 0, 0}, {KindR3, 1, -1, 1, 0},
        {KindR6, 1, 0, 0, 0}, {KindR6, 0, 1, 1, 0}, {KindR6, 1, 2, 0, 0}, {KindR6, 0, -1, 0, 0},
        // V and V3: PPPoE is 2; Fixed IP keeps what the camera reported.
        {KindV, 1, 0, 2, 0}, {KindV, 2, 1, 1, 0}, {KindV, 1, 2, 1, 0}, {KindV, 2, 2, 2, 0},
        {KindV3, 0, 0, 2, 0}, {KindV3, 0, 1, 1, 0}, {KindV3, 1, 2, 1, 0}, {KindV3, 0, -1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(familyOf(c.kind)->name) + " item " + std::to_string(c.item));
        const DeviceRecord entry = entryOf(c.kind, c.entryIpAss);
        PageValues page = pageValuesOf(entry);
        page.netType = static_cast<NetworkType>(c.item);
        const auto edited = readEditedRecord(entry, page);
        ASSERT_TRUE(edited);
        EXPECT_EQ(edited->IpAss, c.ipAss);
        EXPECT_EQ(edited->nCHCount, c.kind == KindR3 ? c.chCount : entry.nCHCount);
    }
}

TEST(EditedRecord, PageValuesReplaceOnlyWhatThePageShows)
{
    const DeviceRecord entry = entryOf(KindV3, 0);
    PageValues page = pageValuesOf(entry);
    // Untouched, the page gives back the entry itself.
    EXPECT_EQ(recordDiff(*readEditedRecord(entry, page), entry), "");

    page.name = "  Front door  ";
    page.port = " 8080 ";
    page.ip = "10.0.0.5";
    page.mask = "255.0.0.0";
    page.gateway = "10.0.0.1";
    page.dnsAuto = true;
    page.dns1 = "1.1.1.1";
    page.dns2 = " 1.0.0.1";
    DeviceRecord want = entry;
    want.szName = "Front door";
    want.Port = 8080;
    want.szIP = "10.0.0.5";
    want.szSubMask = "255.0.0.0";
    want.szGateway = "10.0.0.1";
    want.bDnsServerAuto = true;
    want.szDnsServer = "1.1.1.1";
    want.szDnsServer2 = " 1.0.0.1"; // addresses are taken as typed and checked when sent
    EXPECT_EQ(recordDiff(*readEditedRecord(entry, page), want), "");
}

TEST(EditedRecord, TheCamerasOwnNameGoesBackByteForByte)
{
    // Trimming is for names the user typed; the camera's own name, blanks and bytes that are
    // not UTF-8 included, must not turn into a rename.
    DeviceRecord entry = entryOf(KindR3, 0);
    entry.szName = " Port\xe3o \xff";
    PageValues page = pageValuesOf(entry);
    EXPECT_EQ(readEditedRecord(entry, page)->szName, entry.szName);
    page.name = " Port\xe3o 2 ";
    EXPECT_EQ(readEditedRecord(entry, page)->szName, "Port\xe3o 2");
}

TEST(EditedRecord, PortMustBeANumberUpTo65535)
{
    const DeviceRecord entry = entryOf(KindV, 2);
    struct Case {
        const char *port;
        EditError error;
    };
    const Case cases[] = {{"", EditError::EmptyPort},    {"   ", EditError::EmptyPort},
                          {"65536", EditError::BadPort}, {"-1", EditError::BadPort},
                          {"80a", EditError::BadPort},   {"0", EditError::ZeroPort},
                          {" 00 ", EditError::ZeroPort}, {"1", EditError::None},
                          {"65535", EditError::None}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.port);
        PageValues page = pageValuesOf(entry);
        page.port = c.port;
        EditError error = EditError::BadPort;
        const auto edited = readEditedRecord(entry, page, &error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(edited.has_value(), c.error == EditError::None);
    }
}

// The firewall profiles shipped with the program open exactly these local ports.
TEST(DeviceFamily, LocalPortsAreTheOnesTheFirewallProfilesOpen)
{
    std::set<int> ports;
    for (const DeviceFamily &f : deviceFamilies())
        ports.insert(f.localPort);
    ports.insert(familyOf(KindR3)->cameraPort); // R3 answers come to the group's port
    EXPECT_EQ(ports, (std::set<int>{3565, 8002, 8600, 10111, 10113}));
}

TEST(DeviceFamily, CredentialPresetsByFamily)
{
    EXPECT_EQ(familyOf(KindR3)->applyPreset, (Credentials{"admin", "korvo"}));
    EXPECT_EQ(familyOf(KindV)->applyPreset, (Credentials{"admin", ""}));
    EXPECT_EQ(familyOf(KindV3)->applyPreset, (Credentials{"admin", ""}));
    EXPECT_FALSE(familyOf(KindR6)->asksCredentials);
    EXPECT_EQ(informationPreset(), (Credentials{"admin", "korvo"}));
}

} // namespace
