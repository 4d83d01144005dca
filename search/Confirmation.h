// Confirmation: whether a camera's discovery answers show the settings sent to it. UDP
// settings get no answer of their own, so what the camera reports next is the only word on
// whether they took.
#pragma once

#include "core/DeviceRecord.h"
#include "core/Outcome.h"

#include <string>
#include <vector>

// The record fields a setting from before to edited asked to change that a discovery answer of
// the camera's family reports, less those the family's command could not carry. An address
// change under DHCP is left to the DHCP server, so only the mode counts then.
std::vector<std::string> askedFields(const DeviceRecord &before, const DeviceRecord &edited,
                                     const std::vector<std::string> &notCarried);

// Confirmed when seen reports every asked value; NotApplied when it still reports the old value
// of each; PartlyApplied otherwise, its value naming the fields that still differ.
Outcome compareReported(const DeviceRecord &before, const DeviceRecord &edited, const DeviceRecord &seen,
                        const std::vector<std::string> &asked);

// The record field names a PartlyApplied outcome names, in record order; none for other codes.
std::vector<std::string> differingFields(const Outcome &outcome);
