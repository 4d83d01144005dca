/*
 * Checks how the device list keeps camera sightings keyed by kind and MAC: the family counts set
 * when a sighting is new, matching or changed, ageing that removes an entry when its count reaches
 * zero, and rows ordered by caption. Further cases cover the arrival kept with each entry, MAC
 * conflicts across interfaces, and eviction at a set cap, where entries seen least leave first and
 * answers to a pass outrank unasked ones. WalkList restates the add and age rules as a plain walk
 * over rows. A seeded random run then requires the model's rows, records and hash index to equal
 * it after every step.
 */
#include "tests/unit/TestSupport.h"
#include "core/AddressText.h"
#include "core/DeviceFamily.h"
#include "core/DeviceListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace {

// Model-tester complaints arrive as Qt warnings; make each one a test failure.
class ModelTesterFailures : public ::testing::Environment {
public:
    // Debug and info messages pass; every warning, critical or fatal message fails the running
    // test. This makes a QAbstractItemModelTester in Warning mode, and any other Qt warning, fail
    // the test that caused it.
    void SetUp() override
    {
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                ADD_FAILURE() << "Qt message: " << msg.toStdString();
        });
    }
};
// gtest takes ownership of the environment. The pointer is kept only so the registration runs
// during static initialisation, before any test.
const auto *const kEnv = ::testing::AddGlobalTestEnvironment(new ModelTesterFailures);

// Kind and MAC form the key the model matches sightings on; name and address feed the name and
// address columns.
DeviceRecord device(std::int32_t kind, std::string mac, std::string name = "cam",
                std::string ip = "192.168.1.10")
{
    DeviceRecord d;
    d.nDevType = kind;
    d.szMac = std::move(mac);
    d.szName = std::move(name);
    d.szIP = std::move(ip);
    d.Port = 80;
    return d;
}

// countNew, countMatch and countOverwrite are the nCnt a family sets on a new sighting, on an
// unchanged repeat and on a repeat that replaces the record. changeCompared edits a field the
// family compares and changeOther edits one it ignores, which otherEqual then checks.
struct FamilyCase {
    const char *family;
    std::int32_t kind;
    std::int32_t countNew;
    std::int32_t countMatch;
    std::int32_t countOverwrite;
    std::function<void(DeviceRecord &)> changeCompared;
    std::function<void(DeviceRecord &)> changeOther;
    std::function<bool(const DeviceRecord &, const DeviceRecord &)> otherEqual;
};

// Only R6 differs between the three counts: 10 when new or overwritten, but 5 when matched
// unchanged.
std::vector<FamilyCase> familyCases()
{
    return {
        {"V", KindV, 5, 5, 5, [](DeviceRecord &d) { d.szIP = "10.0.0.9"; },
         [](DeviceRecord &d) { d.szVersion = "9.9"; },
         [](const DeviceRecord &a, const DeviceRecord &b) { return a.szVersion == b.szVersion; }},
        {"R3", KindR3, 8, 8, 8, [](DeviceRecord &d) { d.nCHCount = 1; },
         [](DeviceRecord &d) { d.szMultiIP = "other-id"; },
         [](const DeviceRecord &a, const DeviceRecord &b) { return a.szMultiIP == b.szMultiIP; }},
        {"R6", KindR6, 10, 5, 10, [](DeviceRecord &d) { d.szSN = "00112233445566"; },
         [](DeviceRecord &d) { d.szDDnsHost = "host.example"; },
         [](const DeviceRecord &a, const DeviceRecord &b) { return a.szDDnsHost == b.szDDnsHost; }},
        {"V3", KindV3, 8, 8, 8, [](DeviceRecord &d) { d.szDnsServer2 = "8.8.4.4"; },
         [](DeviceRecord &d) { d.DeviceID = "UID-2"; },
         [](const DeviceRecord &a, const DeviceRecord &b) { return a.DeviceID == b.DeviceID; }},
    };
}

