// TextFields: cutting text to fixed fields, reading adapter name fields, stripping line breaks,
// percent-encoding query values, trimming and 8-bit text conversion. None keeps state.
#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Adapter name fields: copies non-zero bytes, skips a single zero (so UTF-16LE ASCII reads as
// 8-bit text) and stops at two zeros in a row or at the next-to-last byte.
std::string byteFieldToText(std::span<const std::uint8_t> field);

// Longest prefix of text that fits width bytes without splitting a UTF-8 sequence.
std::string_view cutToWidth(std::string_view text, std::size_t width);

// text without CR, LF and NUL, for values put into line-oriented requests.
std::string withoutLineBreaks(std::string_view text);

// A value for a URL query: space " # % & + < = > ? \ ^ ` { | }, control bytes (below 0x20 and
// 0x7F) and bytes from 0x80 (the UTF-8 bytes of non-ASCII text) as %XX with upper-case hex
// digits; all other printable ASCII as typed.
std::string percentEncoded(std::string_view value);

// UTF-8 bytes to the local 8-bit encoding (unchanged on UTF-8 systems, invalid bytes replaced).
std::string utf8ToLocal8Bit(std::string_view utf8);

// A camera's 8-bit text as shown to the user, and text the user typed back as the camera's
// bytes: both in the local encoding, so what is shown and what is sent agree.
QString localText(std::string_view bytes);
std::string localBytes(const QString &text);

// Blanks at both ends removed.
std::string trimmed(std::string_view text);
