#include "app/RecordOutput.h"

#include "core/DeviceFamily.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <vector>

namespace {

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

std::string recordJson(const DeviceRecord &record, const std::string &caption)
{
    const DeviceFamily *family = familyOf(record.nDevType);
    std::string out = "{\"type\": " + jsonString(caption) + ", \"family\": " +
                      jsonString(family ? std::string(family->name) : std::string());
    forEachField(record, [&](const char *name, const auto &value) {
        using T = std::decay_t<decltype(value)>;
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

std::string outcomeJson(const std::string &code, const std::string &message,
                        const std::vector<std::string> &notCarried, const DeviceRecord &edited)
{
    std::string out = "{\"outcome\": " + jsonString(code) + ", \"message\": " + jsonString(message) +
                      ", \"notCarried\": [";
    for (std::size_t i = 0; i < notCarried.size(); ++i)
        out += (i ? ", " : "") + jsonString(notCarried[i]);
    return out + "], \"record\": " + recordJson(edited, std::string(captionOf(edited.nDevType))) +
           "}\n";
}

namespace {

// The aligned text table: the header row, then one row per line.
std::string alignedRows(const std::vector<std::vector<std::string>> &rows)
{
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

const char *conflictName(ReachabilityHint::Kind kind)
{
    switch (kind) {
    case ReachabilityHint::Kind::DuplicateAddress:
        return "duplicate-address";
    case ReachabilityHint::Kind::PcAddress:
        return "pc-address";
    default:
        return nullptr;
    }
}

std::string reachWord(const ReachabilityHint &hint)
{
    switch (hint.kind) {
    case ReachabilityHint::Kind::Reachable:
        return "ok";
    case ReachabilityHint::Kind::OtherSubnet:
        return hint.suggestedIp().isEmpty() ? "other subnet, none free"
                                          : "other subnet, try " + hint.suggestedIp().toStdString();
    case ReachabilityHint::Kind::DuplicateAddress:
        return "duplicate address";
    case ReachabilityHint::Kind::PcAddress:
        return "the PC's address";
    case ReachabilityHint::Kind::NoAdapter:
        return "-";
    }
    return "-";
}

} // namespace

void writeListJson(std::FILE *out, const DeviceListModel &list, const std::vector<ReachabilityHint> &hints)
{
    std::fputs("[", out);
    for (int row = 0; row < list.rowCount(); ++row) {
        std::fputs(row ? ",\n " : "\n ", out);
        std::string object = recordJson(*list.recordAt(row), list.captionAt(row));
        const ReachabilityHint &hint = hints[static_cast<std::size_t>(row)];
        object.pop_back(); // the closing brace
        const char *conflict = conflictName(hint.kind);
        object += std::string(", \"reachable\": ") + (hint.reachable() ? "true" : "false") +
                  ", \"conflict\": " + (conflict ? jsonString(conflict) : "null") +
                  ", \"suggestedIP\": " +
                  (hint.suggestedIp().isEmpty() ? "null" : jsonString(hint.suggestedIp().toStdString())) + "}";
        std::fputs(object.c_str(), out);
    }
    std::fputs(list.rowCount() ? "\n]\n" : "]\n", out);
}

std::string listText(const DeviceListModel &list, const std::vector<ReachabilityHint> &hints)
{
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
    std::string out = "[";
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        const LocalAdapter &a = adapters[i];
        const auto text = [](const QString &s) { return jsonString(s.toLocal8Bit().toStdString()); };
        out += i ? ",\n " : "\n ";
        out += "{\"name\": " + text(a.name) + ", \"interfaceIndex\": " + std::to_string(a.interfaceIndex) +
               ", \"ip\": " + text(a.ip) + ", \"mask\": " + text(a.mask) + ", \"gateway\": " +
               text(a.gateway) + ", \"dns1\": " + text(a.dns1) + ", \"dns2\": " + text(a.dns2) +
               ", \"dhcp\": " + (a.dhcp ? (*a.dhcp ? "true" : "false") : "null") + "}";
    }
    return out + (adapters.empty() ? "]\n" : "\n]\n");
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

std::string recordText(const DeviceRecord &record)
{
    std::string out;
    forEachField(record, [&](const char *name, const auto &value) {
        using T = std::decay_t<decltype(value)>;
        out += name;
        out += ": ";
        if constexpr (std::is_same_v<T, std::string>)
            out += printable(value);
        else if constexpr (std::is_same_v<T, bool>)
            out += value ? "true" : "false";
        else
            out += std::to_string(value);
        out += "\n";
    });
    return out;
}
