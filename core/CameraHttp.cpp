/*
 * Helpers for one HTTP exchange with a camera: building the URL and the raw GET text, splitting
 * received bytes into lines, and reading a head. takeRawLines feeds complete lines to
 * readHttpHead. readHttpHead needs the status line first, then decides how the body is framed: in
 * chunks, by one agreed Content-Length, or to the close. extractValue reads a value out of a CGI
 * answer's text.
 */
#include "core/CameraHttp.h"

#include "core/AddressText.h"
#include "core/Base64.h"
#include "core/TextFields.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace {

// How much of a camera's line a malformed-answer outcome quotes: enough to recognise it.
constexpr std::size_t kQuotedLine = 40;

std::string lowered(std::string_view text)
{
    std::string out(text);
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view withoutBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The comma-separated items of a header value, blanks around them removed, empty ones dropped.
std::vector<std::string_view> listItems(std::string_view value)
{
    std::vector<std::string_view> items;
    for (;;) {
        const std::size_t comma = value.find(',');
        const std::string_view item = withoutBlanks(value.substr(0, comma));
        if (!item.empty())
            items.push_back(item);
        if (comma == std::string_view::npos)
            return items;
        value.remove_prefix(comma + 1);
    }
}

// Decimal digits only; a value past what 64 bits hold saturates (it is far past any cap).
std::optional<std::uint64_t> decimalOf(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // The test comes before the multiplication, so value * 10 + digit never wraps; once value
        // reaches kMax, every later digit keeps it there.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return value;
}

} // namespace

std::string extractValue(std::string_view text, std::string_view key)
{
    if (key.empty())
        return {};
    // The key is matched where its text first appears, and is then assumed to be followed by '='
    // and a quote.
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos)
        return {};
    const std::string_view piece = text.substr(at);
    const std::size_t semicolon = piece.substr(0, 255).find(';');
    if (semicolon == std::string_view::npos)
        return {};
    // Skip the key, '=' and the opening quote; drop the closing quote before ';'.
    const std::size_t first = key.size() + 2;
    if (semicolon < first + 1)
        return {};
    return std::string(piece.substr(first, semicolon - 1 - first));
}

RawLines takeRawLines(std::string_view buffer, std::size_t maxLines, std::size_t lineLimit)
{
    RawLines out;
    while (out.lines.size() < maxLines) {
        const std::string_view rest = buffer.substr(out.consumed);
        const std::size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        // The CR is dropped before the limit check, so a line exactly at the limit, plus its CR,
        // still fits.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > lineLimit) {
            out.tooLarge = true;
            break;
        }
        // Without an LF the rest stays in the buffer, uncounted: for "HTTP/1.1 200 OK\r\nDa" one
        // line is taken, consumed is 17 and "Da" waits.
        if (lf == std::string_view::npos)
            break;
        out.lines.emplace_back(line);
        out.consumed += lf + 1;
    }
    return out;
}

std::string cameraUrl(const DeviceRecord &dev, std::string_view pathAndQuery)
{
    // Only a dotted address may become the host: anything else could point the request, with
    // the camera's credentials in it, somewhere else.
    const std::optional<Ip4Bytes> ip = bytesFromDotted(dev.szIP);
    // The host is printed from the parsed bytes rather than copied from szIP.
    if (!ip)
        return {};
    return "http://" + dottedFromBytes(*ip) + ":" + std::to_string(dev.Port) +
           std::string(pathAndQuery);
}

std::string rawCameraRequest(std::string_view pathAndQuery, std::string_view host,
                             std::string_view user, std::string_view password)
{
    std::string r = "GET " + withoutLineBreaks(pathAndQuery) + " HTTP/1.1\r\n";
    r += "Accept: */*\r\n";
    r += "Accept-Language: zh-cn\r\n";
    r += "Accept-Encoding: gzip, deflate\r\n";
    r += "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727)\r\n";
    r += "Host: " + withoutLineBreaks(host) + "\r\n";
    r += "Connection: Keep-Alive\r\n";
    // The credential needs no line-break filtering: Base64 text has none, and basicCredential does
    // not wrap it.
    r += "Authorization: Basic " + basicCredential(user, password) + "\r\n";
    return r;
}

std::string quotedLine(std::string_view line)
{
    const std::string_view cut = cutToWidth(line, kQuotedLine);
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on literal + temporary.
    std::string out = "`";
    out += cut;
    // cutToWidth may stop short of the limit, so only a shorter cut shows that the line was cut; a
    // 50-character line shows its first 40 characters, then "...".
    if (cut.size() < line.size())
        out += "...";
    out += '`';
    return out;
}

