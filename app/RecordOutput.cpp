/*
 * Renders camera records, adapters and set results as JSON, CSV and aligned text for the command
 * line. One table, kCameraMembers, gives each camera member its JSON name, text label and a getter
 * over CameraFacts and CameraContext, so cameraJson, writeListCsv and cameraText emit the same
 * members in the same order. forEachCamera walks a DeviceListModel row by row, pairing each record
 * with the hint of the same row and a context whose interface name is looked up again only when
 * the arrival interface changes. Camera text goes through jsonString, printable or terminalSafe so
 * control and bidi characters come out escaped.
 */
#include "app/RecordOutput.h"

#include "core/CameraFacts.h"
#include "core/DeviceFamily.h"

#include <QNetworkInterface>

#include <QString>

#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

// Picks the byte count from the code point's range: U+00E9 is below 0x800, so it becomes
// 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The Arabic letter mark, the two directional marks, the embedding and override range U+202A to
// U+202E and the isolates U+2066 to U+2069.
bool isBidiControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// Escaped even though JSON allows them raw: printed to a terminal, C1 controls and bidi
// overrides would drive it, and U+2028/U+2029 end lines in some readers.
bool escapedInJson(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || isBidiControl(c) || c == 0x2028 || c == 0x2029;
}

std::string jsonString(const std::string &local)
{
    // Local 8-bit text as UTF-8; bytes that are not valid become U+FFFD.
    const QString text = QString::fromLocal8Bit(local.data(), static_cast<qsizetype>(local.size()));
    std::string out = "\"";
    for (const char32_t c : text.toUcs4()) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (escapedInJson(c)) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                out += buf;
            } else {
                appendUtf8(out, c);
            }
        }
    }
    return out + "\"";
}

// Control characters (an R6 mode byte, say), C1 controls and bidi overrides that a camera put
// in its texts are shown escaped, so camera text cannot drive the terminal.
std::string printable(const std::string &local)
{
    return terminalSafe(QString::fromLocal8Bit(local.data(), static_cast<qsizetype>(local.size())))
        .toStdString();
}

// Display width in characters, for column alignment.
std::size_t width(const std::string &s)
{
    // Counts the UTF-16 units of the decoded text, so each character of the Basic Multilingual
    // Plane counts as one column.
    return static_cast<std::size_t>(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).size());
}

} // namespace

