/*
 * Keeps the camera list as a Qt table model whose rows are caption groups laid end to end, each
 * group a vector of owned entries, with groups ordered descending by their folded caption.
 * addSighting finds an entry through an open-addressing hash index keyed by kind and MAC, then
 * either refreshes it under its family's ListRules or appends a new entry to the end of its group,
 * evicting low-ranked entries first when the list is full. age and makeRoomFor both remove rows
 * through removeWhere, which keeps the index, the count, the remembered floor rank and the
 * per-group stale marks in step. A row number is the sum of earlier group sizes plus the entry's
 * slot, and slots are renumbered lazily after removals.
 */
#include "core/DeviceListModel.h"

#include "core/TextFields.h"

#include <QString>

#include <algorithm>
#include <tuple>

namespace {

// Captions compare case-insensitively (ASCII), as the list's sort does.
int compareCaptions(std::string_view a, std::string_view b)
{
    // Characters are compared one by one after folding; when one caption is a prefix of the other,
    // the shorter sorts first, so "V" is below "V3". A leading blank (0x20) folds to itself and is
    // below every letter, so " V3" compares below "R3".
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto fold = [](char c) {
            return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        };
        const unsigned char ca = fold(a[i]);
        const unsigned char cb = fold(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// The folded copy is the group key; groupFor compares new captions against stored keys, so both
// sides must be folded the same way.
std::string folded(std::string_view caption)
{
    std::string out(caption);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Of each eviction, this share of the cap goes at once, so a flood at the cap costs one
// rebuild per many answers rather than one per answer.
constexpr int kEvictionShare = 8;

} // namespace

DeviceListModel::DeviceListModel(QObject *parent) : QAbstractTableModel(parent)
{
    // The index starts at 64 slots; its size must stay a power of two because every probe masks
    // with size minus one.
    m_index.resize(64);
}

DeviceListModel::~DeviceListModel() = default;

int DeviceListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_count);
}

int DeviceListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Linear in the number of groups, which is a handful of captions.
int DeviceListModel::groupOffset(std::size_t group) const
{
    std::size_t offset = 0;
    for (std::size_t g = 0; g < group; ++g)
        offset += m_groups[g].size();
    return static_cast<int>(offset);
}

// Subtracts each group's size until the row falls inside one; with group sizes 3 and 5, row 4
// becomes index 1 of the second group. Rows at or past the total give nullptr.
DeviceListModel::Entry *DeviceListModel::entryAt(int row) const
{
    if (row < 0)
        return nullptr;
    auto rest = static_cast<std::size_t>(row);
    for (const Group &group : m_groups) {
        if (rest < group.size())
            return group[rest].get();
        rest -= group.size();
    }
    return nullptr;
}

int DeviceListModel::rowOfEntry(const Entry &e) const
{
    // Places at and after the first removal of a group are brought up to date when first asked
    // for, so many removals cost one pass over the group, not one each.
    std::size_t &stale = m_staleFrom[e.group];
    // Only entries at or after the stale mark can hold an old slot; the whole tail is renumbered
    // once and the mark cleared. This const method writes the mutable marks and the entries
    // reached through unique_ptr.
    if (e.slot >= stale) {
        const Group &group = m_groups[e.group];
        for (std::size_t i = stale; i < group.size(); ++i)
            group[i]->slot = i;
        stale = kNoneStale;
    }
    return groupOffset(e.group) + static_cast<int>(e.slot);
}

QVariant DeviceListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // checkIndex has already bounded the row by rowCount, so entryAt cannot return nullptr here.
    const DeviceRecord &r = entryAt(index.row())->record;
    switch (index.column()) {
    case ColType:
        return localText(captionOf(r.nDevType));
    case ColName:
        return localText(r.szName);
    case ColIP:
        return localText(r.szIP);
    default:
        return {};
    }
}

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display text is blanked; vertical headers and other roles keep Qt's
    // defaults.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return {};
    return QAbstractTableModel::headerData(section, orientation, role);
}

Arrival DeviceListModel::arrivalOf(std::int32_t kind, std::string_view mac) const
{
    const Entry *e = lookup(kind, mac);
    return e ? Arrival{e->interfaceIndex, e->source} : Arrival{};
}

std::uint32_t DeviceListModel::sightingsOf(std::int32_t kind, std::string_view mac) const
{
    const Entry *e = lookup(kind, mac);
    return e ? e->sightings : 0;
}

