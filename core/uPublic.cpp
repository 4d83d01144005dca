/*
 * Keeps the table of discovered cameras, with per-family rules for how sightings refresh and
 * expire rows. addSighting looks each sighting up by family and MAC. A new camera gets a row at
 * its place in descending caption order; a known one has its life count reset and is overwritten
 * only when the family's compared fields differ. age counts every row down and removes those that
 * reach zero. m_entries owns the rows and m_index points into them, with each entry caching its
 * row, so all three must change together.
 */
#include "core/uPublic.h"

#include "core/Base64.h"

#include <QString>

#include <algorithm>
#include <tuple>

// The caption shown in the Series column and used to order rows; empty for an unlisted kind.
std::string_view typeText(std::int32_t kind)
{
    switch (kind) {
    case KindV:
        return "V";
    case KindR3:
        return "R3";
    case KindR6:
        return "Q6";
    case KindV3:
        return " V3";
    default:
        return {};
    }
}

// Empty for an unlisted kind.
std::string_view familyName(std::int32_t kind)
{
    switch (kind) {
    case KindV:
        return "V";
    case KindR3:
        return "R3";
    case KindR6:
        return "R6";
    case KindV3:
        return "V3";
    default:
        return {};
    }
}

namespace {

// nCnt is not among the compared fields, so a record whose count was just reset still equals an
// unchanged sighting.
bool sameV(const TDevInfo &a, const TDevInfo &b)
{
    return std::tie(a.szIP, a.szName, a.Port, a.nDevType, a.szSubMask, a.szGateway, a.szDnsServer,
                    a.szDnsServer2, a.DataPort, a.IpAss, a.szDDnsUser, a.szDDnsPwd,
                    a.szDDnsServer) ==
           std::tie(b.szIP, b.szName, b.Port, b.nDevType, b.szSubMask, b.szGateway, b.szDnsServer,
                    b.szDnsServer2, b.DataPort, b.IpAss, b.szDDnsUser, b.szDDnsPwd,
                    b.szDDnsServer);
}

bool sameR3(const TDevInfo &a, const TDevInfo &b)
{
    return std::tie(a.szIP, a.szName, a.Port, a.nDevType, a.szSubMask, a.szGateway, a.szDnsServer,
                    a.szDnsServer2, a.szAcc, a.szVersion, a.szDDnsUser, a.szDDnsPwd, a.nCHCount,
                    a.nLoginDDNSInterval, a.szPPPoeUser, a.szDDnsServer, a.nDDNSPort) ==
           std::tie(b.szIP, b.szName, b.Port, b.nDevType, b.szSubMask, b.szGateway, b.szDnsServer,
                    b.szDnsServer2, b.szAcc, b.szVersion, b.szDDnsUser, b.szDDnsPwd, b.nCHCount,
                    b.nLoginDDNSInterval, b.szPPPoeUser, b.szDDnsServer, b.nDDNSPort);
}

bool sameR6(const TDevInfo &a, const TDevInfo &b)
{
    return std::tie(a.szIP, a.szSubMask, a.szGateway, a.szDnsServer, a.szDnsServer2, a.Port,
                    a.DataPort, a.MultiPort, a.nDDNSPort, a.szSN, a.IpAss, a.szName) ==
           std::tie(b.szIP, b.szSubMask, b.szGateway, b.szDnsServer, b.szDnsServer2, b.Port,
                    b.DataPort, b.MultiPort, b.nDDNSPort, b.szSN, b.IpAss, b.szName);
}

bool sameV3(const TDevInfo &a, const TDevInfo &b)
{
    return std::tie(a.szIP, a.szName, a.Port, a.nDevType, a.szSubMask, a.szGateway, a.szDnsServer,
                    a.szDnsServer2) ==
           std::tie(b.szIP, b.szName, b.Port, b.nDevType, b.szSubMask, b.szGateway, b.szDnsServer,
                    b.szDnsServer2);
}

// A kind missing here gets nullptr from listRulesFor, and addSighting ignores its sightings.
constexpr ListRules kRules[] = {
    {KindV, 5, 5, 5, true, sameV},
    {KindR3, 8, 8, 8, true, sameR3},
    {KindR6, 5, 10, 10, false, sameR6},
    {KindV3, 8, 8, 8, true, sameV3},
};

// Captions compare case-insensitively (ASCII), as the list's sort does.
int compareCaptions(std::string_view a, std::string_view b)
{
    // Compares byte by byte up to the shorter length, then the shorter text sorts first: "r3"
    // against "R3" gives 0, "R3" against "R6" gives -1, "V" against "V3" gives -1.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Only a to z fold; bytes compare unsigned, so non-ASCII bytes sort above all ASCII.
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

QString fromLocal(const std::string &s)
{
    return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

// Checks IP, mask, gateway, DNS and DNS2 in that order and returns the first failing field's name,
// or empty text when all pass. An empty value fails unless allowEmpty; a non-empty one fails when
// bytesFromDotted's result tests false.
std::string firstBadAddress(const TDevInfo &r, bool withDns2, bool allowEmpty)
{
    const std::pair<const char *, const std::string *> fields[] = {
        {"szIP", &r.szIP},
        {"szSubMask", &r.szSubMask},
        {"szGateway", &r.szGateway},
        {"szDnsServer", &r.szDnsServer},
        {"szDnsServer2", &r.szDnsServer2},
    };
    for (const auto &[name, value] : fields) {
        // A break rather than a skip works only because szDnsServer2 is the last field.
        if (!withDns2 && value == &r.szDnsServer2)
            break;
        if (value->empty() ? !allowEmpty : !bytesFromDotted(*value))
            return name;
    }
    return {};
}

const ListRules *listRulesFor(std::int32_t kind)
{
    for (const ListRules &r : kRules) {
        if (r.kind == kind)
            return &r;
    }
    return nullptr;
}

DeviceListModel::DeviceListModel(QObject *parent) : QAbstractTableModel(parent) {}

DeviceListModel::~DeviceListModel() = default;

// A flat table: a valid parent has no children.
int DeviceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int DeviceListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DeviceListModel::data(const QModelIndex &index, int role) const
{
    // Rejects out-of-range rows and child indexes before m_entries is indexed.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // The tooltip shows the same text as the cell, so cut-off names can be read in full.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const Entry &e = *m_entries[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case ColType:
        return fromLocal(e.caption);
    case ColName:
        return fromLocal(e.name);
    case ColIP:
        return fromLocal(e.ip);
    default:
        return {};
    }
}

// Vertical headers and other roles keep the base class behaviour.
QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColType:
        return QStringLiteral("Series");
    case ColName:
        return QStringLiteral("Name");
    case ColIP:
        return QStringLiteral("IP");
    default:
        return {};
    }
}

