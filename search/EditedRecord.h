// EditedRecord: the settings page's values (PageValues), the page as it shows a record, and the
// edited record made from an entry and the page. The window and the command line share them.
#pragma once

#include "core/DeviceRecord.h"

#include <optional>
#include <string>

// The network type list's choice; the values are the list's item indexes.
enum class NetworkType { None = -1, PPPoE = 0, Dynamic = 1, Fixed = 2 };

// What the settings page holds for the selected camera, as text and choices. The window fills
// it from its controls; the command line from its options over the entry's own values.
struct PageValues {
    std::string name;
    std::string port;  // the HTTP port as typed
    NetworkType netType = NetworkType::None;
    std::string ip;
    std::string mask;
    std::string gateway;
    bool dnsAuto = false;
    std::string dns1;
    std::string dns2;
};

// The page as it shows a record: every value as the record holds it; the network type is
// "Fixed IP" for IpAss 0, "Dynamic IP" for 1, nothing chosen otherwise.
PageValues pageValuesOf(const DeviceRecord &record);

// ZeroPort: a camera set to port 0 has no reachable web page.
enum class EditError { None, EmptyPort, BadPort, ZeroPort };

// The edited record: a copy of the entry's record with the page's values written into it
// (name trimmed unless it is the entry's own, port, IpAss by kind and network type, R3's DHCP
// flag, addresses and DNS as typed). Fails on an empty, zero or out-of-range port.
std::optional<DeviceRecord> readEditedRecord(const DeviceRecord &entry, const PageValues &page,
                                         EditError *error = nullptr);