Arrival DeviceListModel::arrivalAt(int row) const
{
    const Entry *e = entryAt(row);
    return e ? Arrival{e->interfaceIndex, e->source} : Arrival{};
}

std::optional<std::pair<int, int>> DeviceListModel::macConflictOf(std::int32_t kind, std::string_view mac) const
{
    const Entry *e = lookup(kind, mac);
    if (!e || e->conflictInterface == 0)
        return std::nullopt;
    return std::make_pair(e->conflictInterface, e->interfaceIndex);
}

std::size_t DeviceListModel::hashOf(std::int32_t kind, std::string_view mac)
{
    // The kind is multiplied into the MAC's hash so the same MAC under two kinds gets different
    // hashes.
    return std::hash<std::string_view>{}(mac) ^ (static_cast<std::size_t>(kind) * static_cast<std::size_t>(0x9E3779B97F4A7C15ull));
}

DeviceListModel::Entry *DeviceListModel::lookup(std::int32_t kind, std::string_view mac) const
{
    const std::size_t hash = hashOf(kind, mac);
    const std::size_t mask = m_index.size() - 1;
    // Linear probing ends at an empty slot, and one always exists because indexAdd keeps the array
    // at most 70% used. The stored hash is checked before the kind and MAC.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const IndexSlot &slot = m_index[i];
        if (!slot.entry)
            return nullptr;
        if (slot.hash == hash && slot.entry->record.nDevType == kind && slot.entry->record.szMac == mac)
            return slot.entry;
    }
}

void DeviceListModel::indexAdd(Entry *e)
{
    // The check counts the entry being added: at 64 slots with 44 entries, 45*10 = 450 > 448, so
    // the index doubles to 128 first. The new entry is not yet in its group, so the rebuild skips
    // it and it is placed below.
    if ((m_count + 1) * 10 > m_index.size() * 7)
        indexRebuild(m_index.size() * 2);
    const std::size_t mask = m_index.size() - 1;
    std::size_t i = e->hash & mask;
    while (m_index[i].entry)
        i = (i + 1) & mask;
    m_index[i] = {e->hash, e};
}

void DeviceListModel::indexRemove(const Entry &e)
{
    const std::size_t mask = m_index.size() - 1;
    // The entry must be in the index; the walk finds its slot from its home.
    std::size_t hole = e.hash & mask;
    while (m_index[hole].entry != &e)
        hole = (hole + 1) & mask;
    // Slots after the hole that could live in it move up, so no probe stops short.
    for (std::size_t j = (hole + 1) & mask; m_index[j].entry; j = (j + 1) & mask) {
        const std::size_t home = m_index[j].hash & mask;
        // Backward-shift deletion: an entry at j stays only when its home lies cyclically in
        // (hole, j]; otherwise it moves into the hole. With hole 10 and j 12, home 11 stays and
        // home 9 moves to 10.
        const bool staysPut = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (!staysPut) {
            m_index[hole] = m_index[j];
            hole = j;
        }
    }
    m_index[hole] = {};
}

void DeviceListModel::indexRebuild(std::size_t capacity)
{
    // Called on growth and from clear; capacity must be a power of two.
    m_index.assign(capacity, IndexSlot{});
    const std::size_t mask = capacity - 1;
    for (const Group &group : m_groups)
        for (const auto &e : group) {
            std::size_t i = e->hash & mask;
            while (m_index[i].entry)
                i = (i + 1) & mask;
            m_index[i] = {e->hash, e.get()};
        }
}

const DeviceRecord *DeviceListModel::find(std::int32_t kind, std::string_view mac) const
{
    const Entry *e = lookup(kind, mac);
    return e ? &e->record : nullptr;
}

int DeviceListModel::rowOf(std::int32_t kind, std::string_view mac) const
{
    const Entry *e = lookup(kind, mac);
    return e ? rowOfEntry(*e) : -1;
}

const DeviceRecord *DeviceListModel::recordAt(int row) const
{
    const Entry *e = entryAt(row);
    return e ? &e->record : nullptr;
}

std::string DeviceListModel::captionAt(int row) const
{
    const Entry *e = entryAt(row);
    return e ? std::string(captionOf(e->record.nDevType)) : std::string();
}