TEST(DeviceList, FamilyRulesForNewMatchingAndChangedSightings)
{
    for (const FamilyCase &c : familyCases()) {
        SCOPED_TRACE(c.family);
        DeviceListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);

        const DeviceRecord first = device(c.kind, "aa:bb", "front door");
        model.addSighting(first);
        ASSERT_EQ(model.rowCount(), 1);
        // The count reflects the family, not the number of sightings: a V entry starts at 5 and an
        // R6 entry at 10.
        EXPECT_EQ(model.recordAt(0)->nCnt, c.countNew);
        EXPECT_EQ(model.captionAt(0), captionOf(c.kind));
        EXPECT_EQ(model.data(model.index(0, DeviceListModel::ColName)).toString(), "front door");

        // Only fields outside the compared set changed: count reset, record kept.
        model.age();
        DeviceRecord other = first;
        c.changeOther(other);
        model.addSighting(other);
        ASSERT_EQ(model.rowCount(), 1);
        // otherEqual against first shows that the ignored field was not copied in: only the count
        // was reset.
        EXPECT_EQ(model.recordAt(0)->nCnt, c.countMatch);
        EXPECT_TRUE(c.otherEqual(*model.recordAt(0), first));

        // A compared field changed: the whole record is replaced and the row repainted.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // moved starts from other, so after the overwrite the stored record also carries the
        // formerly ignored change, which otherEqual against moved confirms.
        DeviceRecord moved = other;
        c.changeCompared(moved);
        moved.szName = "back door";
        model.addSighting(moved);
        ASSERT_EQ(model.rowCount(), 1);
        EXPECT_EQ(model.recordAt(0)->nCnt, c.countOverwrite);
        EXPECT_TRUE(c.otherEqual(*model.recordAt(0), moved));
        EXPECT_EQ(model.data(model.index(0, DeviceListModel::ColName)).toString(), "back door");
        // The overwrite repaints the row with exactly one dataChanged signal.
        EXPECT_EQ(changed.count(), 1);
    }
}

// The key includes the kind, so one MAC under V and V3 gives two rows; kinds 5 and 0 have no
// family and add nothing.
TEST(DeviceList, SameMacInTwoFamiliesGivesTwoEntriesAndUnknownKindsAreDropped)
{
    DeviceListModel model;
    model.addSighting(device(KindV, "00:11:22:33:44:55"));
    model.addSighting(device(KindV3, "00:11:22:33:44:55"));
    model.addSighting(device(5, "00:11:22:33:44:55"));
    model.addSighting(device(0, "00:11:22:33:44:55"));
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_NE(model.find(KindV, "00:11:22:33:44:55"), nullptr);
    EXPECT_NE(model.find(KindV3, "00:11:22:33:44:55"), nullptr);
    // The MAC is compared exactly.
    EXPECT_EQ(model.find(KindV, "00:11:22:33:44:55 "), nullptr);
    EXPECT_EQ(model.find(KindV, "00:11:22:33:44:5"), nullptr);
}

TEST(DeviceList, EachEntryRemembersWhereItsLastAnswerCameFrom)
{
    DeviceListModel model;
    const DeviceRecord cam = device(KindV, "aa:bb");
    // Arrival is given here as interface index then source address.
    model.addSighting(cam, Arrival{3, QHostAddress(QStringLiteral("192.168.1.10")).toIPv4Address()});
    // arrivalOf looks the entry up by key, arrivalAt by row; both give what the latest sighting
    // brought.
    EXPECT_EQ(model.arrivalOf(KindV, "aa:bb").interfaceIndex, 3);
    // The same answer through another adapter: the newest arrival counts, even unchanged.
    model.addSighting(cam, Arrival{5, QHostAddress(QStringLiteral("10.0.0.10")).toIPv4Address()});
    const Arrival latest = model.arrivalAt(model.rowOf(KindV, "aa:bb"));
    EXPECT_EQ(latest.interfaceIndex, 5);
    EXPECT_EQ(QHostAddress(latest.source), QHostAddress(QStringLiteral("10.0.0.10")));
    // Unknown entries have no arrival.
    EXPECT_EQ(model.arrivalOf(KindV3, "aa:bb").interfaceIndex, 0);
    // Row 7 does not exist, so like the unknown key it yields an arrival with interface index 0.
    EXPECT_EQ(model.arrivalAt(7).interfaceIndex, 0);
}

