// SettingCommands: the datagrams a family's codec builds for a setting, or the address that
// stopped it, and the edited values its command cannot carry.
#pragma once

#include "core/AddressText.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

struct SettingCommands {
    std::vector<QByteArray> datagrams;      // in sending order; empty when nothing changed
    std::optional<FieldValue> badAddress;   // set: nothing may be sent
    std::vector<std::string> notCarried;    // record field names the command leaves out
};