std::size_t DeviceListModel::groupFor(const std::string &caption)
{
    // Descending by caption, case-insensitively; equal captions share a group, in the order
    // their entries came.
    const std::string k = folded(caption);
    std::size_t g = 0;
    while (g < m_groupKeys.size() && compareCaptions(m_groupKeys[g], k) > 0)
        ++g;
    if (g < m_groupKeys.size() && m_groupKeys[g] == k)
        return g;
    m_groupKeys.insert(m_groupKeys.begin() + static_cast<std::ptrdiff_t>(g), k);
    m_groups.insert(m_groups.begin() + static_cast<std::ptrdiff_t>(g), Group());
    m_staleFrom.insert(m_staleFrom.begin() + static_cast<std::ptrdiff_t>(g), kNoneStale);
    for (std::size_t later = g + 1; later < m_groups.size(); ++later)
        for (auto &e : m_groups[later])
            e->group = later;
    return g;
}

void DeviceListModel::rowChanged(const Entry &e)
{
    const int row = rowOfEntry(e);
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

std::uint16_t DeviceListModel::promptnessOf(const Arrival &arrival)
{
    // Unasked answers get 0; otherwise 65535 minus the delay, clamped so an answered pass always
    // ranks at least 1. A 20 ms delay gives 65515.
    return arrival.pass == 0 ? 0 : static_cast<std::uint16_t>(UINT16_MAX - std::min<std::uint16_t>(arrival.delayMs, UINT16_MAX - 1));
}

void DeviceListModel::noteAnswer(Entry &e, const Arrival &arrival)
{
    e.interfaceIndex = arrival.interfaceIndex;
    e.source = arrival.source;
    // The serial only rises, so lastSeen orders sightings across all entries.
    e.lastSeen = m_serial++;
    if (e.sightings < UINT32_MAX)
        ++e.sightings;
    // Unasked answers and further answers to the same pass refresh the sighting but not the pass
    // count or promptness.
    if (arrival.pass == 0 || arrival.pass == e.lastAnsweredPass)
        return;
    e.lastAnsweredPass = arrival.pass;
    if (e.answeredPasses < UINT16_MAX)
        ++e.answeredPasses;
    const std::uint16_t promptness = promptnessOf(arrival);
    if (promptness < e.promptness)
        m_floor.reset(); // a rank fell: the remembered lowest may no longer be the lowest
    e.promptness = promptness;
}

template <typename Leaves>
std::size_t DeviceListModel::removeWhere(Leaves &&leaves)
{
    // From the last row up, each run of leaving rows of a group in one step, so the rows still
    // to be looked at keep their numbers; leaves is asked once per entry.
    std::size_t removedAll = 0;
    // Groups and rows are walked from the end, so removing a run never shifts a row still to be
    // checked.
    for (std::size_t g = m_groups.size(); g-- > 0;) {
        Group &group = m_groups[g];
        std::ptrdiff_t last = static_cast<std::ptrdiff_t>(group.size()) - 1;
        while (last >= 0) {
            if (!leaves(*group[static_cast<std::size_t>(last)])) {
                --last;
                continue;
            }
            std::ptrdiff_t first = last;
            // The predicate may have side effects (age decrements counts), so each entry is asked
            // exactly once.
            while (first > 0 && leaves(*group[static_cast<std::size_t>(first - 1)]))
                --first;
            const int base = groupOffset(g);
            beginRemoveRows(QModelIndex(), base + static_cast<int>(first), base + static_cast<int>(last));
            for (std::ptrdiff_t k = first; k <= last; ++k)
                indexRemove(*group[static_cast<std::size_t>(k)]);
            group.erase(group.begin() + first, group.begin() + last + 1);
            const auto removed = static_cast<std::size_t>(last - first + 1);
            m_count -= removed;
            removedAll += removed;
            m_floor.reset();
            // Lowers the mark so rowOfEntry renumbers this group from the first removed place.
            m_staleFrom[g] = std::min(m_staleFrom[g], static_cast<std::size_t>(first));
            endRemoveRows();
            // The row at first - 1 was tested false; when first is 0 this gives -2 and the group's
            // loop ends.
            last = first - 2; // the row above the run was asked already, and stays
        }
    }
    return removedAll;
}

bool DeviceListModel::makeRoomFor(const Rank &newcomer)
{
    // A remembered floor refuses without scanning every entry.
    if (m_floor && newcomer <= *m_floor)
        return false;
    std::vector<Entry *> all;
    all.reserve(m_count);
    for (const Group &group : m_groups)
        for (const auto &e : group)
            all.push_back(e.get());
    const auto lower = [](const Entry *a, const Entry *b) { return rankOf(*a) < rankOf(*b); };
    // Rank tuples compare lexicographically: answered passes, then promptness, sightings, recency.
    const Rank lowest = rankOf(**std::min_element(all.begin(), all.end(), lower));
    // The newcomer cannot beat any entry, so the lowest rank is remembered as the floor.
    if (newcomer <= lowest) {
        m_floor = lowest;
        return false;
    }
    // The lowest-ranked eighth leaves in one step.
    const std::size_t leaving = std::min(all.size(), std::max<std::size_t>(1, static_cast<std::size_t>(m_maxEntries / kEvictionShare)));
    // After nth_element the element at leaving - 1 holds the leaving-th lowest rank; every entry
    // at or below it is removed.
    std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(leaving - 1), all.end(), lower);
    // The boundary is copied: its entry is freed when its row goes below, and the rows still
    // to be looked at are compared with it.
    const Rank boundary = rankOf(*all[leaving - 1]);
    all.clear(); // its pointers dangle once rows go
    // Row removals, not a reset: a view keeps its selection and the entry it shows when that
    // entry stays.
    m_evicted += removeWhere([&boundary](const Entry &e) { return rankOf(e) <= boundary; });
    return true;
}

