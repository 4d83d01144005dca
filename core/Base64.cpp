#include "core/Base64.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdio>

std::string base64Encode(std::string_view bytes)
{
    const QByteArray flat =
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
    std::string out;
    out.reserve(static_cast<std::size_t>(flat.size() + flat.size() / 76 * 2));
    for (qsizetype i = 0; i < flat.size(); i += 76) {
        if (i > 0)
            out += "\r\n";
        out.append(flat.constData() + i, static_cast<std::size_t>(std::min<qsizetype>(76, flat.size() - i)));
    }
    return out;
}

std::string basicCredential(std::string_view user, std::string_view password)
{
    std::string joined;
    joined.reserve(user.size() + 1 + password.size());
    joined.append(user).append(":").append(password);
    return QByteArray::fromRawData(joined.data(), static_cast<qsizetype>(joined.size()))
        .toBase64()
        .toStdString();
}

std::string dottedFromBytes(std::span<const std::uint8_t, 4> bytes)
{
    return std::to_string(bytes[0]) + '.' + std::to_string(bytes[1]) + '.' +
           std::to_string(bytes[2]) + '.' + std::to_string(bytes[3]);
}

std::optional<Ip4Bytes> bytesFromDotted(std::string_view text)
{
    Ip4Bytes out{};
    std::size_t part = 0;
    std::size_t pos = 0;
    while (true) {
        const std::size_t dot = text.find('.', pos);
        const std::string_view piece =
            text.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
        if (piece.empty() || piece.size() > 3 || part >= 4)
            return std::nullopt;
        unsigned value = 0;
        for (char c : piece) {
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value > 255)
            return std::nullopt;
        out[part++] = static_cast<std::uint8_t>(value);
        if (dot == std::string_view::npos)
            break;
        pos = dot + 1;
    }
    if (part != 4)
        return std::nullopt;
    return out;
}

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

std::string hexJoined(std::span<const std::uint8_t> bytes, const char *separator)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && separator)
            out += separator;
        out += kHexDigits[bytes[i] >> 4];
        out += kHexDigits[bytes[i] & 0x0F];
    }
    return out;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> hexBytes(std::string_view text)
{
    std::array<std::uint8_t, N> out{};
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ':' || c == '-') {
            ++i;
            continue;
        }
        if (i + 1 >= text.size() || n >= N)
            return std::nullopt;
        const int hi = hexValue(c);
        const int lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out[n++] = static_cast<std::uint8_t>(hi << 4 | lo);
        i += 2;
    }
    if (n != N)
        return std::nullopt;
    return out;
}

} // namespace

std::string macTextFromBytes(std::span<const std::uint8_t, 6> bytes)
{
    return hexJoined(bytes, ":");
}

std::string serialTextFromBytes(std::span<const std::uint8_t, 7> bytes)
{
    return hexJoined(bytes, nullptr);
}

std::optional<std::array<std::uint8_t, 6>> macBytesFromText(std::string_view text)
{
    return hexBytes<6>(text);
}

std::optional<std::array<std::uint8_t, 7>> serialBytesFromText(std::string_view text)
{
    return hexBytes<7>(text);
}

std::string macDisplayForm(std::string_view mac)
{
    std::string out;
    out.reserve(mac.size());
    for (char c : mac) {
        if (c == '-' || c == ':')
            continue;
        if (c == ' ')
            c = '0';
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        out += c;
    }
    return out;
}

std::string byteFieldToText(std::span<const std::uint8_t> field)
{
    std::string out;
    if (field.empty())
        return out;
    for (std::size_t i = 0; i + 1 < field.size(); ++i) {
        if (field[i] != 0) {
            out += static_cast<char>(field[i]);
        } else if (field[i + 1] == 0) {
            break;
        }
    }
    return out;
}

std::string_view cutToWidth(std::string_view text, std::size_t width)
{
    if (text.size() <= width)
        return text;
    // Step back from the cut to the lead byte of the sequence it would split.
    std::size_t cut = width;
    std::size_t back = 0;
    while (cut > 0 && back < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
        ++back;
    }
    const auto lead = static_cast<unsigned char>(text[cut]);
    std::size_t length = 1;
    if ((lead & 0xE0) == 0xC0)
        length = 2;
    else if ((lead & 0xF0) == 0xE0)
        length = 3;
    else if ((lead & 0xF8) == 0xF0)
        length = 4;
    // Only a well-formed sequence that crosses the cut moves it; stray bytes are cut as bytes.
    if (back > 0 && length > back)
        return text.substr(0, cut);
    return text.substr(0, width);
}

std::string withoutLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n' && c != '\0')
            out += c;
    return out;
}

std::string percentEncoded(std::string_view value)
{
    return QUrl::toPercentEncoding(QByteArray(value.data(), static_cast<qsizetype>(value.size())))
        .toStdString();
}

std::string utf8ToLocal8Bit(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))
        .toLocal8Bit()
        .toStdString();
}
