// DeviceListModel: the live list of cameras as one table model. It applies each family's
// list-entry rules, ages entries, keeps their order, owns their records and remembers where
// each entry's last answer came from.
#pragma once

#include "core/DeviceFamily.h"
#include "core/DeviceRecord.h"

#include <QAbstractTableModel>
#include <QHostAddress>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Where a camera's answer arrived: the receiving interface's index (0 when unknown) and the
// sender's address.
struct Arrival {
    int interfaceIndex = 0;
    QHostAddress source;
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
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The list-entry routine: refreshes the entry of the sighting's kind and MAC or adds one.
    // Sightings of an unknown kind are dropped.
    void addSighting(const DeviceRecord &sighting, const Arrival &arrival = {});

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
        if (change(*e->record))
            rowChanged(*e);
        return e->record.get();
    }

    // The caption column text of an entry (its type text as added).
    std::string captionAt(int row) const;

    // Where the entry's last answer came from; a default Arrival when there is no such entry.
    Arrival arrivalOf(std::int32_t kind, std::string_view mac) const;
    Arrival arrivalAt(int row) const;

    // The column captions, set by the presenter for its language.
    void setColumnCaptions(const QString &type, const QString &name, const QString &ip);

private:
    struct Entry {
        std::string caption;
        std::string name; // sub-text 1
        std::string ip;   // sub-text 2
        std::unique_ptr<DeviceRecord> record;
        Arrival arrival;
        int row = 0;
    };

    Entry *lookup(std::int32_t kind, std::string_view mac) const;
    static std::string key(std::int32_t kind, std::string_view mac);
    int insertRowFor(const std::string &caption) const;
    void renumber(int from);
    void rowChanged(const Entry &e);

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::unordered_map<std::string, Entry *> m_index;
    // The start language's captions.
    std::array<QString, ColumnCount> m_captions = {QStringLiteral("S\u00e9rie"), QStringLiteral("Nome"),
                                                   QStringLiteral("IP")};
};
