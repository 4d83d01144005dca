/*
 * Tests reachabilityOf, which decides whether a listed camera can be reached from the PC, and
 * reachabilityOfAll, its whole-list form. It also tests hintText, which turns a hint into a line
 * of text in each language. Each case passes the camera's own record, the interface index the
 * answer arrived on, the PC's adapters and the full camera list. When the camera is on another
 * subnet, the result proposes a free address in the arrival adapter's subnet, together with that
 * adapter's mask and gateway. describe flattens a hint into one string, so a single EXPECT_EQ
 * compares every field and shows them all when it fails.
 */
#include "tests/unit/TestSupport.h"
#include "core/DeviceRecord.h"
#include "core/LocalAdapters.h"
#include "search/Language.h"
#include "search/Reachability.h"

#include <gtest/gtest.h>

#include <set>

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Kind = ReachabilityHint::Kind;

// The MAC and the device type together tell entries apart. The same MAC with another type counts
// as another camera.
DeviceRecord camera(std::string ip, std::string mac, std::int32_t type = 1)
{
    DeviceRecord r;
    r.szIP = std::move(ip);
    r.szMac = std::move(mac);
    r.nDevType = type;
    return r;
}

LocalAdapter adapter(QString name, int index, QString ip, QString mask, QString gateway = {})
{
    LocalAdapter a;
    a.name = std::move(name);
    a.interfaceIndex = index;
    a.ip = std::move(ip);
    a.mask = std::move(mask);
    a.gateway = std::move(gateway);
    return a;
}

// Builds a hint with a kind and no proposal; the expected results for Reachable, DuplicateAddress,
// PcAddress and NoAdapter have this form.
ReachabilityHint only(Kind kind)
{
    ReachabilityHint h;
    h.kind = kind;
    return h;
}

ReachabilityHint suggest(QString ip, QString mask, QString gateway, QString adapterName)
{
    ReachabilityHint h = only(Kind::OtherSubnet);
    h.proposal = std::make_shared<const ReachabilityHint::Proposal>(
        ReachabilityHint::Proposal{std::move(mask), std::move(gateway), std::move(adapterName)});
    if (const std::optional<Ip4Bytes> b = bytesFromDotted(ip.toStdString()))
        h.suggested = std::uint32_t{(*b)[0]} << 24 | std::uint32_t{(*b)[1]} << 16 | std::uint32_t{(*b)[2]} << 8 | (*b)[3];
    return h;
}

// The subnet has no free address, so only the adapter name is filled in.
ReachabilityHint full(QString adapterName)
{
    return suggest({}, {}, {}, std::move(adapterName));
}

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Reachable:
        return "Reachable";
    case Kind::OtherSubnet:
        return "OtherSubnet";
    case Kind::DuplicateAddress:
        return "DuplicateAddress";
    case Kind::PcAddress:
        return "PcAddress";
    case Kind::NoAdapter:
        return "NoAdapter";
    }
    // This is reached only for a value outside the enumerators, since every enumerator returns
    // above.
    return "?";
}

// A hint as one readable line, so a failed case shows every field.
std::string describe(const ReachabilityHint &h)
{
    return std::string(kindName(h.kind)) + " ip=" + h.suggestedIp().toStdString() +
           " mask=" + h.suggestedMask().toStdString() + " gw=" + h.suggestedGateway().toStdString() +
           " via=" + h.adapterName().toStdString();
}

const QString k24 = QStringLiteral("255.255.255.0");

// Two adapters on different subnets, heard on by interface index 2 and 5.
const std::vector<LocalAdapter> kTwoAdapters = {
    adapter("eth0", 2, "10.213.0.1", k24, "10.213.0.254"),
    adapter("eth1", 5, "172.16.5.1", "255.255.0.0", "172.16.0.1"),
};