QString terminalSafe(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            out += QStringLiteral("\\x%1").arg(static_cast<uint>(c), 2, 16, QLatin1Char('0'));
        else if (isBidiControl(c))
            out += QStringLiteral("\\u%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'));
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}


namespace {

// Record fields that hold passwords: written nowhere, not even in the raw record.
bool isSecretField(std::string_view name)
{
    return name == "szDDnsPwd" || name == "szPPPoePwd";
}

// A JSON value of a camera object: null, text, boolean or number.
using Value = std::variant<std::monostate, std::string, bool, int>;

Value textOrNull(const std::optional<std::string> &text)
{
    // An absent optional becomes JSON null rather than an empty string.
    return text ? Value(*text) : Value();
}

Value boolOrNull(std::optional<bool> flag)
{
    return flag ? Value(*flag) : Value();
}

Value textOrNull(const QString &text)
{
    // For QString an empty text counts as absent, so it also becomes null.
    return text.isEmpty() ? Value() : Value(text.toLocal8Bit().toStdString());
}

// A hint's kind as the JSON names it and as the text output words it.
struct ReachNames {
    const char *json;
    const char *word;
};

// NoAdapter breaks out to the return after the switch, which also answers any value that no case
// names.
ReachNames reachNames(ReachabilityHint::Kind kind)
{
    switch (kind) {
    case ReachabilityHint::Kind::Reachable:
        return {"reachable", "ok"};
    case ReachabilityHint::Kind::OtherSubnet:
        return {"otherSubnet", "other subnet, none free"};
    case ReachabilityHint::Kind::DuplicateAddress:
        return {"duplicateAddress", "duplicate address"};
    case ReachabilityHint::Kind::PcAddress:
        return {"pcAddress", "the PC's address"};
    case ReachabilityHint::Kind::NoAdapter:
        break;
    }
    return {"noAdapter", "-"};
}

std::string reachWord(const ReachabilityHint &hint)
{
    if (hint.kind == ReachabilityHint::Kind::OtherSubnet && !hint.suggestedIp().isEmpty())
        return "other subnet, try " + hint.suggestedIp().toStdString();
    return reachNames(hint.kind).word;
}

// The members of a camera object in their order, with a label for the text output (none:
// not shown there, the reachability line says it). docs/json.md documents each.
struct CameraMember {
    const char *name;
    const char *label;
    Value (*value)(const CameraFacts &, const CameraContext &);
};

using F = const CameraFacts &;
using C = const CameraContext &;
// The order here is the JSON member order and the CSV column order, so adding, removing or moving
// an entry changes every output at once; entries with a null label are left out of cameraText.
const CameraMember kCameraMembers[] = {
    {"family", "Family", [](F f, C) { return Value(f.family); }},
    {"name", "Name", [](F f, C) { return Value(f.name); }},
    {"mac", "MAC", [](F f, C) { return textOrNull(f.mac); }},
    {"ip", "IP address", [](F f, C) { return Value(f.ip); }},
    {"mask", "Subnet mask", [](F f, C) { return Value(f.mask); }},
    {"gateway", "Gateway", [](F f, C) { return Value(f.gateway); }},
    {"dns1", "DNS server 1", [](F f, C) { return Value(f.dns1); }},
    {"dns2", "DNS server 2", [](F f, C) { return Value(f.dns2); }},
    {"dhcp", "DHCP", [](F f, C) { return boolOrNull(f.dhcp); }},
    {"dnsAuto", "DNS servers automatic", [](F f, C) { return boolOrNull(f.dnsAuto); }},
    {"httpPort", "HTTP port", [](F f, C) { return Value(f.httpPort); }},
    {"firmware", "Firmware version", [](F f, C) { return textOrNull(f.firmware); }},
    {"webVersion", "Web interface version", [](F f, C) { return textOrNull(f.webVersion); }},
    {"uid", "P2P UID", [](F f, C) { return textOrNull(f.uid); }},
    {"deviceId", "Device ID", [](F f, C) { return textOrNull(f.deviceId); }},
    {"serial", "Serial number", [](F f, C) { return textOrNull(f.serial); }},
    {"model", "Model", [](F f, C) { return textOrNull(f.model); }},
    {"wifiMac", "Wi-Fi MAC", [](F f, C) { return textOrNull(f.wifiMac); }},
    {"interface", "Heard on", [](F, C c) {
         // An empty interface name is written as null.
         return c.interfaceName.empty() ? Value() : Value(c.interfaceName);
     }},
    {"reachable", nullptr, [](F, C c) {
         // Without an adapter reachability is unknown, so it is null rather than false.
         return c.reach.kind == ReachabilityHint::Kind::NoAdapter ? Value() : Value(c.reach.reachable());
     }},
    {"reach", nullptr, [](F, C c) { return Value(std::string(reachNames(c.reach.kind).json)); }},
    {"suggestedIp", nullptr, [](F, C c) { return textOrNull(c.reach.suggestedIp()); }},
    {"suggestedMask", nullptr, [](F, C c) { return textOrNull(c.reach.suggestedMask()); }},
    {"suggestedGateway", nullptr, [](F, C c) { return textOrNull(c.reach.suggestedGateway()); }},
};

// The empty alternative, and so every absent value, becomes null.
std::string jsonValue(const Value &value)
{
    if (const auto *text = std::get_if<std::string>(&value))
        return jsonString(*text);
    if (const auto *flag = std::get_if<bool>(&value))
        return *flag ? "true" : "false";
    if (const auto *number = std::get_if<int>(&value))
        return std::to_string(*number);
    return "null";
}

// Example: {"a", "b"} becomes ["a", "b"], each item escaped by jsonString.
std::string jsonStrings(const std::vector<std::string> &texts)
{
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i)
        out += (i ? ", " : "") + jsonString(texts[i]);
    return out + "]";
}

// Cells a spreadsheet would take for a formula start with one of these; a camera's name is
// not to run as one, so such a cell gets a leading apostrophe, as spreadsheets write it.
bool looksLikeFormula(const std::string &text)
{
    // Example: a name "=1+2" is written as '=1+2, the apostrophe going in before csvCell decides
    // on quotes.
    return !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@');
}

// Order matters: decode, optionally escape for the terminal, add the apostrophe, then quote; null
// becomes an empty cell and booleans and numbers take their JSON words.
std::string csvValue(const Value &value, bool forTerminal)
{
    if (const auto *text = std::get_if<std::string>(&value)) {
        // Valid UTF-8 whatever bytes the camera sent, as in JSON.
        const QString decoded = QString::fromLocal8Bit(text->data(), static_cast<qsizetype>(text->size()));
        std::string utf8 = (forTerminal ? terminalSafe(decoded) : decoded).toStdString();
        if (looksLikeFormula(utf8))
            utf8.insert(0, 1, '\'');
        return csvCell(utf8);
    }
    if (std::holds_alternative<std::monostate>(value))
        return {};
    return jsonValue(value);
}

// For people: camera text escaped for the terminal, yes and no; numbers as in JSON.
std::string textValue(const Value &value)
{
    if (const auto *text = std::get_if<std::string>(&value))
        return printable(*text);
    if (const auto *flag = std::get_if<bool>(&value))
        return *flag ? "yes" : "no";
    return jsonValue(value);
}

// Calls visit(row, record, context) for every row of the list.
template <typename Visit>
void forEachCamera(const DeviceListModel &list, const std::vector<ReachabilityHint> &hints,
                   std::span<const LocalAdapter> adapters, Visit &&visit)
{
    // Cameras come in on a few interfaces: the name is looked up when the interface changes,
    // not once per camera of a long list.
    CameraContext context{{}, {}};
    // Starting at -1 makes the first row look its interface up; a row whose index is itself -1
    // keeps the empty name, which is what cameraContext gives for it anyway.
    int interfaceIndex = -1;
    for (int row = 0; row < list.rowCount(); ++row) {
        // hints is read by row number, so it needs at least one entry per row of the list.
        const ReachabilityHint &hint = hints[static_cast<std::size_t>(row)];
        if (const int index = list.arrivalAt(row).interfaceIndex; index != interfaceIndex) {
            context = cameraContext(index, hint, adapters);
            interfaceIndex = index;
        }
        // The context is reused across rows of one interface, so its hint is replaced on every
        // row.
        context.reach = hint;
        visit(row, *list.recordAt(row), context);
    }
}

} // namespace