TEST(DeviceList, HasNoColumnCaptionsOfItsOwn)
{
    // Captions are words of the window's language, given by its view of the list: the list
    // shows none, not even Qt's column numbers, with or without entries.
    DeviceListModel model;
    for (const bool filled : {false, true}) {
        if (filled)
            model.addSighting(device(KindV, "aa:bb"));
        for (int c = 0; c < model.columnCount(); ++c)
            EXPECT_TRUE(model.headerData(c, Qt::Horizontal).toString().isEmpty()) << "column " << c;
    }
}

// Cap 16 with 4 cameras seen twice and 200 forged entries seen once: the forged entries can hold
// at most 16 - 4 = 12 rows, so at least 188 must have been evicted.
TEST(DeviceList, AFullListDropsTheEntriesSeenLeastAndKeepsCamerasSeenAgain)
{
    DeviceListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setMaxEntries(16);
    // Four cameras answer two passes; then a flood of forged answers, each seen once.
    std::vector<DeviceRecord> cameras;
    for (int i = 0; i < 4; ++i)
        cameras.push_back(device(i % 2 ? KindV : KindR6, "real-" + std::to_string(i)));
    for (int pass = 0; pass < 2; ++pass)
        for (const DeviceRecord &c : cameras)
            model.addSighting(c);
    for (int i = 0; i < 200; ++i)
        model.addSighting(device(KindV3, "junk-" + std::to_string(i)));
    EXPECT_LE(model.rowCount(), 16);
    EXPECT_GE(model.evictedCount(), 200u - 12u);
    for (const DeviceRecord &c : cameras)
        EXPECT_TRUE(model.find(c.nDevType, c.szMac)) << c.szMac;
    // The newest forged answer is listed: the oldest of the once-seen went first.
    EXPECT_TRUE(model.find(KindV3, "junk-199"));
    EXPECT_FALSE(model.find(KindV3, "junk-0"));
    // Rows and the index still agree.
    for (int row = 0; row < model.rowCount(); ++row) {
        const DeviceRecord *r = model.recordAt(row);
        EXPECT_EQ(model.rowOf(r->nDevType, r->szMac), row);
    }
}

// Four families of four entries fill the cap of 16. Entries m2 to m15 are seen a second time, so
// m0 and m1, both in the V group, are the lowest-ranked. Adding one more evicts an eighth, 16 / 8
// = 2, leaving 16 - 2 + 1 = 15 rows.
TEST(DeviceList, EvictionAcrossCaptionGroupsDropsExactlyTheLowestRanked)
{
    // Several families at the cap, the boundary of the leaving eighth in the first group: every
    // later group must still be compared with it (it was once read after being freed).
    DeviceListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setMaxEntries(16);
    for (int i = 0; i < 16; ++i) {
        const std::int32_t kind = i < 4 ? KindV : i < 8 ? KindR6 : i < 12 ? KindR3 : KindV3;
        model.addSighting(device(kind, "m" + std::to_string(i)));
    }
    // Seen again, the later half outranks the first; the first two entries are the lowest.
    for (int i = 2; i < 16; ++i) {
        const std::int32_t kind = i < 4 ? KindV : i < 8 ? KindR6 : i < 12 ? KindR3 : KindV3;
        model.addSighting(device(kind, "m" + std::to_string(i)));
    }
    model.addSighting(device(KindR3, "new"));
    EXPECT_EQ(model.rowCount(), 15);
    EXPECT_EQ(model.evictedCount(), 2u);
    EXPECT_FALSE(model.find(KindV, "m0"));
    EXPECT_FALSE(model.find(KindV, "m1"));
    for (int i = 2; i < 16; ++i) {
        const std::int32_t kind = i < 4 ? KindV : i < 8 ? KindR6 : i < 12 ? KindR3 : KindV3;
        EXPECT_TRUE(model.find(kind, "m" + std::to_string(i))) << i;
    }
    EXPECT_TRUE(model.find(KindR3, "new"));
}

