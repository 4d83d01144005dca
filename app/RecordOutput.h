// RecordOutput: records and the list printed for the command line, as JSON or aligned text.
#pragma once

#include "core/DeviceListModel.h"
#include "core/DeviceRecord.h"

#include <string>

// Printing records for the command line.

// A JSON object: "type" (the list caption) then every field under its record name. Texts are
// emitted as valid UTF-8 whatever bytes a camera sent.
std::string recordJson(const DeviceRecord &record, const std::string &caption);

// The list as a JSON array, in list order.
std::string listJson(const DeviceListModel &list);

// The list as aligned text rows: type, name, IP, MAC, HTTP port.
std::string listText(const DeviceListModel &list);

// A record as "field: value" lines.
std::string recordText(const DeviceRecord &record);
