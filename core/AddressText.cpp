/*
 * Converts IPv4, MAC and serial texts to bytes and back, and checks a record's address fields.
 * Dotted text is read by bytesFromDotted, which firstBadAddress also uses, and dottedFromBytes
 * prints bytes back in canonical form. MAC and serial share one hex printer and one hex reader,
 * which differ only in separator and byte count.
 */
#include "core/AddressText.h"

#include <cstring>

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
        // Each pass takes the text up to the next dot. "1.2.3" ends with three parts and
        // "1.2.3.4." ends with an empty last part, so both are refused; a fifth part is refused as
        // soon as it is reached.
        const std::size_t dot = text.find('.', pos);
        const std::string_view piece =
            text.substr(pos, dot == std::string_view::npos ? std::string_view::npos : dot - pos);
        // A leading zero is refused: some readers take "010" as octal (8), so the camera and
        // this program could mean different addresses by the same text.
        if (piece.empty() || piece.size() > 3 || part >= 4 || (piece.size() > 1 && piece[0] == '0'))
            return std::nullopt;
        // A part has at most three digits, so value stays below 1000 and cannot overflow.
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
    out.reserve(bytes.size() * (separator ? 2 + std::strlen(separator) : 2));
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
        // Separators may stand anywhere between pairs, in any number, so "aa-bb:cc..." reads; a
        // pair split by one, as "a:b", fails because the ':' is read as the low digit.
        if (c == ':' || c == '-') {
            ++i;
            continue;
        }
        // A lone last digit, or a byte past N, ends the read with nothing.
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
    // Only separators are dropped and any other character is kept, so the result need not be
    // hexadecimal; "0a:1b" becomes "0A1B".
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

bool isAddressField(std::string_view field)
{
    return field == "szIP" || field == "szSubMask" || field == "szGateway" || field == "szDnsServer" ||
           field == "szDnsServer2";
}

std::optional<FieldValue> firstBadAddress(const DeviceRecord &r)
{
    const std::pair<const char *, const std::string *> fields[] = {
        {"szIP", &r.szIP},
        {"szSubMask", &r.szSubMask},
        {"szGateway", &r.szGateway},
        {"szDnsServer", &r.szDnsServer},
        {"szDnsServer2", &r.szDnsServer2},
    };
    for (const auto &[name, value] : fields) {
        // The optional field is told apart by the member's address, not by its name.
        const bool mayBeEmpty = value == &r.szDnsServer2;
        // An empty field other than szDnsServer2 fails, so szGateway "" gives {"szGateway", ""}; a
        // non-empty field must parse as a dotted address.
        if (value->empty() ? !mayBeEmpty : !bytesFromDotted(*value))
            return FieldValue{name, *value};
    }
    return std::nullopt;
}