// Cap 32 gives an eighth of 4. The entries seen once are those with i % 4 == 0 (0, 4, ..., 28);
// the four oldest, 0, 4, 8 and 12, spread over the V, R6 and V3 groups by kindOf, are the ones
// expected to leave.
TEST(DeviceList, EvictionRemovesRowsSoViewsKeepWhatStays)
{
    // Leaving entries scattered through several groups: the list says which rows go, so
    // selections and other persistent indexes of entries that stay follow them.
    DeviceListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setMaxEntries(32);
    const auto kindOf = [](int i) { return i % 3 == 0 ? KindV : i % 3 == 1 ? KindR6 : KindV3; };
    for (int i = 0; i < 32; ++i)
        model.addSighting(device(kindOf(i), "m" + std::to_string(i)));
    // Every entry but each fourth is seen again; of those seen once, the four oldest are the
    // lowest eighth, one or two per group.
    for (int i = 0; i < 32; ++i)
        if (i % 4 != 0)
            model.addSighting(device(kindOf(i), "m" + std::to_string(i)));
    // Persistent indexes are taken before the eviction; the model must move or invalidate them by
    // its row signals.
    std::vector<std::pair<QPersistentModelIndex, std::string>> kept, gone;
    for (int i = 0; i < 32; ++i) {
        const std::string mac = "m" + std::to_string(i);
        (i % 4 == 0 && i < 16 ? gone : kept).emplace_back(model.index(model.rowOf(kindOf(i), mac), DeviceListModel::ColName), mac);
    }
    // A reset would drop every persistent index, so the test demands row removals and no reset.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.addSighting(device(KindR3, "new"));

    EXPECT_EQ(reset.count(), 0);
    int removedRows = 0;
    for (const QList<QVariant> &signal : removed)
        removedRows += signal[2].toInt() - signal[1].toInt() + 1;
    EXPECT_EQ(removedRows, 4);
    EXPECT_EQ(model.rowCount(), 29);
    for (const auto &[index, mac] : gone)
        EXPECT_FALSE(index.isValid()) << mac;
    for (const auto &[index, mac] : kept) {
        ASSERT_TRUE(index.isValid()) << mac;
        EXPECT_EQ(model.recordAt(index.row())->szMac, mac);
        EXPECT_EQ(model.rowOf(model.recordAt(index.row())->nDevType, mac), index.row());
    }
}

