// Reachability: whether the PC can open a camera's web page (its address in the subnet of an
// adapter, not taken twice), and an address to move it to when it cannot.
#pragma once

#include "core/DeviceRecord.h"
#include "core/LocalAdapters.h"
#include "search/Language.h"

#include <QString>

#include <span>
#include <string>
#include <vector>

struct ReachabilityHint {
    enum class Kind {
        Reachable,        // in the subnet of an adapter, address its own
        OtherSubnet,      // in no adapter's subnet: its web page cannot be opened from here
        DuplicateAddress, // another listed camera has the same address
        PcAddress,        // the camera has the PC's own address
        NoAdapter,        // the PC has no usable adapter to compare with
    };
    Kind kind = Kind::Reachable;
    // For OtherSubnet: a free address in the subnet of the adapter the camera was heard on,
    // with that adapter's mask and gateway; empty when that subnet has no free address.
    QString suggestedIp;
    QString suggestedMask;
    QString suggestedGateway;
    QString adapterName; // the adapter the suggestion is for

    bool reachable() const { return kind == Kind::Reachable; }
    bool operator==(const ReachabilityHint &) const = default;
};

// The hint for camera, heard on the adapter with interface index arrivalInterface (the first
// adapter when that one is unknown), among the listed cameras (camera itself may be among
// them: an entry never conflicts with itself).
ReachabilityHint reachabilityOf(const DeviceRecord &camera, int arrivalInterface,
                                std::span<const LocalAdapter> adapters,
                                std::span<const DeviceRecord> listed);

// The hints of every listed camera at once, from their addresses (szIP) and arrival
// interfaces: the same as reachabilityOf for each, in time linear in the list.
std::vector<ReachabilityHint> reachabilityOfAll(std::span<const std::string> listedIps,
                                               std::span<const int> arrivals,
                                               std::span<const LocalAdapter> adapters);

// One short line for the user in language; empty for a reachable camera.
QString hintText(const ReachabilityHint &hint, Language language);
