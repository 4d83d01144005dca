#include "core/CameraHttp.h"

#include "core/AddressText.h"
#include "core/Base64.h"
#include "core/TextFields.h"

std::string extractValue(std::string_view text, std::string_view key)
{
    if (key.empty())
        return {};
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
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > lineLimit) {
            out.tooLarge = true;
            break;
        }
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
    r += "Authorization: Basic " + basicCredential(user, password) + "\r\n";
    return r;
}
