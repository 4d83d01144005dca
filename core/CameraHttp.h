// CameraHttp: what talking to a camera's web interface needs besides a connection: the
// time-outs, reading values out of CGI answers, camera URLs, the raw request text, and the
// result of one exchange.
#pragma once

#include "core/DeviceRecord.h"
#include "core/Outcome.h"

#include <string>
#include <string_view>

inline constexpr int kConnectTimeoutMs = 3000;
inline constexpr int kExchangeTimeoutMs = 8000;

// Value of key in a CGI answer of statements like  var key="value";  empty when the key is
// missing or its ';' is not within 255 characters of the key's start.
std::string extractValue(std::string_view text, std::string_view key);

// "http://" + the camera's IP + ":" + its HTTP port + pathAndQuery (the IP percent-encoded,
// so a malformed one cannot change where the request goes).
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

    static HttpResult success(std::string text) { return {true, {}, std::move(text)}; }
    static HttpResult failed(Outcome why) { return {false, std::move(why), {}}; }
};
