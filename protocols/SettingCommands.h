// SettingCommands: the datagrams a family's codec builds for a setting, or the address that
// stopped it, and the edited values its command cannot carry.
#pragma once

#include "core/AddressText.h"
#include "core/DeviceRecord.h"

#include <QByteArray>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SettingCommands {
    std::vector<QByteArray> datagrams;      // in sending order; empty when nothing changed
    std::optional<FieldValue> badAddress;   // set: nothing may be sent
    std::vector<std::string> notCarried;    // record field names the command leaves out
};

// Of the named record fields, those whose value differs between current and edited, in
// record order.
std::vector<std::string> changedFields(const DeviceRecord &current, const DeviceRecord &edited,
                                       std::initializer_list<std::string_view> fields);
std::vector<std::string> changedFields(const DeviceRecord &current, const DeviceRecord &edited,
                                       const std::vector<std::string> &fields);