// An index of zero or below gives no name; otherwise the adapters passed in are searched first and
// the system's interface name is the fallback.
CameraContext cameraContext(int interfaceIndex, const ReachabilityHint &reach,
                            std::span<const LocalAdapter> adapters)
{
    CameraContext out{{}, reach};
    if (interfaceIndex <= 0)
        return out;
    const auto adapter = std::find_if(adapters.begin(), adapters.end(), [&](const LocalAdapter &a) {
        return a.interfaceIndex == interfaceIndex;
    });
    // An interface that is no adapter of ours any more still has its system name.
    const QString name = adapter != adapters.end() ? adapter->name
                                                   : QNetworkInterface::interfaceNameFromIndex(interfaceIndex);
    out.interfaceName = name.toLocal8Bit().toStdString();
    return out;
}

std::string cameraJson(const DeviceRecord &record, const CameraContext &context)
{
    const CameraFacts facts = cameraFactsOf(record);
    std::string out = "{";
    for (const CameraMember &member : kCameraMembers) {
        // Anything past the opening brace means a member is already written, so a separator goes
        // before every member but the first.
        if (out.size() > 1)
            out += ", ";
        out += '"';
        out += member.name;
        out += "\": " + jsonValue(member.value(facts, context));
    }
    return out + "}";
}

// Writes the caption and the family name, empty when nDevType matches no family, then each field
// forEachField yields, written by its C++ type: strings escaped, booleans as words, anything else
// through to_string.
std::string rawRecordJson(const DeviceRecord &record, const std::string &caption)
{
    const DeviceFamily *family = familyOf(record.nDevType);
    std::string out = "{\"type\": " + jsonString(caption) + ", \"family\": " +
                      jsonString(family ? std::string(family->name) : std::string());
    forEachField(record, [&](const char *name, const auto &value) {
        using T = std::decay_t<decltype(value)>;
        // The password fields are dropped before their name is written.
        if (isSecretField(name))
            return;
        out += ", \"";
        out += name;
        out += "\": ";
        if constexpr (std::is_same_v<T, std::string>)
            out += jsonString(value);
        else if constexpr (std::is_same_v<T, bool>)
            out += value ? "true" : "false";
        else
            out += std::to_string(value);
    });
    return out + "}";
}

