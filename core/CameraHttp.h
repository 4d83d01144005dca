// CameraHttp: what talking to a camera's web interface needs besides a connection: the
// time-outs and size caps, reading values out of CGI answers and raw answer lines, camera URLs,
// the raw request text, and the result of one exchange.
#pragma once

#include "core/DeviceRecord.h"
#include "core/Outcome.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A camera on the same LAN accepts a connection at once; 3 s covers a busy one.
inline constexpr int kConnectTimeoutMs = 3000;
// Whole exchange, from the request going out to the last byte read: a camera answers a CGI
// request in well under a second, and trickling bytes must not keep an operation alive.
inline constexpr int kExchangeTimeoutMs = 8000;
// One HTTP answer as it comes over the wire, status line, headers and body together: a camera's
// CGI answer is a few KB; anything past 64 KiB is not an answer we can use, and an endless
// header or body must not grow memory.
inline constexpr std::size_t kHttpAnswerLimit = 64 * 1024;
// One line of a raw answer, without its CR LF: status line, headers and  var x="...";
// statements are far shorter, and it bounds what an exchange holds to (lines asked for) x 4 KiB.
inline constexpr std::size_t kRawLineLimit = 4096;

// Value of key in a CGI answer of statements like  var key="value";  empty when the key is
// missing or its ';' is not within 255 characters of the key's start.
std::string extractValue(std::string_view text, std::string_view key);

// Complete lines taken from the front of a raw answer's bytes.
struct RawLines {
    std::vector<std::string> lines; // without their line end (LF, or CR LF)
    std::size_t consumed = 0;       // bytes the lines took from the front, line ends included
    // A line longer than the limit, or more than the limit waiting without a line end (a
    // trailing CR is not counted: its LF may still come). The lines before it are kept.
    bool tooLarge = false;
};

// Takes up to maxLines complete lines from the front of buffer, each at most lineLimit bytes
// without its line end. What follows the last line taken is left for later and, once maxLines
// are taken, not looked at.
RawLines takeRawLines(std::string_view buffer, std::size_t maxLines,
                      std::size_t lineLimit = kRawLineLimit);

// The status code of an HTTP/1.x status line: "HTTP/1." and one digit, a blank, exactly three
// digits, then a blank or the end of the line. Nothing for any other line.
std::optional<int> httpStatusOf(std::string_view line);

// A camera's line as an outcome quotes it: in backquotes, cut to a length that still shows
// what it is.
std::string quotedLine(std::string_view line);

// What an answer's head (status line and header lines, without the empty line that ends it)
// says about the answer.
struct HttpHead {
    int status = 0;         // 0 when there is no sound status line
    std::string malformed;  // empty, or what is wrong: "no status line", "Content-Length -1", ...
    bool chunked = false;   // the body comes in chunks
    // Bytes of body announced (saturated at UINT64_MAX); none when the body runs to the close.
    std::optional<std::uint64_t> contentLength;
    std::vector<std::string> setCookies; // the values of its Set-Cookie lines
};

// Reads a head. Lines that are not "Name: value" are passed over; the status line and the
// lines that say how the body is framed or encoded must be sound, and a compressed body (any
// Content-Encoding or transfer coding but identity and chunked) is named as malformed: only
// uncompressed answers are asked for.
HttpHead readHttpHead(std::span<const std::string> lines);

// "http://" + the camera's IP + ":" + its HTTP port + pathAndQuery; empty when the IP is not
// a dotted address, so a malformed one cannot change where the request goes.
std::string cameraUrl(const DeviceRecord &dev, std::string_view pathAndQuery);

// A raw GET: request line, the browser-like header set in its order and Basic credentials.
// CR, LF and NUL never reach the text from the path or host. The closing empty line is added
// when the request is sent.
std::string rawCameraRequest(std::string_view pathAndQuery, std::string_view host,
                             std::string_view user, std::string_view password);

// The result of one exchange: ok with the text, or the outcome that ended it.
struct HttpResult {
    bool ok = false;
    Outcome failure;
    std::string text; // body (GET) or the lines read, joined without separators (raw)
    std::vector<std::string> lines; // raw exchange: the lines read, without their line ends

    static HttpResult success(std::string text) { return {true, {}, std::move(text), {}}; }
    static HttpResult failed(Outcome why) { return {false, std::move(why), {}, {}}; }
};
