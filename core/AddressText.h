// AddressText: dotted IPv4 addresses, MAC and serial texts to bytes and back, and the check of
// a record's address fields before anything is sent.
#pragma once

#include "core/DeviceRecord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

using Ip4Bytes = std::array<std::uint8_t, 4>;

// "a.b.c.d" from four bytes in stored order.
std::string dottedFromBytes(std::span<const std::uint8_t, 4> bytes);

// Four bytes from "a.b.c.d"; nothing when the text is not exactly four decimal parts 0-255
// written without leading zeros.
std::optional<Ip4Bytes> bytesFromDotted(std::string_view text);

// "aa:bb:cc:dd:ee:ff" in lower-case hexadecimal.
std::string macTextFromBytes(std::span<const std::uint8_t, 6> bytes);

// 14 lower-case hexadecimal digits.
std::string serialTextFromBytes(std::span<const std::uint8_t, 7> bytes);

// Inverses of the two above, for writing a record back to the wire: hexadecimal pairs with
// or without ':' / '-' separators. Nothing when the text does not hold exactly that many bytes.
std::optional<std::array<std::uint8_t, 6>> macBytesFromText(std::string_view text);
std::optional<std::array<std::uint8_t, 7>> serialBytesFromText(std::string_view text);

// MAC display form: separators dropped, blanks as '0', upper case.
std::string macDisplayForm(std::string_view mac);

// A record field by name with the value it holds.
struct FieldValue {
    std::string field;
    std::string value;
};

// The first address field of r, in the order szIP, szSubMask, szGateway, szDnsServer,
// szDnsServer2, that is not a dotted address of four parts 0-255; nothing when all are. Only
// the second DNS server may be empty: a camera without the others is unreachable.
std::optional<FieldValue> firstBadAddress(const DeviceRecord &r);

// Whether a record field holds a dotted IPv4 address (the five fields above).
bool isAddressField(std::string_view field);
