// Reachability: whether the PC can open a camera's web page (its address in the subnet of an
// adapter, not taken twice), and an address to move it to when it cannot.
#pragma once

#include "core/DeviceListModel.h"
#include "core/DeviceRecord.h"
#include "core/LocalAdapters.h"
#include "search/Language.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ReachabilityHint {
    enum class Kind {
        Reachable,        // in the subnet of an adapter, address its own
        OtherSubnet,      // in no adapter's subnet: its web page cannot be opened from here
        DuplicateAddress, // another listed camera has the same address
        PcAddress,        // the camera has the PC's own address
        NoAdapter,        // the PC has no usable adapter to compare with
    };
    // For OtherSubnet: the adapter the camera was heard on, with the mask and gateway a camera
    // moved into its subnet takes. Every camera heard on that adapter shares it, so a long list
    // holds it once; the free address itself is each camera's own (suggested).
    struct Proposal {
        QString mask;
        QString gateway;
        QString adapterName;
        bool operator==(const Proposal &) const = default;
    };

    Kind kind = Kind::Reachable;
    std::shared_ptr<const Proposal> proposal;
    // The free address proposed, host order; 0 when the subnet has none left.
    std::uint32_t suggested = 0;

    QString suggestedIp() const;
    QString suggestedMask() const { return suggested && proposal ? proposal->mask : QString(); }
    QString suggestedGateway() const { return suggested && proposal ? proposal->gateway : QString(); }
    QString adapterName() const { return proposal ? proposal->adapterName : QString(); }
    bool reachable() const { return kind == Kind::Reachable; }
    bool operator==(const ReachabilityHint &o) const
    {
        return kind == o.kind && suggested == o.suggested &&
               (proposal == o.proposal || (proposal && o.proposal && *proposal == *o.proposal));
    }
};

// The hint for camera, heard on the adapter with interface index arrivalInterface (the first
// adapter when that one is unknown), among the listed cameras (camera itself may be among
// them: an entry never conflicts with itself). A proposal is the highest free address of the
// subnet, as for a camera on its own.
ReachabilityHint reachabilityOf(const DeviceRecord &camera, int arrivalInterface,
                                std::span<const LocalAdapter> adapters,
                                std::span<const DeviceRecord> listed);

// The hints of every listed camera at once, from their addresses (szIP) and arrival
// interfaces: the same as reachabilityOf for each, in time linear in the list, except that no
// two cameras are proposed one address: proposals go down from the highest free address of
// each subnet in list order.
std::vector<ReachabilityHint> reachabilityOfAll(std::span<const std::string_view> listedIps,
                                               std::span<const int> arrivals,
                                               std::span<const LocalAdapter> adapters);

// reachabilityOfAll for every row of the list, in row order.
std::vector<ReachabilityHint> reachabilityOfList(const DeviceListModel &list,
                                                std::span<const LocalAdapter> adapters);

// One short line for the user in language; empty for a reachable camera.
QString hintText(const ReachabilityHint &hint, Language language);
