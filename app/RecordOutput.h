// RecordOutput: records and the list printed for the command line, as JSON or aligned text.
#pragma once

#include "core/DeviceListModel.h"
#include "core/DeviceRecord.h"
#include "core/LocalAdapters.h"
#include "search/Reachability.h"

#include <QString>

#include <cstdio>
#include <string>
#include <vector>

// Printing records for the command line.

// text with C0 and C1 control characters as \xNN and bidi controls as \uNNNN, so camera text
// printed to a terminal shows as text instead of acting on the terminal.
QString terminalSafe(const QString &text);

// A JSON object: "type" (the list caption), "family" (the command-line name), then every
// field under its record name. Texts are
// emitted as valid UTF-8 whatever bytes a camera sent.
std::string recordJson(const DeviceRecord &record, const std::string &caption);

// What set did, as one JSON object: "outcome" (a code name), "message", "notCarried" (record
// field names) and "record" (the edited record).
std::string outcomeJson(const std::string &code, const std::string &message,
                        const std::vector<std::string> &notCarried, const DeviceRecord &edited);

// The list as a JSON array, in list order, each object with its reachability from this PC:
// "reachable", "conflict" (null, "duplicate-address" or "pc-address") and "suggestedIP".
// hints holds one per row.
// Written one record at a time, so a long list never becomes one string.
void writeListJson(std::FILE *out, const DeviceListModel &list, const std::vector<ReachabilityHint> &hints);

// The list as aligned text rows: type, name, IP, MAC, HTTP port and reachability.
std::string listText(const DeviceListModel &list, const std::vector<ReachabilityHint> &hints);

// The PC's adapters as the "Current Computer" page shows them.
std::string adaptersJson(const std::vector<LocalAdapter> &adapters);
std::string adaptersText(const std::vector<LocalAdapter> &adapters);

// A record as "field: value" lines.
std::string recordText(const DeviceRecord &record);