// Over two passes of 3000 ms at 2 forged answers a ms, 12000 distinct forged entries arrive, 6000
// per pass, three times the cap of 2000. The ten real cameras answer at 2 ms into each pass.
TEST(DeviceList, ForgedCamerasCannotPushOutCamerasThatAnswerEveryPass)
{
    // A flooder sends distinct forged answers without pause, as many per pass as three full
    // lists; ten real cameras answer each pass within a few milliseconds. Time runs in ms.
    constexpr int kCap = 2000;
    constexpr int kPassMs = 3000;
    constexpr int kForgedPerMs = 2;
    DeviceListModel model;
    model.setMaxEntries(kCap);
    int forged = 0;
    for (int t = 0; t < 2 * kPassMs; ++t) {
        const auto pass = static_cast<std::uint32_t>(t / kPassMs + 1);
        const int sincePass = t % kPassMs;
        // Only forged answers within the first 1000 ms of a pass carry the pass number; later ones
        // count as unasked, with pass 0.
        const bool inWindow = sincePass <= 1000;
        for (int k = 0; k < kForgedPerMs; ++k) {
            // Each forged answer gets its own source address and MAC, so none is a repeat of an
            // earlier one.
            Arrival a{3, static_cast<quint32>(0x0A000000 + forged), inWindow ? pass : 0u,
                      static_cast<std::uint16_t>(sincePass)};
            model.addSighting(device(KindV3, "forged-" + std::to_string(forged++)), a);
        }
        if (sincePass == 2)
            for (int c = 0; c < 10; ++c)
                model.addSighting(device(KindV3, "real-" + std::to_string(c)), Arrival{3, 0xC0A84D00u + static_cast<quint32>(c), pass, 2});
    }
    EXPECT_EQ(model.rowCount(), kCap);
    for (int c = 0; c < 10; ++c)
        EXPECT_TRUE(model.find(KindV3, "real-" + std::to_string(c))) << c;

    // Unasked, a newcomer ranks below a list full of answers to our passes: it is not listed.
    const std::uint64_t dropped = model.evictedCount();
    // At the cap, an unasked newcomer is itself the one dropped: the eviction count grows by one
    // and the row count stays 2000.
    model.addSighting(device(KindV3, "unasked"), Arrival{3, 0x0B000001, 0, 0});
    EXPECT_FALSE(model.find(KindV3, "unasked"));
    EXPECT_EQ(model.evictedCount(), dropped + 1);
    EXPECT_EQ(model.rowCount(), kCap);
}

// A conflict needs both sightings to have a known, different interface and a different address. It
// is reported as the pair (earlier interface, later interface).
TEST(DeviceList, OneMacWithTwoAddressesOnTwoInterfacesIsAConflict)
{
    struct Case {
        const char *what;
        int firstInterface;
        std::string firstIp;
        int secondInterface;
        std::string secondIp;
        bool conflict;
    };
    const Case cases[] = {
        {"two cameras, two interfaces", 2, "192.168.1.10", 3, "10.0.0.7", true},
        {"one camera heard by two paths", 2, "192.168.1.10", 3, "192.168.1.10", false},
        {"one camera that changed its address", 2, "192.168.1.10", 2, "10.0.0.7", false},
        {"interface unknown", 0, "192.168.1.10", 3, "10.0.0.7", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DeviceListModel model;
        // Source addresses 1 and 2 only make the two arrivals differ; the conflict depends on
        // interfaces and the record addresses.
        model.addSighting(device(KindV, "aa:bb", "cam", c.firstIp), Arrival{c.firstInterface, 1});
        model.addSighting(device(KindV, "aa:bb", "cam", c.secondIp), Arrival{c.secondInterface, 2});
        EXPECT_EQ(model.rowCount(), 1);
        const auto conflict = model.macConflictOf(KindV, "aa:bb");
        EXPECT_EQ(conflict.has_value(), c.conflict);
        if (conflict) {
            EXPECT_EQ(*conflict, std::make_pair(c.firstInterface, c.secondInterface));
        }
    }
}

// Each age() decrements every count and removes an entry only when it reaches exactly zero, so an
// entry with count n leaves on tick n.
TEST(DeviceList, AgeingRemovesAtExactlyZero)
{
    DeviceListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.addSighting(device(KindV, "v"));   // 5
    model.addSighting(device(KindR3, "r3")); // 8
    model.addSighting(device(KindR6, "r6")); // 10 when new
    model.addSighting(device(KindR6, "r6b"));
    // The repeat unchanged resets R6 to its match count of 5 rather than 10, so r6b leaves with V
    // on tick 5 while r6 stays until tick 10.
    model.addSighting(device(KindR6, "r6b")); // seen again unchanged: 5
    for (int tick = 1; tick <= 4; ++tick)
        model.age();
    EXPECT_EQ(model.rowCount(), 4);
    model.age(); // fifth tick: V and the twice-seen R6 leave together
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.find(KindV, "v"), nullptr);
    EXPECT_EQ(model.find(KindR6, "r6b"), nullptr);
    for (int tick = 6; tick <= 7; ++tick)
        model.age();
    EXPECT_NE(model.find(KindR3, "r3"), nullptr);
    model.age(); // eighth
    EXPECT_EQ(model.find(KindR3, "r3"), nullptr);
    model.age();
    EXPECT_NE(model.find(KindR6, "r6"), nullptr);
    model.age(); // tenth
    EXPECT_EQ(model.rowCount(), 0);
}

