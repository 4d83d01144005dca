#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One camera as the engines read it from an answer. Texts are 8-bit strings in the
// local 8-bit encoding (UTF-8 on Linux); the field order matches the wire-era record.
struct TDevInfo {
    std::string DeviceID;
    std::string Uid;
    std::int32_t nVer = 0;
    std::int32_t nDevType = 0;
    std::string szMac;
    std::string szFmtMac;
    std::string szSN;
    std::string szName;
    std::string szVersion;
    std::string szIP;
    std::string szSubMask;
    std::string szGateway;
    std::string szWifiMac;
    std::string szMultiIP;
    bool bDnsServerAuto = false;
    std::string szDnsServer;
    std::string szDnsServer2;
    std::uint16_t Port = 0;
    std::uint16_t DataPort = 0;
    std::uint16_t MultiPort = 0;
    std::uint8_t IpAss = 0;
    std::string szDDnsUser;
    std::string szDDnsPwd;
    std::string szDDnsServer;
    std::string szDDnsHost;
    std::int32_t nDDNSPort = 0;
    std::int32_t nLoginDDNSInterval = 0;
    std::int32_t nDnsType = 0;
    std::int32_t nBaud = 0;
    std::int32_t nResolution = 0;
    std::int32_t nOutdoorMode = 0;
    std::string szPPPoeUser;
    std::string szPPPoePwd;
    std::string szAcc;
    std::string szPwd;
    std::int32_t nCHCount = 0;
    std::int32_t nCnt = 0;
    void *pData = nullptr;

    bool operator==(const TDevInfo &) const = default;
};

// Calls visit(name, field) for every field but pData, in record order.
template <typename Record, typename Visit>
void forEachField(Record &r, Visit &&visit)
{
    visit("DeviceID", r.DeviceID);
    visit("Uid", r.Uid);
    visit("nVer", r.nVer);
    visit("nDevType", r.nDevType);
    visit("szMac", r.szMac);
    visit("szFmtMac", r.szFmtMac);
    visit("szSN", r.szSN);
    visit("szName", r.szName);
    visit("szVersion", r.szVersion);
    visit("szIP", r.szIP);
    visit("szSubMask", r.szSubMask);
    visit("szGateway", r.szGateway);
    visit("szWifiMac", r.szWifiMac);
    visit("szMultiIP", r.szMultiIP);
    visit("bDnsServerAuto", r.bDnsServerAuto);
    visit("szDnsServer", r.szDnsServer);
    visit("szDnsServer2", r.szDnsServer2);
    visit("Port", r.Port);
    visit("DataPort", r.DataPort);
    visit("MultiPort", r.MultiPort);
    visit("IpAss", r.IpAss);
    visit("szDDnsUser", r.szDDnsUser);
    visit("szDDnsPwd", r.szDDnsPwd);
    visit("szDDnsServer", r.szDDnsServer);
    visit("szDDnsHost", r.szDDnsHost);
    visit("nDDNSPort", r.nDDNSPort);
    visit("nLoginDDNSInterval", r.nLoginDDNSInterval);
    visit("nDnsType", r.nDnsType);
    visit("nBaud", r.nBaud);
    visit("nResolution", r.nResolution);
    visit("nOutdoorMode", r.nOutdoorMode);
    visit("szPPPoeUser", r.szPPPoeUser);
    visit("szPPPoePwd", r.szPPPoePwd);
    visit("szAcc", r.szAcc);
    visit("szPwd", r.szPwd);
    visit("nCHCount", r.nCHCount);
    visit("nCnt", r.nCnt);
}

// The first address field of r, in the order szIP, szSubMask, szGateway, szDnsServer and (with
// withDns2) szDnsServer2, that is not a dotted address of four parts 0-255; empty when all are.
// An empty value passes when allowEmpty is set.
std::string firstBadAddress(const TDevInfo &r, bool withDns2, bool allowEmpty);

// Device kind codes carried in TDevInfo::nDevType.
enum DevKind : std::int32_t {
    KindV = 2,
    KindR3 = 6,
    KindR6 = 7,
    KindV3 = 9,
};

// The list caption of a kind ("V", "R3", "Q6", " V3"); empty for an unknown code.
std::string_view typeText(std::int32_t kind);

// Family name as users type it on the command line ("V", "R3", "R6", "V3").
std::string_view familyName(std::int32_t kind);

// How a family's sightings refresh the list.
struct ListRules {
    std::int32_t kind;
    std::int32_t countOnMatch;
    std::int32_t countOfNew;
    std::int32_t countAfterOverwrite;
    bool captionOnOverwrite; // R6 keeps the caption it was added with
    bool (*sameFields)(const TDevInfo &, const TDevInfo &);
};

// Rules of a kind; nullptr for a code that is not one of the four families.
const ListRules *listRulesFor(std::int32_t kind);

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
    void addSighting(const TDevInfo &sighting);

    // One tick of ageing: every count goes down by one; entries reaching exactly 0 leave.
    void age();

    // Removes every entry and its record.
    void clear();

    // The record of an entry, or nullptr for a row out of range.
    const TDevInfo *recordAt(int row) const;

    // The entry of this kind and MAC, or nullptr.
    const TDevInfo *find(std::int32_t kind, std::string_view mac) const;
    int rowOf(std::int32_t kind, std::string_view mac) const;

    // Lets the owner of a kind change an entry's record in place (query answers, information
    // queries). The change must keep nDevType and szMac. Returns the entry's record after the
    // change, or nullptr when there is no such entry.
    template <typename Fn>
    const TDevInfo *update(std::int32_t kind, std::string_view mac, Fn &&change)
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

private:
    struct Entry {
        std::string caption;
        std::string name; // sub-text 1
        std::string ip;   // sub-text 2
        std::unique_ptr<TDevInfo> record;
        int row = 0;
    };

    Entry *lookup(std::int32_t kind, std::string_view mac) const;
    static std::string key(std::int32_t kind, std::string_view mac);
    int insertRowFor(const std::string &caption) const;
    void renumber(int from);
    void rowChanged(const Entry &e);

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::unordered_map<std::string, Entry *> m_index;
};