// For kind 3 and MAC "00:11:22:33:44:55" the key is "3\n00:11:22:33:44:55"; the newline keeps the
// kind's digits from running into the MAC.
std::string DeviceListModel::key(std::int32_t kind, std::string_view mac)
{
    std::string k = std::to_string(kind);
    k += '\n';
    k.append(mac);
    return k;
}

// Returns a non-const Entry from a const method because m_index holds raw pointers to the entries
// that m_entries owns.
DeviceListModel::Entry *DeviceListModel::lookup(std::int32_t kind, std::string_view mac) const
{
    const auto it = m_index.find(key(kind, mac));
    return it == m_index.end() ? nullptr : it->second;
}

const TDevInfo *DeviceListModel::find(std::int32_t kind, std::string_view mac) const
{
    const Entry *e = lookup(kind, mac);
    return e ? e->record.get() : nullptr;
}

int DeviceListModel::rowOf(std::int32_t kind, std::string_view mac) const
{
    const Entry *e = lookup(kind, mac);
    return e ? e->row : -1;
}

const TDevInfo *DeviceListModel::recordAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    return m_entries[static_cast<std::size_t>(row)]->record.get();
}

std::string DeviceListModel::captionAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return m_entries[static_cast<std::size_t>(row)]->caption;
}

// partition_point needs m_entries kept in this order. Every insertion goes through here, and
// overwrites reset captions to the same typeText, so the order holds. With captions V, R3, R3, a
// new R3 lands at row 3, after the equal ones.
int DeviceListModel::insertRowFor(const std::string &caption) const
{
    // Descending order; a new entry goes after every entry whose caption is not lower.
    const auto it = std::partition_point(
        m_entries.begin(), m_entries.end(),
        [&](const std::unique_ptr<Entry> &e) { return compareCaptions(e->caption, caption) >= 0; });
    return static_cast<int>(it - m_entries.begin());
}

