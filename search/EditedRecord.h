#pragma once

#include "core/uPublic.h"

#include <optional>
#include <string>

// What the settings page holds for the selected camera, as text and choices. The window fills
// it from its controls; the command line from its options over the entry's own values.
struct PageValues {
    std::string name;
    std::string port;  // the HTTP port as typed
    int netType = -1;  // 0 "PPPoE", 1 "Dynamic IP", 2 "Fixed IP", -1 nothing chosen
    std::string ip;
    std::string mask;
    std::string gateway;
    bool dnsAuto = false;
    std::string dns1;
    std::string dns2;
};

// The page as it shows a record: every value as the record holds it; the network type is
// "Fixed IP" for IpAss 0, "Dynamic IP" for 1, nothing chosen otherwise.
PageValues pageValuesOf(const TDevInfo &record);

enum class EditError { None, EmptyPort, BadPort };

// The edited record: a copy of the entry's record with the page's values written into it
// (name trimmed, port, IpAss by kind and network type, R3's DHCP flag, addresses and DNS as
// typed). Fails on an empty or out-of-range port.
std::optional<TDevInfo> readEditedRecord(const TDevInfo &entry, const PageValues &page,
                                         EditError *error = nullptr);

// Blanks at both ends removed.
std::string trimmed(std::string_view text);
