#include "core/DeviceListModel.h"

#include <QString>

#include <algorithm>
#include <tuple>

namespace {

// Captions compare case-insensitively (ASCII), as the list's sort does.
int compareCaptions(std::string_view a, std::string_view b)
{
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

QString fromLocal(const std::string &s)
{
    return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

DeviceListModel::DeviceListModel(QObject *parent) : QAbstractTableModel(parent) {}

DeviceListModel::~DeviceListModel() = default;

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
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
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

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section < 0 || section >= ColumnCount)
        return {};
    return m_captions[static_cast<std::size_t>(section)];
}

void DeviceListModel::setColumnCaptions(const QString &type, const QString &name, const QString &ip)
{
    m_captions = {type, name, ip};
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

Arrival DeviceListModel::arrivalOf(std::int32_t kind, std::string_view mac) const
{
    const Entry *e = lookup(kind, mac);
    return e ? e->arrival : Arrival{};
}

Arrival DeviceListModel::arrivalAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return m_entries[static_cast<std::size_t>(row)]->arrival;
}

std::string DeviceListModel::key(std::int32_t kind, std::string_view mac)
{
    std::string k = std::to_string(kind);
    k += '\n';
    k.append(mac);
    return k;
}

DeviceListModel::Entry *DeviceListModel::lookup(std::int32_t kind, std::string_view mac) const
{
    const auto it = m_index.find(key(kind, mac));
    return it == m_index.end() ? nullptr : it->second;
}

const DeviceRecord *DeviceListModel::find(std::int32_t kind, std::string_view mac) const
{
    const Entry *e = lookup(kind, mac);
    return e ? e->record.get() : nullptr;
}

int DeviceListModel::rowOf(std::int32_t kind, std::string_view mac) const
{
    const Entry *e = lookup(kind, mac);
    return e ? e->row : -1;
}

const DeviceRecord *DeviceListModel::recordAt(int row) const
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

int DeviceListModel::insertRowFor(const std::string &caption) const
{
    // Descending order; a new entry goes after every entry whose caption is not lower.
    const auto it = std::partition_point(
        m_entries.begin(), m_entries.end(),
        [&](const std::unique_ptr<Entry> &e) { return compareCaptions(e->caption, caption) >= 0; });
    return static_cast<int>(it - m_entries.begin());
}

void DeviceListModel::renumber(int from)
{
    for (std::size_t i = static_cast<std::size_t>(from); i < m_entries.size(); ++i)
        m_entries[i]->row = static_cast<int>(i);
}

void DeviceListModel::rowChanged(const Entry &e)
{
    emit dataChanged(index(e.row, 0), index(e.row, ColumnCount - 1));
}

void DeviceListModel::addSighting(const DeviceRecord &sighting, const Arrival &arrival)
{
    const DeviceFamily *family = familyOf(sighting.nDevType);
    if (!family)
        return;
    const ListRules *rules = &family->rules;

    if (Entry *e = lookup(sighting.nDevType, sighting.szMac)) {
        e->arrival = arrival;
        DeviceRecord &record = *e->record;
        record.nCnt = rules->countOnMatch;
        if (rules->sameFields(record, sighting))
            return;
        record = sighting;
        record.nCnt = rules->countAfterOverwrite;
        if (rules->captionOnOverwrite)
            e->caption = std::string(family->caption);
        e->name = record.szName;
        e->ip = record.szIP;
        rowChanged(*e);
        return;
    }

    auto entry = std::make_unique<Entry>();
    entry->caption = std::string(family->caption);
    entry->arrival = arrival;
    entry->name = sighting.szName;
    entry->ip = sighting.szIP;
    entry->record = std::make_unique<DeviceRecord>(sighting);
    entry->record->nCnt = rules->countOfNew;

    const int row = insertRowFor(entry->caption);
    beginInsertRows(QModelIndex(), row, row);
    Entry *raw = entry.get();
    m_entries.insert(m_entries.begin() + row, std::move(entry));
    renumber(row);
    m_index.emplace(key(sighting.nDevType, sighting.szMac), raw);
    endInsertRows();
}

void DeviceListModel::age()
{
    // From the last row up, removing each run of expired rows in one step.
    int row = rowCount() - 1;
    int lowestRemoved = -1;
    while (row >= 0) {
        DeviceRecord &r = *m_entries[static_cast<std::size_t>(row)]->record;
        --r.nCnt;
        if (r.nCnt != 0) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0) {
            DeviceRecord &prev = *m_entries[static_cast<std::size_t>(first - 1)]->record;
            if (prev.nCnt - 1 != 0)
                break;
            --prev.nCnt;
            --first;
        }
        beginRemoveRows(QModelIndex(), first, row);
        for (int i = first; i <= row; ++i) {
            const Entry &e = *m_entries[static_cast<std::size_t>(i)];
            m_index.erase(key(e.record->nDevType, e.record->szMac));
        }
        m_entries.erase(m_entries.begin() + first, m_entries.begin() + row + 1);
        endRemoveRows();
        lowestRemoved = first;
        row = first - 1;
    }
    if (lowestRemoved >= 0)
        renumber(lowestRemoved);
}

void DeviceListModel::clear()
{
    if (m_entries.empty())
        return;
    beginResetModel();
    m_index.clear();
    m_entries.clear();
    endResetModel();
}
