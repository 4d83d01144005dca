// DeviceListModel: the live list of cameras as one table model. It applies each family's
// list-entry rules, ages entries, keeps their order, owns their records and remembers where
// each entry's last answer came from.
#pragma once

#include "core/DeviceFamily.h"
#include "core/DeviceRecord.h"

#include <QAbstractTableModel>
#include <QHostAddress>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

// Where a camera's answer arrived: the receiving interface's index (0 when unknown) and the
// sender's IPv4 address in host order (0 when unknown); and which discovery pass of ours it
// answered (0: it came unasked) with how long after that pass's request it came.
struct Arrival {
    int interfaceIndex = 0;
    quint32 source = 0;
    std::uint32_t pass = 0;
    std::uint16_t delayMs = 0;
};

// The live list of cameras: one row per entry, each entry owning its record.
// Rows stay sorted by caption, case-insensitively and descending; entries with equal
// captions keep the order in which they were added.
class DeviceListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColType = 0, ColName = 1, ColIP = 2, ColumnCount = 3 };

    explicit DeviceListModel(QObject *parent = nullptr);
    ~DeviceListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // No column captions: they are words of the presenter's language, so the presenter's view
    // of the list gives them. Empty here rather than the row numbers Qt would show.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The list-entry routine: refreshes the entry of the sighting's kind and MAC or adds one.
    // Sightings of an unknown kind are dropped.
    void addSighting(DeviceRecord sighting, const Arrival &arrival = {});

    // One tick of ageing: every count goes down by one; entries reaching exactly 0 leave.
    void age();

    // Removes every entry and its record.
    void clear();

    // The record of an entry, or nullptr for a row out of range.
    const DeviceRecord *recordAt(int row) const;

    // The entry of this kind and MAC, or nullptr.
    const DeviceRecord *find(std::int32_t kind, std::string_view mac) const;
    int rowOf(std::int32_t kind, std::string_view mac) const;

    // Lets the owner of a kind change an entry's record in place (query answers, information
    // queries). The change must keep nDevType and szMac. Returns the entry's record after the
    // change, or nullptr when there is no such entry.
    template <typename Fn>
    const DeviceRecord *update(std::int32_t kind, std::string_view mac, Fn &&change)
    {
        Entry *e = lookup(kind, mac);
        if (!e)
            return nullptr;
        if (change(e->record))
            rowChanged(*e);
        return &e->record;
    }

    // The caption column text of an entry (its type text as added).
    std::string captionAt(int row) const;

    // Two cameras answering with one MAC: answers of the entry's kind and MAC with different
    // addresses came in on two interfaces (one camera heard by two paths keeps its address).
    // The interface indexes of the two, or nothing when there is no such conflict or entry.
    std::optional<std::pair<int, int>> macConflictOf(std::int32_t kind, std::string_view mac) const;

    // Where the entry's last answer came from; a default Arrival when there is no such entry.
    Arrival arrivalOf(std::int32_t kind, std::string_view mac) const;
    Arrival arrivalAt(int row) const;
    // How many answers the entry has had since it was listed; 0 when there is no such entry.
    std::uint32_t sightingsOf(std::int32_t kind, std::string_view mac) const;

    // At most this many entries: far above any real segment (a /16 full of cameras would be
    // needed to come near it), low enough that a flood of forged answers stays in bounds.
    static constexpr int kMaxEntries = 20000;
    // Entries dropped since the list was created, evicted or refused. A full list ranks its
    // entries by how many of our passes they answered, then by how promptly they answered the
    // last one, then by how often they were seen, then by how recently: a real camera answers
    // every pass within milliseconds, forged answers come once each and at any time. A new
    // entry that ranks above the lowest makes room (the lowest-ranked eighth leaves); one that
    // ranks below every entry is not listed.
    std::uint64_t evictedCount() const { return m_evicted; }
    void setMaxEntries(int maxEntries) { m_maxEntries = maxEntries; }

private:
    // The caption, name and IP columns read the record (and its family) directly: an entry keeps
    // no copies, since a full list holds tens of thousands of them.
    struct Entry {
        explicit Entry(DeviceRecord &&r) : record(std::move(r)) {}
        std::size_t hash = 0; // of its kind and MAC, for the index
        quint32 source = 0; // the sender's IPv4 address of the last answer
        int interfaceIndex = 0;
        std::uint32_t sightings = 0;
        std::uint32_t lastAnsweredPass = 0; // the last of our passes it answered
        std::uint16_t answeredPasses = 0;
        std::uint16_t promptness = 0;       // of its last answer to a pass: higher is sooner
        int conflictInterface = 0; // another interface that brought this MAC with another address
        std::size_t group = 0;    // its caption group, in display order
        std::size_t slot = 0;     // its place in the group (see m_staleFrom)
        std::uint64_t lastSeen = 0; // order of its last sighting
        DeviceRecord record;
    };
    // Lower ranks leave a full list first.
    using Rank = std::tuple<std::uint16_t, std::uint16_t, std::uint32_t, std::uint64_t>;
    static Rank rankOf(const Entry &e) { return {e.answeredPasses, e.promptness, e.sightings, e.lastSeen}; }
    static std::uint16_t promptnessOf(const Arrival &arrival);
    void noteAnswer(Entry &e, const Arrival &arrival);
    using Group = std::vector<std::unique_ptr<Entry>>;

    // The index from kind and MAC to entries: open addressing over one flat array, so a
    // lookup reads a slot or two and then the entry itself.
    struct IndexSlot {
        std::size_t hash = 0;
        Entry *entry = nullptr;
    };

    Entry *lookup(std::int32_t kind, std::string_view mac) const;
    static std::size_t hashOf(std::int32_t kind, std::string_view mac);
    void indexAdd(Entry *e);
    void indexRemove(const Entry &e);
    void indexRebuild(std::size_t capacity);
    std::size_t groupFor(const std::string &caption);
    int groupOffset(std::size_t group) const;
    Entry *entryAt(int row) const;
    int rowOfEntry(const Entry &e) const;
    void rowChanged(const Entry &e);
    // Makes room for a new entry of rank newcomer; false when it ranks below every entry.
    bool makeRoomFor(const Rank &newcomer);
    // Removes the entries for which leaves(entry) is true, as row removals; returns how many.
    template <typename Leaves>
    std::size_t removeWhere(Leaves &&leaves);

    // Rows are the groups one after another; the order has only a few captions, so a new
    // entry goes to the end of its group and no other row moves.
    std::vector<Group> m_groups;
    std::vector<std::string> m_groupKeys; // caption folded for comparing, per group
    // Per group, the first place whose entries' slots may be out of date after removals.
    static constexpr std::size_t kNoneStale = SIZE_MAX;
    mutable std::vector<std::size_t> m_staleFrom;
    std::size_t m_count = 0;
    std::uint64_t m_serial = 0;
    std::uint64_t m_evicted = 0;
    // The lowest rank in the full list when a newcomer last found no room: newcomers at or
    // below it are refused without a look at every entry. Ranks only rise until the list
    // loses an entry, which forgets it.
    std::optional<Rank> m_floor;
    int m_maxEntries = kMaxEntries;
    std::vector<IndexSlot> m_index; // a power of two in size, at most 70% used
};