void DeviceListModel::addSighting(DeviceRecord sighting, const Arrival &arrival)
{
    const DeviceFamily *family = familyOf(sighting.nDevType);
    if (!family)
        return;
    const ListRules *rules = &family->rules;

    if (Entry *e = lookup(sighting.nDevType, sighting.szMac)) {
        // A conflict needs both interfaces known and different, and a different address; one
        // camera reached by two paths keeps its address and is not flagged.
        if (arrival.interfaceIndex != 0 && e->interfaceIndex != 0 &&
            arrival.interfaceIndex != e->interfaceIndex && sighting.szIP != e->record.szIP)
            e->conflictInterface = e->interfaceIndex;
        noteAnswer(*e, arrival);
        DeviceRecord &record = e->record;
        // Every match resets the count to the family's countOnMatch; the record is replaced only
        // when the family's compared fields differ, and only then is the row redrawn.
        record.nCnt = rules->countOnMatch;
        if (rules->sameFields(record, sighting))
            return;
        record = std::move(sighting);
        record.nCnt = rules->countAfterOverwrite;
        rowChanged(*e);
        return;
    }

    if (static_cast<int>(m_count) >= m_maxEntries) {
        // The newcomer is ranked as noteAnswer would rank it: one pass if it answered one, its
        // promptness, one sighting, and the next serial as recency.
        const Rank newcomer{arrival.pass ? 1 : 0, promptnessOf(arrival), 1, m_serial};
        if (!makeRoomFor(newcomer)) {
            // A refused newcomer counts toward evictedCount too.
            ++m_evicted;
            return;
        }
    }

    const std::size_t hash = hashOf(sighting.nDevType, sighting.szMac);
    auto entry = std::make_unique<Entry>(std::move(sighting));
    entry->hash = hash;
    noteAnswer(*entry, arrival);
    entry->record.nCnt = rules->countOfNew;

    // groupFor may insert a group in front of others and renumber their entries' group fields, so
    // the offset is taken after it.
    const std::size_t g = groupFor(std::string(family->caption));
    Group &group = m_groups[g];
    entry->group = g;
    entry->slot = group.size();
    const int row = groupOffset(g) + static_cast<int>(group.size());
    beginInsertRows(QModelIndex(), row, row);
    // indexAdd runs before m_count rises because its load check adds one for this entry.
    indexAdd(entry.get());
    group.push_back(std::move(entry));
    ++m_count;
    endInsertRows();
}

void DeviceListModel::age()
{
    removeWhere([](Entry &e) { return --e.record.nCnt == 0; });
}

void DeviceListModel::clear()
{
    // An empty list sends no reset.
    if (m_count == 0)
        return;
    beginResetModel();
    for (Group &group : m_groups)
        group.clear();
    std::fill(m_staleFrom.begin(), m_staleFrom.end(), kNoneStale);
    m_count = 0;
    m_floor.reset();
    // Groups and their keys stay, emptied; the index returns to its starting 64 slots.
    indexRebuild(64);
    endResetModel();
}
