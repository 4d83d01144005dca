/*
 * Encodes and decodes the V family's datagrams, which share a 23-byte header: a four-character
 * marker, a 16-bit code at 4 and a 32-bit payload length at 15. Searches are built with code 0,
 * answers must have code 1, and setting requests use code 2. Addresses travel as four raw bytes.
 * They are turned into dotted text when read and parsed from dotted text when a setting is
 * written.
 */
#include "protocols/VCodec.h"

#include "core/AddressText.h"
#include "core/ByteFields.h"
#include "core/DeviceFamily.h"
#include "core/TextFields.h"

#include <array>

namespace {

constexpr qsizetype kHeaderSize = 23;
constexpr qsizetype kMaxRead = 1048;
constexpr qsizetype kTextWidth = 13;

QByteArray header(std::uint16_t code, std::uint32_t payloadLength)
{
    QByteArray buf(kHeaderSize + static_cast<qsizetype>(payloadLength), '\0');
    bytefields::putBytes(buf, 0, "MO_I", 4);
    bytefields::putU16le(buf, 4, code);
    bytefields::putU32le(buf, 15, payloadLength);
    return buf;
}

std::string dottedAt(QByteArrayView data, qsizetype offset)
{
    const std::array<std::uint8_t, 4> b = {bytefields::u8(data, offset),
                                           bytefields::u8(data, offset + 1),
                                           bytefields::u8(data, offset + 2),
                                           bytefields::u8(data, offset + 3)};
    return dottedFromBytes(b);
}

} // namespace

QByteArray encodeVSearch()
{
    QByteArray buf = header(0, 4);
    // The 4-byte payload is zero except for its last byte, which is set to 1.
    buf[kHeaderSize + 3] = 1;
    return buf;
}

std::optional<DeviceRecord> decodeVAnswer(QByteArrayView datagram)
{
    // This first test accepts the marker anywhere in the datagram. The code and length are still
    // read at their fixed offsets.
    if (datagram.isEmpty() || !datagram.contains(QByteArrayView("MO_I")))
        return std::nullopt;
    const QByteArrayView d = datagram.first(std::min(datagram.size(), kMaxRead));
    const std::uint32_t payload = bytefields::u32le(d, 15);
    // Only payload lengths 65 and 195 are accepted. The longer form adds the DHCP flag and the two
    // DDNS texts.
    if (bytefields::u16le(d, 4) != 1 || (payload != 65 && payload != 195))
        return std::nullopt;

    std::optional<DeviceRecord> out(std::in_place); // built in place, returned without a move
    DeviceRecord &info = *out;
    info.szMac = bytefields::text(d, 23, 13);
    info.szFmtMac = macDisplayForm(info.szMac);
    info.szName = utf8ToLocal8Bit(bytefields::text(d, 36, 21));
    info.szIP = dottedAt(d, 57);
    info.szSubMask = dottedAt(d, 61);
    info.szGateway = dottedAt(d, 65);
    info.szDnsServer = dottedAt(d, 69);
    info.szVersion = dottedAt(d, 77) + ':' + dottedAt(d, 81);
    // Unlike the header fields, the port is big-endian.
    info.Port = bytefields::u16be(d, 85);
    if (payload == 195) {
        info.IpAss = bytefields::u8(d, 87) == 1 ? 1 : 0;
        info.szDDnsServer = bytefields::text(d, 88, 65);
        info.szDDnsUser = bytefields::text(d, 153, 65);
    } else {
        // The short answer has no DHCP byte, so IpAss gets 2, a value the long form never
        // produces.
        info.IpAss = 2;
    }
    info.nDevType = KindV;
    info.nCnt = 5;
    return out;
}

SettingCommands encodeVSetting(const DeviceRecord &info, const Credentials &credentials)
{
    SettingCommands out;
    const std::pair<const char *, const std::string *> addresses[] = {
        {"szIP", &info.szIP},
        {"szSubMask", &info.szSubMask},
        {"szGateway", &info.szGateway},
        {"szDnsServer", &info.szDnsServer},
    };
    // Payload 61 gives an 84-byte datagram. The MAC and the two credentials take 13 bytes each
    // from 27 to 66, the four addresses take 4 bytes each from 66 to 82, and the port fills 82 and
    // 83.
    QByteArray buf = header(2, 61);
    bytefields::putText(buf, 27, kTextWidth, info.szMac);
    bytefields::putText(buf, 40, kTextWidth, credentials.user);
    bytefields::putText(buf, 53, kTextWidth, credentials.password);
    qsizetype offset = 66;
    for (const auto &[field, value] : addresses) {
        // The first address that does not parse is reported in badAddress, and no datagram is
        // returned.
        const std::optional<Ip4Bytes> bytes = bytesFromDotted(*value);
        if (!bytes) {
            out.badAddress = FieldValue{field, *value};
            return out;
        }
        bytefields::putBytes(buf, offset, bytes->data(), 4);
        offset += 4;
    }
    bytefields::putU16be(buf, 82, info.Port);
    out.datagrams.push_back(buf);
    return out;
}