TEST(Reachability, CamerasAgainstAdapters)
{
    struct Case {
        const char *what;
        DeviceRecord camera;
        int arrival;
        std::vector<LocalAdapter> adapters;
        std::vector<DeviceRecord> others; // listed besides the camera itself
        ReachabilityHint expected;
    };
    // The PC's /24 adapter with gateway .254. The top host .254 is the gateway, so the first free
    // address is .253.
    const LocalAdapter office = adapter("eth0", 2, "10.213.0.1", k24, "10.213.0.254");
    // An address outside every adapter's subnet here, so it always gets a proposal unless an
    // earlier check wins.
    const DeviceRecord stranger = camera("192.168.1.64", "aa");
    // The proposal counts down from the highest host below the broadcast address. It skips the
    // gateway, the PC's adapters and listed cameras in that subnet. A missing gateway, or one
    // outside the subnet, is replaced by the adapter's own address. An unknown arrival index falls
    // back to the first adapter that can place something. A /31 has two hosts and a /32 has none.
    // The checks run in the order: PC address, then duplicate, then subnet.
    const Case cases[] = {
        {"same subnet", camera("10.213.0.64", "aa"), 2, {office}, {}, only(Kind::Reachable)},
        {"subnet of the second adapter", camera("172.16.200.9", "aa"), 2, kTwoAdapters, {},
         only(Kind::Reachable)},
        {"other subnet, gateway takes the top host", stranger, 2, {office}, {},
         suggest("10.213.0.253", k24, "10.213.0.254", "eth0")},
        {"other subnet, a listed camera takes the next", stranger, 2, {office},
         {camera("10.213.0.253", "bb")},
         suggest("10.213.0.252", k24, "10.213.0.254", "eth0")},
        {"other subnet, no gateway: the PC's address stands in", stranger, 2, {adapter("lan", 1, "10.0.0.1", k24)}, {},
         suggest("10.0.0.254", k24, "10.0.0.1", "lan")},
        {"other subnet, a gateway outside the subnet is no gateway", stranger, 1,
         {adapter("lan", 1, "10.0.0.1", k24, "192.168.9.1")}, {}, suggest("10.0.0.254", k24, "10.0.0.1", "lan")},
        {"other subnet, the PC holds the top host", stranger, 1,
         {adapter("lan", 1, "10.0.0.254", k24, "10.0.0.1")}, {},
         suggest("10.0.0.253", k24, "10.0.0.1", "lan")},
        {"other subnet, another adapter of the PC in the same subnet", stranger, 1,
         {adapter("lan", 1, "10.0.0.1", k24), adapter("wifi", 7, "10.0.0.254", k24)}, {},
         suggest("10.0.0.253", k24, "10.0.0.1", "lan")},
        {"arrival on the second adapter", stranger, 5, kTwoAdapters, {},
         suggest("172.16.255.254", "255.255.0.0", "172.16.0.1", "eth1")},
        {"arrival on the first adapter", stranger, 2, kTwoAdapters, {},
         suggest("10.213.0.253", k24, "10.213.0.254", "eth0")},
        {"unknown arrival takes the first adapter", stranger, 99, kTwoAdapters, {},
         suggest("10.213.0.253", k24, "10.213.0.254", "eth0")},
        {"/31: the lower address is a host", stranger, 1,
         {adapter("p2p", 1, "10.9.9.1", "255.255.255.254")}, {},
         suggest("10.9.9.0", "255.255.255.254", "10.9.9.1", "p2p")},
        {"/31: the upper address is a host", stranger, 1,
         {adapter("p2p", 1, "10.9.9.0", "255.255.255.254")}, {},
         suggest("10.9.9.1", "255.255.255.254", "10.9.9.0", "p2p")},
        {"/31 taken by the PC and a camera", stranger, 1,
         {adapter("p2p", 1, "10.9.9.0", "255.255.255.254")}, {camera("10.9.9.1", "bb")},
         full("p2p")},
        {"/32 has no host", stranger, 1, {adapter("tun0", 1, "10.9.9.7", "255.255.255.255")}, {},
         full("tun0")},
        {"/29 full of cameras", stranger, 1,
         {adapter("lan", 1, "10.0.0.1", "255.255.255.248", "10.0.0.6")},
         {camera("10.0.0.2", "b2"), camera("10.0.0.3", "b3"), camera("10.0.0.4", "b4"),
          camera("10.0.0.5", "b5")},
         full("lan")},
        {"/29 with one free address below used ones", stranger, 1,
         {adapter("lan", 1, "10.0.0.1", "255.255.255.248", "10.0.0.6")},
         {camera("10.0.0.2", "b2"), camera("10.0.0.3", "b3"), camera("10.0.0.5", "b5")},
         suggest("10.0.0.4", "255.255.255.248", "10.0.0.6", "lan")},
        {"camera addresses outside the subnet do not block", stranger, 1,
         {adapter("lan", 1, "10.0.0.1", k24)}, {camera("10.0.1.254", "bb")},
         suggest("10.0.0.254", k24, "10.0.0.1", "lan")},
        {"a mask with a hole places nothing", camera("10.1.1.5", "aa"), 3,
         {adapter("odd", 3, "10.1.1.1", "255.0.255.0"), adapter("lan", 4, "10.0.0.1", k24)}, {},
         suggest("10.0.0.254", k24, "10.0.0.1", "lan")},
        {"an adapter address that is not dotted places nothing", camera("10.1.1.5", "aa"), 3,
         {adapter("v6", 3, "fe80::1", k24), adapter("lan", 4, "10.0.0.1", k24)}, {},
         suggest("10.0.0.254", k24, "10.0.0.1", "lan")},
        {"no adapter", stranger, 1, {}, {}, only(Kind::NoAdapter)},
        {"no adapter, camera address not dotted", camera("", "aa"), 1, {}, {},
         only(Kind::NoAdapter)},
        {"only adapters that place nothing", stranger, 1,
         {adapter("odd", 1, "10.1.1.1", "255.0.255.0")}, {}, only(Kind::NoAdapter)},
        {"the PC's own address", camera("10.213.0.1", "aa"), 2, {office}, {},
         only(Kind::PcAddress)},
        {"the address of the PC's other adapter", camera("172.16.5.1", "aa"), 2, kTwoAdapters,
         {}, only(Kind::PcAddress)},
        {"the PC's address comes before a duplicate", camera("10.213.0.1", "aa"), 2, {office},
         {camera("10.213.0.1", "bb")}, only(Kind::PcAddress)},
        {"two cameras share an address", camera("10.213.0.64", "aa"), 2, {office},
         {camera("10.213.0.64", "bb")}, only(Kind::DuplicateAddress)},
        {"same MAC of another family is another camera", camera("10.213.0.64", "aa", 1), 2,
         {office}, {camera("10.213.0.64", "aa", 2)}, only(Kind::DuplicateAddress)},
        {"a duplicate comes before another subnet", stranger, 2, {office},
         {camera("192.168.1.64", "bb")}, only(Kind::DuplicateAddress)},
        {"the same entry listed twice is no duplicate", camera("10.213.0.64", "aa"), 2,
         {office}, {camera("10.213.0.64", "aa")}, only(Kind::Reachable)},
        {"camera address empty", camera("", "aa"), 2, {office}, {},
         suggest("10.213.0.253", k24, "10.213.0.254", "eth0")},
        {"camera address of three parts", camera("10.213.0", "aa"), 2, {office}, {},
         suggest("10.213.0.253", k24, "10.213.0.254", "eth0")},
        {"two cameras without an address are no duplicates", camera("", "aa"), 2, {office},
         {camera("", "bb")}, suggest("10.213.0.253", k24, "10.213.0.254", "eth0")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<DeviceRecord> listed = c.others;
        // The camera is listed too, like in the real list. An entry with the same MAC and type as
        // the camera is the camera itself and not a duplicate.
        listed.insert(listed.begin(), c.camera);
        const ReachabilityHint got = reachabilityOf(c.camera, c.arrival, c.adapters, listed);
        EXPECT_EQ(describe(got), describe(c.expected));
        // reachable() is true only for the Reachable kind.
        EXPECT_EQ(got.reachable(), c.expected.kind == Kind::Reachable);
    }
}

// A /8 with 300 cameras at its top: the proposal crosses from one third byte into the next.
TEST(Reachability, LargeSubnetCountsDownPastUsedAddresses)
{
    const std::vector<LocalAdapter> adapters = {
        adapter("lan", 1, "10.0.0.1", "255.0.0.0", "10.255.255.254")};
    std::vector<DeviceRecord> listed = {camera("192.168.1.64", "aa")};
    for (int i = 0; i < 300; ++i) {
        const int below = 2 + i; // 10.255.255.253 is two below the broadcast address
        listed.push_back(camera("10.255." + std::to_string(255 - (below >> 8)) + '.' +
                                    std::to_string(255 - (below & 0xFF)),
                                "m" + std::to_string(i)));
    }
    // 300 cameras below the gateway take 10.255.255.253 down to 10.255.254.210.
    const ReachabilityHint got = reachabilityOf(listed.front(), 1, adapters, listed);
    EXPECT_EQ(describe(got), describe(suggest("10.255.254.209", "255.0.0.0", "10.255.255.254",
                                              "lan")));
}

TEST(ReachabilityText, EnglishLines)
{
    struct Case {
        ReachabilityHint hint;
        std::string text;
    };
    // Reachable gives no text. Any other kind gives a line that names its proposal or adapter.
    const Case cases[] = {
        {only(Kind::Reachable), ""},
        {suggest("10.213.0.253", k24, "10.213.0.254", "eth0"),
         "Not in this PC's subnet: its web page cannot be opened from here. Suggested address: "
         "10.213.0.253 (mask 255.255.255.0, via eth0)"},
        {full("Ethernet 2"),
         "Not in this PC's subnet: its web page cannot be opened from here. The subnet of "
         "Ethernet 2 has no free address."},
        {only(Kind::DuplicateAddress), "Another camera in the list has the same address"},
        {only(Kind::PcAddress), "This camera has the PC's own address"},
        {only(Kind::NoAdapter), "This PC has no network adapter to compare with"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(describe(c.hint));
        EXPECT_EQ(hintText(c.hint, Language::English).toStdString(), c.text);
    }
}

TEST(ReachabilityText, EveryLanguageShowsItsArguments)
{
    struct Sample {
        ReachabilityHint hint;
        std::vector<std::string> shown;
    };
    const Sample samples[] = {
        {suggest("10.213.0.253", "255.255.255.128", "10.213.0.254", "eth7"),
         {"10.213.0.253", "255.255.255.128", "eth7"}},
        {full("wlan3"), {"wlan3"}},
        {only(Kind::DuplicateAddress), {}},
        {only(Kind::PcAddress), {}},
        {only(Kind::NoAdapter), {}},
    };
    for (const Sample &s : samples) {
        const QString english = hintText(s.hint, Language::English);
        for (Language language : kLanguages) {
            const QString text = hintText(s.hint, language);
            SCOPED_TRACE(codeOfLanguage(language).toStdString() + ": " + text.toStdString());
            // Every language must contain the address, mask and adapter name, and must differ from
            // the English text, unless the language is English.
            expectShown(text, s.shown);
            if (language != Language::English) {
                EXPECT_NE(text, english) << "not translated";
            }
        }
    }
    for (Language language : kLanguages)
        EXPECT_TRUE(hintText(only(Kind::Reachable), language).isEmpty());
}

} // namespace

// The whole-list form gives every camera the hint the single form gives it, except that no two
// cameras are proposed one address: the first of each adapter gets the single form's address,
// the next ones the free addresses below it, until the subnet has none left.
TEST(Reachability, WholeListAgreesWithEachCameraAndProposesEachAddressOnce)
{
    // eth0 is a /24 whose cameras get proposals counting down from .253. eth1 is a /29 with
    // gateway .6, so .2 to .5 are hosts.
    const std::vector<LocalAdapter> adapters = {
        {QStringLiteral("eth0"), 4, QStringLiteral("10.213.0.1"), QStringLiteral("255.255.255.0"),
         QStringLiteral("10.213.0.254"), {}, {}, false},
        {QStringLiteral("eth1"), 5, QStringLiteral("10.214.0.1"), QStringLiteral("255.255.255.248"),
         QStringLiteral("10.214.0.6"), {}, {}, false}};
    // eth1's /29 has .2 to .5 for cameras, .3 taken: three proposals, then none.
    const char *ips[] = {"10.213.0.20", "10.213.0.20", "10.213.0.1",  "192.168.77.10", "172.16.0.9",
                         "10.214.0.3",  "not an address", "10.213.0.253", "192.168.77.11", "192.168.9.9",
                         "192.168.9.10"};
    // Arrival 0 matches no adapter, so that camera falls back to eth0.
    const int arrivals[] = {4, 4, 4, 4, 5, 5, 5, 4, 0, 5, 5};
    // eth0 proposals: .253 is taken by camera 7, so camera 3 gets .252 and camera 8 gets .251.
    // eth1 proposals: .5, .4 and .2 (.3 is camera 5), and camera 10 finds nothing free. Cameras 0
    // and 1 are duplicates, camera 2 has the PC's address, and cameras 5 and 7 are reachable.
    const char *wanted[] = {"", "", "", "10.213.0.252", "10.214.0.5", "", "10.214.0.4", "", "10.213.0.251",
                            "10.214.0.2", ""};
    std::vector<DeviceRecord> listed;
    for (std::size_t i = 0; i < std::size(ips); ++i) {
        DeviceRecord r;
        r.nDevType = 9;
        r.szMac = "mac-" + std::to_string(i);
        r.szIP = ips[i];
        listed.push_back(r);
    }
    const std::vector<std::string_view> listedIps(std::begin(ips), std::end(ips));
    const std::vector<int> arrivalList(std::begin(arrivals), std::end(arrivals));
    // The whole-list form takes only the addresses and arrival indices; it needs no records.
    const std::vector<ReachabilityHint> all = reachabilityOfAll(listedIps, arrivalList, adapters);
    ASSERT_EQ(all.size(), listed.size());
    // Only the first proposal of each adapter must equal the single form's. Later ones count down
    // past the addresses already proposed.
    std::set<QString> firstOfAdapter;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(ips[i]);
        const ReachabilityHint single = reachabilityOf(listed[i], arrivals[i], adapters, listed);
        EXPECT_EQ(all[i].kind, single.kind);
        EXPECT_EQ(all[i].adapterName(), single.adapterName());
        EXPECT_EQ(all[i].suggestedIp(), QLatin1String(wanted[i]));
        if (!all[i].suggestedIp().isEmpty()) {
            EXPECT_EQ(all[i].suggestedMask(), single.suggestedMask());
            EXPECT_EQ(all[i].suggestedGateway(), single.suggestedGateway());
            if (firstOfAdapter.insert(all[i].adapterName()).second) {
                EXPECT_EQ(all[i].suggestedIp(), single.suggestedIp());
            }
        }
    }
    // The last eth1 camera gets the full-subnet line, because .2 to .5 are all taken or already
    // proposed.
    EXPECT_EQ(hintText(all[10], Language::English),
              QStringLiteral("Not in this PC's subnet: its web page cannot be opened from here. The subnet of eth1 has no free address."));
}
