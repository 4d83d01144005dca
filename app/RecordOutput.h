// RecordOutput: cameras, set results and adapters printed for the command line: the JSON of
// docs/json.md, the raw record for debugging, CSV for spreadsheets and aligned text.
#pragma once

#include "core/DeviceListModel.h"
#include "core/DeviceRecord.h"
#include "core/LocalAdapters.h"
#include "core/Outcome.h"
#include "search/Reachability.h"

#include <QString>

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The version of the JSON documents, their "schema" member. Raised when a member changes
// meaning or goes away; new members may come without it.
inline constexpr int kJsonSchema = 1;

// text with C0 and C1 control characters as \xNN and bidi controls as \uNNNN, so camera text
// printed to a terminal shows as text instead of acting on the terminal.
QString terminalSafe(const QString &text);

// What a camera object says besides its record: where the camera was heard and whether this PC
// can reach it.
struct CameraContext {
    std::string interfaceName; // the adapter its last answer came in on; empty when unknown
    ReachabilityHint reach;
};

// The context of a camera heard on interfaceIndex (0: unknown), named as adapters name it.
CameraContext cameraContext(int interfaceIndex, const ReachabilityHint &reach,
                            std::span<const LocalAdapter> adapters);

// One camera object of the schema: the record's facts under plain names, then its context.
// Texts are emitted as valid UTF-8 whatever bytes a camera sent; no secret is written.
std::string cameraJson(const DeviceRecord &record, const CameraContext &context);

// The record for debugging: "type" (the list caption), "family", then every field under its
// record name except pData and the secrets (szDDnsPwd, szPPPoePwd).
std::string rawRecordJson(const DeviceRecord &record, const std::string &caption);

// info's document: {"schema", "camera"}.
std::string infoJson(const DeviceRecord &record, const CameraContext &context);

// How a setting fared against the camera's next discovery answers.
enum class Confirmation { Confirmed, NotApplied, PartlyApplied, NotSeen, NotAsked };

// The confirmation an outcome of the session's watch stands for; NotAsked for any other code.
Confirmation confirmationOf(OutcomeCode code);

struct SeenCamera {
    DeviceRecord record;
    CameraContext context;
};

// What became of a setting once it was sent: whether it went out and what rediscovery saw.
struct SetReport {
    bool sent = false;
    std::optional<bool> confirmed; // nothing while no confirmation was asked for
    Confirmation confirmation = Confirmation::NotAsked;
    std::vector<std::string> differing; // record field names the seen camera differs in
    std::optional<SeenCamera> seen;     // the camera as it answered afterwards
};

// The report's members as they stand in set's document: "sent", "confirmed", "confirmation",
// "differing" and "seen", comma-separated, without braces.
std::string setReportMembers(const SetReport &report);

// set's document: {"schema", "outcome" (a code name), "message", "notCarried" (plain field
// names), the report's members, "asked" (the camera object of the edited record)}.
std::string setJson(const std::string &code, const std::string &message,
                    const std::vector<std::string> &notCarried, const SetReport &report,
                    const DeviceRecord &edited, const CameraContext &editedContext);

// The list, in list order, written one camera at a time so that a long list never becomes one
// string. hints holds one per row; adapters name the interfaces.
// JSON: {"schema", "cameras": [camera objects]}.
void writeListJson(std::FILE *out, const DeviceListModel &list,
                   const std::vector<ReachabilityHint> &hints, std::span<const LocalAdapter> adapters);
// --raw: an array of raw records.
void writeListRawJson(std::FILE *out, const DeviceListModel &list);
// CSV (RFC 4180): a header line with the camera object's member names, then one line per
// camera. forTerminal: camera text shown escaped, as the text output shows it.
void writeListCsv(std::FILE *out, const DeviceListModel &list,
                  const std::vector<ReachabilityHint> &hints, std::span<const LocalAdapter> adapters,
                  bool forTerminal);

// One CSV cell: quoted when it holds a comma, quote, CR or LF, inner quotes doubled.
std::string csvCell(const std::string &text);

// The list as aligned text rows: type, name, IP, MAC, HTTP port and reachability.
std::string listText(const DeviceListModel &list, const std::vector<ReachabilityHint> &hints);

// The PC's adapters as the "Current Computer" page shows them: {"schema", "adapters": [...]}.
std::string adaptersJson(const std::vector<LocalAdapter> &adapters);
std::string adaptersText(const std::vector<LocalAdapter> &adapters);

// A camera as "Label: value" lines, the values a camera has not told left out.
std::string cameraText(const DeviceRecord &record, const CameraContext &context);
