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

// What a setting operation did: how many datagrams it sent, or the record field whose value
// stopped it before anything was sent.
struct SendOutcome {
    int sent = 0;
    std::string badField;
    bool ok() const { return badField.empty(); }
};

// A command built from a record, or the record field whose value cannot be put on the wire
// (then bytes is empty and nothing must be sent).
struct EncodedCommand {
    QByteArray bytes;
    std::string badField;
    bool ok() const { return badField.empty(); }
};
