/*
 * Reads and writes little- and big-endian integers and zero-padded texts at offsets in a datagram.
 * Every read goes through u8, which gives zero for an offset outside the data, so wider reads are
 * bounded byte by byte. Every write goes through putBytes, which leaves the buffer untouched
 * unless the whole value fits.
 */
#include "core/ByteFields.h"

#include "core/TextFields.h"

#include <algorithm>
#include <cstring>

namespace bytefields {

std::uint8_t u8(QByteArrayView data, qsizetype offset)
{
    if (offset < 0 || offset >= data.size())
        return 0;
    return static_cast<std::uint8_t>(data[offset]);
}

std::uint16_t u16le(QByteArrayView data, qsizetype offset)
{
    // Bytes 0x34 0x12 give 0x1234; with only the first byte present, the result is 0x0034.
    return static_cast<std::uint16_t>(u8(data, offset) | u8(data, offset + 1) << 8);
}

std::uint16_t u16be(QByteArrayView data, qsizetype offset)
{
    return static_cast<std::uint16_t>(u8(data, offset) << 8 | u8(data, offset + 1));
}

std::uint32_t u32le(QByteArrayView data, qsizetype offset)
{
    return static_cast<std::uint32_t>(u16le(data, offset)) |
           static_cast<std::uint32_t>(u16le(data, offset + 2)) << 16;
}

std::string text(QByteArrayView data, qsizetype offset, qsizetype width)
{
    if (offset < 0 || offset >= data.size() || width <= 0)
        return {};
    const qsizetype available = std::min(width, data.size() - offset);
    const char *begin = data.data() + offset;
    const void *zero = std::memchr(begin, 0, static_cast<std::size_t>(available));
    // When there is no zero byte within the width, the whole available width is the text.
    const qsizetype length = zero ? static_cast<const char *>(zero) - begin : available;
    return std::string(begin, static_cast<std::size_t>(length));
}

void putBytes(QByteArray &buf, qsizetype offset, const void *bytes, qsizetype count)
{
    // The buffer is never grown: a write that would reach past its end is skipped whole, not cut.
    if (offset < 0 || count <= 0 || offset + count > buf.size())
        return;
    std::memcpy(buf.data() + offset, bytes, static_cast<std::size_t>(count));
}

void putU16le(QByteArray &buf, qsizetype offset, std::uint16_t value)
{
    const unsigned char b[2] = {static_cast<unsigned char>(value & 0xFF),
                                static_cast<unsigned char>(value >> 8)};
    putBytes(buf, offset, b, 2);
}

void putU16be(QByteArray &buf, qsizetype offset, std::uint16_t value)
{
    const unsigned char b[2] = {static_cast<unsigned char>(value >> 8),
                                static_cast<unsigned char>(value & 0xFF)};
    putBytes(buf, offset, b, 2);
}

void putU32le(QByteArray &buf, qsizetype offset, std::uint32_t value)
{
    putU16le(buf, offset, static_cast<std::uint16_t>(value & 0xFFFF));
    putU16le(buf, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

void putText(QByteArray &buf, qsizetype offset, qsizetype width, std::string_view text)
{
    if (width <= 0)
        return;
    // A text exactly width long fills the field and leaves no zero after it; text() still stops at
    // width.
    const std::string_view cut = cutToWidth(text, static_cast<std::size_t>(width));
    putBytes(buf, offset, cut.data(), static_cast<qsizetype>(cut.size()));
}

} // namespace bytefields