std::string infoJson(const DeviceRecord &record, const CameraContext &context)
{
    // The single camera is wrapped with the schema number and ends the output with a newline.
    return "{\"schema\": " + std::to_string(kJsonSchema) + ", \"camera\": " + cameraJson(record, context) +
           "}\n";
}

Confirmation confirmationOf(OutcomeCode code)
{
    switch (code) {
    case OutcomeCode::Confirmed:
        return Confirmation::Confirmed;
    case OutcomeCode::NotApplied:
        return Confirmation::NotApplied;
    case OutcomeCode::PartlyApplied:
        return Confirmation::PartlyApplied;
    case OutcomeCode::NotSeen:
        return Confirmation::NotSeen;
    default:
        // Any code not listed above reports that no confirmation was asked.
        return Confirmation::NotAsked;
    }
}

std::string setReportMembers(const SetReport &report)
{
    std::vector<std::string> differing;
    for (const std::string &field : report.differing)
        differing.push_back(plainFieldName(field));
    // Indexed by the Confirmation value, so the order of these names has to follow the enum's
    // numbering.
    static constexpr const char *kConfirmationNames[] = {"confirmed", "notApplied", "partlyApplied",
                                                         "notSeen", "notAsked"};
    return std::string("\"sent\": ") + (report.sent ? "true" : "false") +
           ", \"confirmed\": " + jsonValue(boolOrNull(report.confirmed)) +
           ", \"confirmation\": " +
           jsonString(kConfirmationNames[static_cast<std::size_t>(report.confirmation)]) +
           ", \"differing\": " + jsonStrings(differing) + ", \"seen\": " +
           (report.seen ? cameraJson(report.seen->record, report.seen->context) : "null");
}

std::string setJson(const std::string &code, const std::string &message,
                    const std::vector<std::string> &notCarried, const SetReport &report,
                    const DeviceRecord &edited, const CameraContext &editedContext)
{
    std::vector<std::string> plain;
    for (const std::string &field : notCarried)
        plain.push_back(plainFieldName(field));
    // asked is the edited record as sent; notCarried and differing list their fields under
    // plainFieldName names.
    return "{\"schema\": " + std::to_string(kJsonSchema) + ", \"outcome\": " + jsonString(code) +
           ", \"message\": " + jsonString(message) + ", \"notCarried\": " + jsonStrings(plain) + ", " +
           setReportMembers(report) + ", \"asked\": " + cameraJson(edited, editedContext) + "}\n";
}

namespace {

// The aligned text table: the header row, then one row per line.
std::string alignedRows(const std::vector<std::vector<std::string>> &rows)
{
    // Column count comes from the first row, so rows must not be empty and no row may have more
    // cells than the header.
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto &cells : rows)
        for (std::size_t i = 0; i < cells.size(); ++i)
            widths[i] = std::max(widths[i], width(cells[i]));
    std::string out;
    for (const auto &cells : rows) {
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            line += cells[i];
            if (i + 1 < cells.size())
                line += std::string(widths[i] - width(cells[i]) + 2, ' ');
        }
        out += line + "\n";
    }
    return out;
}

} // namespace

void writeListJson(std::FILE *out, const DeviceListModel &list, const std::vector<ReachabilityHint> &hints,
                   std::span<const LocalAdapter> adapters)
{
    // Each camera starts on its own indented line; an empty list gives cameras: [] on one line.
    std::fprintf(out, "{\"schema\": %d, \"cameras\": [", kJsonSchema);
    forEachCamera(list, hints, adapters, [&](int row, const DeviceRecord &record, const CameraContext &context) {
        std::fputs(row ? ",\n " : "\n ", out);
        std::fputs(cameraJson(record, context).c_str(), out);
    });
    std::fputs(list.rowCount() ? "\n]}\n" : "]}\n", out);
}

void writeListRawJson(std::FILE *out, const DeviceListModel &list)
{
    // The raw form is a bare array with no schema wrapper, one record per line.
    std::fputs("[", out);
    for (int row = 0; row < list.rowCount(); ++row) {
        std::fputs(row ? ",\n " : "\n ", out);
        std::fputs(rawRecordJson(*list.recordAt(row), list.captionAt(row)).c_str(), out);
    }
    std::fputs(list.rowCount() ? "\n]\n" : "]\n", out);
}

