// ByteFields: readers and writers of integers and zero-padded texts in fixed-layout datagrams.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <string>
#include <string_view>

// Readers and writers for fixed-layout datagrams. Bytes beyond the end of a received
// datagram read as zero, so a short datagram is parsed as far as it goes.
namespace bytefields {

std::uint8_t u8(QByteArrayView data, qsizetype offset);
std::uint16_t u16le(QByteArrayView data, qsizetype offset);
std::uint16_t u16be(QByteArrayView data, qsizetype offset);
std::uint32_t u32le(QByteArrayView data, qsizetype offset);

// Text of a zero-padded field: up to the first zero byte, at most width bytes.
std::string text(QByteArrayView data, qsizetype offset, qsizetype width);

void putU16le(QByteArray &buf, qsizetype offset, std::uint16_t value);
void putU16be(QByteArray &buf, qsizetype offset, std::uint16_t value);
void putU32le(QByteArray &buf, qsizetype offset, std::uint32_t value);
void putBytes(QByteArray &buf, qsizetype offset, const void *bytes, qsizetype count);

// Writes text into a zero-padded field, cut to width at a character boundary. The buffer must
// already hold the field; bytes after the text inside the field are left as they are (zero).
void putText(QByteArray &buf, qsizetype offset, qsizetype width, std::string_view text);

} // namespace bytefields