// Each loop step sets the match count of 5 and one tick lowers it to 4, so an entry sighted before
// every tick holds steady at 4.
TEST(DeviceList, CameraAnsweringEveryPassStays)
{
    DeviceListModel model;
    for (int tick = 0; tick < 50; ++tick) {
        model.addSighting(device(KindV, "v"));
        model.age();
    }
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.recordAt(0)->nCnt, 4);
}

TEST(DeviceList, UpdateChangesRecordInPlaceAndAnEntryAtOneLeavesNextTick)
{
    DeviceListModel model;
    model.addSighting(device(KindR6, "m"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The callback edits the stored record in place; its true return value goes with the single
    // dataChanged counted below.
    const DeviceRecord *r = model.update(KindR6, "m", [](DeviceRecord &d) {
        d.szVersion = "v2";
        d.nCnt = 1;
        return true;
    });
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->szVersion, "v2");
    EXPECT_EQ(changed.count(), 1);
    // An unknown key returns nullptr; the callback may go uncalled, so it does nothing here.
    EXPECT_EQ(model.update(KindR6, "absent", [](DeviceRecord &) { return true; }), nullptr);
    // The callback set the count to 1, so one tick brings it to zero and removes the entry.
    model.age();
    EXPECT_EQ(model.rowCount(), 0);
}

// Rows sort by caption, descending; within a group, entries keep the order of their first sighting
// (v-a before v-b, v3-a before v3-b).
TEST(DeviceList, OrderIsCaptionDescendingWithV3Last)
{
    DeviceListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.addSighting(device(KindV3, "1", "v3-a"));
    model.addSighting(device(KindR6, "2", "r6-a"));
    model.addSighting(device(KindV, "3", "v-a"));
    model.addSighting(device(KindR3, "4", "r3-a"));
    model.addSighting(device(KindV3, "5", "v3-b"));
    model.addSighting(device(KindV, "6", "v-b"));
    std::vector<std::string> names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.push_back(model.recordAt(row)->szName);
    EXPECT_EQ(names, (std::vector<std::string>{"v-a", "v-b", "r3-a", "r6-a", "v3-a", "v3-b"}));
    // The type column of the V3 row reads " V3", with a leading space.
    EXPECT_EQ(model.data(model.index(5, DeviceListModel::ColType)).toString(), " V3");
    EXPECT_EQ(model.rowOf(KindR3, "4"), 2);

    // clear empties both the rows and the key index, so find fails for a key that was listed.
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.find(KindV, "3"), nullptr);
}

// The walk over every entry, as the list-entry routine reads in plain form. The model's hash
// index must give exactly the same list.
struct WalkList {
    // caption, name and ip mirror what the model shows per row; record holds the stored fields,
    // the count included.
    struct Row {
        std::string caption, name, ip;
        DeviceRecord record;
    };
    std::vector<Row> rows;

