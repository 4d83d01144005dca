#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Text and encoding helpers shared by the engines and the windows. Texts are 8-bit strings in
// the local 8-bit encoding. None of these functions keeps state.

// RFC 4648 Base64 with a CR LF after every 76 output characters (never at the very end).
std::string base64Encode(std::string_view bytes);

// Base64 of user ":" password on one line, ready for an "Authorization: Basic " header.
std::string basicCredential(std::string_view user, std::string_view password);

using Ip4Bytes = std::array<std::uint8_t, 4>;

// "a.b.c.d" from four bytes in stored order.
std::string dottedFromBytes(std::span<const std::uint8_t, 4> bytes);

// Four bytes from "a.b.c.d"; nothing when the text is not exactly four decimal parts 0-255.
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

// Adapter name fields: copies non-zero bytes, skips a single zero (so UTF-16LE ASCII reads as
// 8-bit text) and stops at two zeros in a row or at the next-to-last byte.
std::string byteFieldToText(std::span<const std::uint8_t> field);

// Longest prefix of text that fits width bytes without splitting a UTF-8 sequence.
std::string_view cutToWidth(std::string_view text, std::size_t width);

// text without CR, LF and NUL, for values put into line-oriented requests.
std::string withoutLineBreaks(std::string_view text);

// A value for a URL query: everything but A-Z a-z 0-9 - . _ ~ as %XX.
std::string percentEncoded(std::string_view value);

// UTF-8 bytes to the local 8-bit encoding (unchanged on UTF-8 systems, invalid bytes replaced).
std::string utf8ToLocal8Bit(std::string_view utf8);
