// DeviceFamily: the four camera families in one table (kind code, list caption, command-line
// name, ports, list-entry rules, credential presets, which fields carry which facts), and lookups
// into it.
#pragma once

#include "core/CameraFacts.h"
#include "core/Credentials.h"
#include "core/DeviceRecord.h"

#include <cstdint>
#include <span>
#include <string_view>

// Kind codes carried in DeviceRecord::nDevType.
enum DeviceKind : std::int32_t {
    KindV = 2,
    KindR3 = 6,
    KindR6 = 7,
    KindV3 = 9,
};

// How a family's sightings refresh the list: the count an entry gets on a sighting that
// matches, on a new entry and after an overwrite, and which fields decide an overwrite.
struct ListRules {
    std::int32_t countOnMatch;
    std::int32_t countOfNew;
    std::int32_t countAfterOverwrite;
    bool (*sameFields)(const DeviceRecord &, const DeviceRecord &);
};

struct DeviceFamily {
    std::int32_t kind;
    std::string_view caption; // the list's type text
    std::string_view name;    // as users type it on the command line
    std::uint16_t cameraPort; // where requests go (R3: the group's port, also where answers come)
    std::uint16_t localPort;  // the socket the requests leave from
    ListRules rules;
    Credentials applyPreset;  // what the credentials prompt of a setting starts with
    bool asksCredentials;     // whether a setting carries credentials at all
    // Fills the facts this family keeps in fields of its own choosing (firmware, UID, DHCP,
    // ...); the fields every family fills alike are read by cameraFactsOf.
    void (*describe)(const DeviceRecord &, CameraFacts &);
};

// R3 requests and answers travel through this multicast group.
inline constexpr std::string_view kR3Group = "239.255.255.250";

// The information query asks every family with these.
inline Credentials informationPreset()
{
    return {"admin", "korvo"};
}

// Every family, in the order a discovery pass serves them (R3, R6, V, V3).
std::span<const DeviceFamily> deviceFamilies();

// The family of a kind code, or nullptr.
const DeviceFamily *familyOf(std::int32_t kind);

// The family a user named ("v3", "R6", ...: case does not matter), or nullptr.
const DeviceFamily *familyNamed(std::string_view name);

// The list caption of a kind; empty for an unknown code.
std::string_view captionOf(std::int32_t kind);