    // A sighting of a kind with no family is ignored. Otherwise every row with the same kind and
    // MAC gets the match count and, if the compared fields differ, the whole new record with the
    // overwrite count. Only an unmatched sighting appends a row, so a key occurs at most once.
    void add(const DeviceRecord &s)
    {
        const DeviceFamily *family = familyOf(s.nDevType);
        if (!family)
            return;
        const ListRules *rules = &family->rules;
        bool matched = false;
        for (Row &r : rows) {
            if (r.record.nDevType != s.nDevType || r.record.szMac != s.szMac)
                continue;
            matched = true;
            r.record.nCnt = rules->countOnMatch;
            if (!rules->sameFields(r.record, s)) {
                r.record = s;
                r.record.nCnt = rules->countAfterOverwrite;
                r.name = s.szName;
                r.ip = s.szIP;
            }
        }
        if (matched)
            return;
        Row r{std::string(captionOf(s.nDevType)), s.szName, s.szIP, s};
        r.record.nCnt = rules->countOfNew;
        rows.push_back(r);
        // stable_sort keeps insertion order among equal captions, so a new entry lands at the end
        // of its caption group; the comparison ignores case and runs descending.
        std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
            return QString::fromStdString(a.caption).compare(QString::fromStdString(b.caption),
                                                             Qt::CaseInsensitive) > 0;
        });
    }

    void age()
    {
        // The loop walks backward so erasing a row does not shift rows still to be visited.
        for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i) {
            if (--rows[static_cast<std::size_t>(i)].record.nCnt == 0)
                rows.erase(rows.begin() + i);
        }
    }
};

// The fixed seed makes a failing step reproducible. Each step adds a sighting with chance 8 in 10,
// ages with chance 1 in 10, and otherwise clears with chance 1 in 50.
TEST(DeviceList, HashIndexGivesTheSameListAsAWalk)
{
    std::mt19937 rng(2026);
    DeviceListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    WalkList walk;
    const std::int32_t kinds[] = {KindV, KindR3, KindR6, KindV3, 4};
    for (int step = 0; step < 3000; ++step) {
        const int action = static_cast<int>(rng() % 10);
        if (action < 8) {
            // 40 MACs, 3 names, 2 addresses, 2 versions and 2 serials make repeats common, so
            // sightings often match a listed entry, some unchanged and some changed.
            DeviceRecord s = device(kinds[rng() % 5], "mac" + std::to_string(rng() % 40),
                                "n" + std::to_string(rng() % 3), "ip" + std::to_string(rng() % 2));
            s.szVersion = std::to_string(rng() % 2);
            s.szSN = std::to_string(rng() % 2);
            model.addSighting(s);
            walk.add(s);
        } else if (action == 8) {
            model.age();
            walk.age();
        } else if (rng() % 50 == 0) {
            model.clear();
            walk.rows.clear();
        }
        ASSERT_EQ(model.rowCount(), static_cast<int>(walk.rows.size())) << "step " << step;
        for (int row = 0; row < model.rowCount(); ++row) {
            const WalkList::Row &w = walk.rows[static_cast<std::size_t>(row)];
            ASSERT_EQ(model.captionAt(row), w.caption) << "step " << step;
            if (!(*model.recordAt(row) == w.record))
                FAIL() << "step " << step << " row " << row << "\n"
                       << recordDiff(*model.recordAt(row), w.record);
            // Columns 1 and 2 hold the name and address that WalkList keeps as name and ip.
            ASSERT_EQ(model.data(model.index(row, 1)).toString().toStdString(), w.name);
            ASSERT_EQ(model.data(model.index(row, 2)).toString().toStdString(), w.ip);
            ASSERT_EQ(model.rowOf(w.record.nDevType, w.record.szMac), row);
        }
        // Entries aged out or cleared must be gone from the index too, not only from the rows.
        for (int probe = 0; probe < 5; ++probe) {
            // Probes draw only from the first four kinds and include keys never added or already
            // removed, to catch stale index entries.
            const std::int32_t kind = kinds[rng() % 4];
            const std::string mac = "mac" + std::to_string(rng() % 40);
            const bool listed = std::any_of(walk.rows.begin(), walk.rows.end(), [&](const WalkList::Row &w) {
                return w.record.nDevType == kind && w.record.szMac == mac;
            });
            ASSERT_EQ(model.find(kind, mac) != nullptr, listed) << "step " << step << " " << mac;
        }
    }
}

} // namespace