std::string csvCell(const std::string &text)
{
    // Quoted only when the text holds a comma, quote, CR or LF; inner quotes are doubled, so a"b
    // becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

void writeListCsv(std::FILE *out, const DeviceListModel &list, const std::vector<ReachabilityHint> &hints,
                  std::span<const LocalAdapter> adapters, bool forTerminal)
{
    std::string line;
    for (const CameraMember &member : kCameraMembers) {
        // Appended piece by piece: GCC 12's -O3 takes "literal" + a temporary string for an
        // overlapping copy (-Wrestrict) and the Release build fails.
        if (!line.empty())
            line += ',';
        line += member.name;
    }
    // Rows end in CR LF, the usual CSV line ending.
    std::fputs((line + "\r\n").c_str(), out);
    forEachCamera(list, hints, adapters, [&](int, const DeviceRecord &record, const CameraContext &context) {
        const CameraFacts facts = cameraFactsOf(record);
        line.clear();
        for (const CameraMember &member : kCameraMembers) {
            // Comparing the member's address with the start of the array finds the first column,
            // which takes no leading comma.
            if (&member != kCameraMembers)
                line += ',';
            line += csvValue(member.value(facts, context), forTerminal);
        }
        std::fputs((line + "\r\n").c_str(), out);
    });
}

std::string listText(const DeviceListModel &list, const std::vector<ReachabilityHint> &hints)
{
    // Fixed columns for people; camera texts are escaped by printable, the port is a plain number
    // and REACH is worded by reachWord.
    std::vector<std::vector<std::string>> rows = {{"TYPE", "NAME", "IP", "MAC", "PORT", "REACH"}};
    for (int row = 0; row < list.rowCount(); ++row) {
        const DeviceRecord &r = *list.recordAt(row);
        rows.push_back({printable(list.captionAt(row)), printable(r.szName), printable(r.szIP),
                        printable(r.szMac), std::to_string(r.Port),
                        reachWord(hints[static_cast<std::size_t>(row)])});
    }
    return alignedRows(rows);
}

std::string adaptersJson(const std::vector<LocalAdapter> &adapters)
{
    std::string out = "{\"schema\": " + std::to_string(kJsonSchema) + ", \"adapters\": [";
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        const LocalAdapter &a = adapters[i];
        // Adapter texts go through the local 8-bit encoding and then jsonString, as camera texts
        // do.
        const auto text = [](const QString &s) { return jsonString(s.toLocal8Bit().toStdString()); };
        out += i ? ",\n " : "\n ";
        out += "{\"name\": " + text(a.name) + ", \"interfaceIndex\": " + std::to_string(a.interfaceIndex) +
               ", \"ip\": " + text(a.ip) + ", \"mask\": " + text(a.mask) + ", \"gateway\": " +
               text(a.gateway) + ", \"dns1\": " + text(a.dns1) + ", \"dns2\": " + text(a.dns2) +
               ", \"dhcp\": " + (a.dhcp ? (*a.dhcp ? "true" : "false") : "null") + "}";
    }
    return out + (adapters.empty() ? "]}\n" : "\n]}\n");
}

std::string adaptersText(const std::vector<LocalAdapter> &adapters)
{
    std::vector<std::vector<std::string>> rows = {{"ADAPTER", "IP", "MASK", "GATEWAY", "DNS1", "DNS2"}};
    for (const LocalAdapter &a : adapters)
        rows.push_back({printable(a.name.toLocal8Bit().toStdString()), a.ip.toStdString(),
                        a.mask.toStdString(), a.gateway.toStdString(), a.dns1.toStdString(),
                        a.dns2.toStdString()});
    return alignedRows(rows);
}

std::string cameraText(const DeviceRecord &record, const CameraContext &context)
{
    const CameraFacts facts = cameraFactsOf(record);
    std::vector<std::vector<std::string>> rows;
    for (const CameraMember &member : kCameraMembers) {
        const Value value = member.value(facts, context);
        const auto *text = std::get_if<std::string>(&value);
        // A line is shown only for a member with a label and a value that is neither null nor
        // empty text.
        if (member.label && !std::holds_alternative<std::monostate>(value) && !(text && text->empty()))
            rows.push_back({std::string(member.label) + ":", textValue(value)});
    }
    // Reachability always comes last, worded by reachWord, in place of the unlabelled reach
    // members.
    rows.push_back({"Reachable:", reachWord(context.reach)});
    return alignedRows(rows);
}