// Each Entry caches its row for rowOf and rowChanged; every row from an insertion or removal point
// onward moves by one or more.
void DeviceListModel::renumber(int from)
{
    for (std::size_t i = static_cast<std::size_t>(from); i < m_entries.size(); ++i)
        m_entries[i]->row = static_cast<int>(i);
}

void DeviceListModel::rowChanged(const Entry &e)
{
    emit dataChanged(index(e.row, 0), index(e.row, ColumnCount - 1));
}

void DeviceListModel::addSighting(const TDevInfo &sighting)
{
    const ListRules *rules = listRulesFor(sighting.nDevType);
    if (!rules)
        return;

    // The count is reset on every sighting, even an identical one, which keeps a camera that still
    // answers from aging out.
    if (Entry *e = lookup(sighting.nDevType, sighting.szMac)) {
        TDevInfo &record = *e->record;
        record.nCnt = rules->countOnMatch;
        if (rules->sameFields(record, sighting))
            return;
        // The whole sighting is copied, its own nCnt included, so the count is set again
        // afterwards.
        record = sighting;
        record.nCnt = rules->countAfterOverwrite;
        if (rules->captionOnOverwrite)
            e->caption = std::string(typeText(rules->kind));
        e->name = record.szName;
        e->ip = record.szIP;
        rowChanged(*e);
        return;
    }

    auto entry = std::make_unique<Entry>();
    entry->caption = std::string(typeText(rules->kind));
    entry->name = sighting.szName;
    entry->ip = sighting.szIP;
    entry->record = std::make_unique<TDevInfo>(sighting);
    entry->record->nCnt = rules->countOfNew;

    // beginInsertRows must come before the vector changes and endInsertRows after the rows and
    // index agree again.
    const int row = insertRowFor(entry->caption);
    beginInsertRows(QModelIndex(), row, row);
    Entry *raw = entry.get();
    m_entries.insert(m_entries.begin() + row, std::move(entry));
    renumber(row);
    m_index.emplace(key(sighting.nDevType, sighting.szMac), raw);
    endInsertRows();
}

// Every row is counted down exactly once, the inner loop doing it for the rows it takes into a
// run. Counts 3,1,1,2,1 on rows 0 to 4 become 2,0,0,1,0: row 4 goes alone, row 3 stays, rows 1 and
// 2 go in one removal, row 0 stays.
void DeviceListModel::age()
{
    // From the last row up, removing each run of expired rows in one step.
    int row = rowCount() - 1;
    int lowestRemoved = -1;
    while (row >= 0) {
        TDevInfo &r = *m_entries[static_cast<std::size_t>(row)]->record;
        --r.nCnt;
        if (r.nCnt != 0) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0) {
            TDevInfo &prev = *m_entries[static_cast<std::size_t>(first - 1)]->record;
            if (prev.nCnt - 1 != 0)
                break;
            --prev.nCnt;
            --first;
        }
        beginRemoveRows(QModelIndex(), first, row);
        for (int i = first; i <= row; ++i) {
            const Entry &e = *m_entries[static_cast<std::size_t>(i)];
            // Index entries go before the Entry objects are destroyed, since the map holds raw
            // pointers into them.
            m_index.erase(key(e.record->nDevType, e.record->szMac));
        }
        m_entries.erase(m_entries.begin() + first, m_entries.begin() + row + 1);
        endRemoveRows();
        lowestRemoved = first;
        row = first - 1;
    }
    // Removals run upward from the bottom, so one renumber from the lowest removed row fixes every
    // cached row.
    if (lowestRemoved >= 0)
        renumber(lowestRemoved);
}

void DeviceListModel::clear()
{
    if (m_entries.empty())
        return;
    // A reset tells views that everything changed at once instead of removing rows one run at a
    // time.
    beginResetModel();
    m_index.clear();
    m_entries.clear();
    endResetModel();
}
