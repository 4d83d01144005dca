// CameraFacts: what a record says about its camera under plain names, each value meaning what
// its name says whatever family filled the record. Families keep some facts in fields named
// for something else (an R3 device id in szMultiIP, an R6 web version in szPwd); the family
// table knows which, so readers of this struct never test the family. No secret is carried.
#pragma once

#include "core/DeviceRecord.h"

#include <optional>
#include <string>
#include <string_view>

struct CameraFacts {
    std::string family;   // the command-line family name ("V", "R3", "V3", "R6")
    std::string name;
    std::optional<std::string> mac; // "aa:bb:cc:dd:ee:ff"; nothing when the camera's text is no MAC
    std::string ip;
    std::string mask;
    std::string gateway;
    std::string dns1;
    std::string dns2;
    std::optional<bool> dhcp;    // nothing when the family does not report it
    std::optional<bool> dnsAuto; // DNS servers obtained automatically, where reported
    int httpPort = 0;
    // Texts that only some families carry, or only after an information query; nothing
    // where the camera has not told.
    std::optional<std::string> firmware;
    std::optional<std::string> webVersion;
    std::optional<std::string> uid;
    std::optional<std::string> deviceId;
    std::optional<std::string> serial;
    std::optional<std::string> model;
    std::optional<std::string> wifiMac;
};

// The facts of record by its family's meaning of the fields (nDevType picks the family).
CameraFacts cameraFactsOf(const DeviceRecord &record);

// "aa:bb:cc:dd:ee:ff" for any common spelling of six bytes; nothing for other text.
std::optional<std::string> plainMac(std::string_view text);

// The plain name of a record field that a setting changes ("szIP" -> "ip"); the record name
// itself for a field without one.
std::string plainFieldName(std::string_view recordField);