std::optional<int> httpStatusOf(std::string_view line)
{
    constexpr std::string_view kVersion = "HTTP/1.";
    // Twelve characters is the shortest line that passes, as "HTTP/1.1 200"; "HTTP/1.1 2000" fails
    // on the digit after the code.
    if (line.size() < 12 || !line.starts_with(kVersion) || !std::isdigit(static_cast<unsigned char>(line[7])) ||
        line[8] != ' ')
        return std::nullopt;
    int status = 0;
    for (std::size_t i = 9; i < 12; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i])))
            return std::nullopt;
        status = status * 10 + (line[i] - '0');
    }
    if (line.size() > 12 && line[12] != ' ')
        return std::nullopt;
    return status;
}

HttpHead readHttpHead(std::span<const std::string> lines)
{
    HttpHead head;
    if (lines.empty() || !lines.front().starts_with("HTTP/")) {
        head.malformed = "no status line";
        return head;
    }
    const std::optional<int> status = httpStatusOf(lines.front());
    if (!status) {
        // A line that begins "HTTP/" but is not sound, as "HTTP/2 200", is quoted back as "status
        // line `HTTP/2 200`".
        head.malformed = "status line " + quotedLine(lines.front());
        return head;
    }
    head.status = *status;
    std::vector<std::string_view> lengths;
    std::vector<std::string_view> transferCodings;
    std::vector<std::string_view> contentCodings;
    for (const std::string &line : lines.subspan(1)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = lowered(withoutBlanks(std::string_view(line).substr(0, colon)));
        const std::string_view value = withoutBlanks(std::string_view(line).substr(colon + 1));
        if (name == "content-length") {
            // Items, so that "5, 5" (a length repeated by a proxy) reads as one length.
            const std::vector<std::string_view> items = listItems(value);
            // A value with no items (empty, or only commas) is kept whole so that decimalOf
            // rejects it below.
            if (items.empty())
                lengths.push_back(value);
            lengths.insert(lengths.end(), items.begin(), items.end());
        } else if (name == "transfer-encoding") {
            for (const std::string_view item : listItems(value))
                if (lowered(item) != "identity")
                    transferCodings.push_back(item);
        } else if (name == "content-encoding") {
            for (const std::string_view item : listItems(value))
                contentCodings.push_back(item);
        } else if (name == "set-cookie") {
            head.setCookies.emplace_back(value);
        }
    }
    // Only these are compressions; a camera that names its character set as a content coding
    // ("utf-8") still sends the text as it is.
    const auto compression = [](std::string_view coding) {
        constexpr std::string_view kCompressions[] = {"gzip", "x-gzip", "deflate", "compress",
                                                      "x-compress", "br", "zstd"};
        const std::string name = lowered(coding);
        return std::find(std::begin(kCompressions), std::end(kCompressions), name) !=
               std::end(kCompressions);
    };
    // Content codings are checked before transfer codings, and the first compression found ends
    // the reading.
    for (const auto *codings : {&contentCodings, &transferCodings}) {
        for (const std::string_view coding : *codings) {
            if (compression(coding)) {
                head.malformed = "compressed (" + std::string(cutToWidth(coding, kQuotedLine)) + ")";
                return head;
            }
        }
    }
    // A transfer coding frames the body: chunks when the last one is chunked, otherwise the
    // body runs to the close, whatever Content-Length says.
    if (!transferCodings.empty()) {
        // Any other last coding, as in "chunked, foo", leaves chunked false and contentLength
        // unset, so the body runs to the close.
        head.chunked = lowered(transferCodings.back()) == "chunked";
        return head;
    }
    for (const std::string_view length : lengths) {
        const std::optional<std::uint64_t> value = decimalOf(length);
        // Every length, across repeated headers and list items, must be decimal and all must be
        // equal: "5, 5" gives 5, while "5, 6" or "-1" is malformed and no length is kept.
        if (!value || (head.contentLength && *head.contentLength != *value)) {
            head.malformed = "Content-Length " + std::string(cutToWidth(length, kQuotedLine));
            head.contentLength.reset();
            return head;
        }
        head.contentLength = value;
    }
    // With no Content-Length at all, contentLength stays unset and the body runs to the close.
    return head;
}
