/*
 * Builds and reads the R6 family's binary datagrams. message lays down the 8-byte header: two
 * fixed bytes, then the command at 2 and the payload length at 6, both little-endian. The network
 * block helpers read or write the 128-byte block of addresses, ports, MAC, serial, DHCP flag and
 * name that searches, queries and modify requests share. decodeR6Datagram picks the answer by its
 * command with the answer bit set and reads it into a record the caller supplies. The merge
 * functions then fold a query answer into a listed record.
 */
#include "protocols/R6Codec.h"

#include "core/AddressText.h"
#include "core/ByteFields.h"
#include "core/DeviceFamily.h"

#include <array>
#include <tuple>

namespace {

// Reads are limited to these sizes for each answer kind, so bytes past the expected layout are
// never decoded.
constexpr qsizetype kDiscoveryAnswerSize = 140;
constexpr qsizetype kExtraAnswerSize = 480;
constexpr qsizetype kVersionAnswerSize = 152;

QByteArray message(std::uint16_t cmd, qsizetype payload)
{
    // The buffer starts zeroed, so any block field a writer skips stays zero.
    QByteArray buf(kR6HeaderSize + payload, '\0');
    buf[0] = 0x10;
    buf[1] = 0x10;
    bytefields::putU16le(buf, 2, cmd);
    bytefields::putU16le(buf, 6, static_cast<std::uint16_t>(payload));
    return buf;
}

template <std::size_t N>
std::array<std::uint8_t, N> bytesAt(QByteArrayView data, qsizetype offset)
{
    std::array<std::uint8_t, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = bytefields::u8(data, offset + static_cast<qsizetype>(i));
    return out;
}

void readMacAndSerial(QByteArrayView data, qsizetype block, DeviceRecord &dev)
{
    // MAC and serial sit at offsets 88 and 96 from a block's start. The extra-parameters answer
    // reads them with block 8, so at bytes 96 and 104.
    dev.szMac = macTextFromBytes(bytesAt<6>(data, block + 88));
    dev.szSN = serialTextFromBytes(bytesAt<7>(data, block + 96));
}

void readExtraBlock(QByteArrayView d, qsizetype o, DeviceRecord &dev)
{
    // Widths chain end to end from o: texts of 6, 30 and 32, then 16-bit values at 68 and 70, then
    // texts of 64, 64, 64, 32 and 32, ending at o + 328. At o = 136 that ends at byte 464, inside
    // the 480-byte read limit.
    dev.szAcc = bytefields::text(d, o, 6);
    dev.szDDnsServer = bytefields::text(d, o + 6, 30);
    dev.szMultiIP = bytefields::text(d, o + 36, 32);
    dev.nResolution = bytefields::u16le(d, o + 68);
    dev.nLoginDDNSInterval = bytefields::u16le(d, o + 70);
    dev.szDDnsHost = bytefields::text(d, o + 72, 64);
    dev.szDDnsUser = bytefields::text(d, o + 136, 64);
    dev.szDDnsPwd = bytefields::text(d, o + 200, 64);
    dev.szPPPoePwd = bytefields::text(d, o + 264, 32);
    dev.szFmtMac = bytefields::text(d, o + 296, 32);
}

} // namespace

QByteArray encodeR6Search()
{
    return message(R6Search, 0);
}

void readR6NetBlock(QByteArrayView d, qsizetype o, DeviceRecord &dev)
{
    dev.szIP = bytefields::text(d, o, 16);
    dev.szSubMask = bytefields::text(d, o + 16, 16);
    dev.szGateway = bytefields::text(d, o + 32, 16);
    dev.szDnsServer = bytefields::text(d, o + 48, 16);
    dev.szDnsServer2 = bytefields::text(d, o + 64, 16);
    dev.Port = bytefields::u16le(d, o + 80);
    dev.nDDNSPort = bytefields::u16le(d, o + 82);
    dev.DataPort = bytefields::u16le(d, o + 84);
    dev.MultiPort = bytefields::u16le(d, o + 86);
    readMacAndSerial(d, o, dev);
    // The single byte at 103 decides IpAss: 0x01 gives 1, and any other value gives 0.
    const std::uint8_t dhcp = bytefields::u8(d, o + 103);
    dev.szPPPoeUser = std::string(1, static_cast<char>(dhcp));
    dev.IpAss = dhcp == 0x01 ? 1 : 0;
    dev.szName = bytefields::text(d, o + 104, 24);
}

void writeR6NetBlock(QByteArray &buf, qsizetype o, const DeviceRecord &dev)
{
    bytefields::putText(buf, o, 16, dev.szIP);
    bytefields::putText(buf, o + 16, 16, dev.szSubMask);
    bytefields::putText(buf, o + 32, 16, dev.szGateway);
    bytefields::putText(buf, o + 48, 16, dev.szDnsServer);
    bytefields::putText(buf, o + 64, 16, dev.szDnsServer2);
    bytefields::putU16le(buf, o + 80, dev.Port);
    // Only the low 16 bits of nDDNSPort are written, so 0x12345 would go out as 0x2345.
    bytefields::putU16le(buf, o + 82, static_cast<std::uint16_t>(dev.nDDNSPort & 0xFFFF));
    bytefields::putU16le(buf, o + 84, dev.DataPort);
    bytefields::putU16le(buf, o + 86, dev.MultiPort);
    // MAC and serial bytes are written only when their texts parse. Otherwise those bytes keep
    // what buf held, which is zero for a buffer from message.
    if (const auto mac = macBytesFromText(dev.szMac))
        bytefields::putBytes(buf, o + 88, mac->data(), 6);
    if (const auto sn = serialBytesFromText(dev.szSN))
        bytefields::putBytes(buf, o + 96, sn->data(), 7);
    buf[o + 103] = dev.IpAss == 1 ? 0x01 : 0x00;
    bytefields::putText(buf, o + 104, 24, dev.szName);
}

R6Answer decodeR6Datagram(QByteArrayView datagram, DeviceRecord &dev)
{
    // A zero payload length means there is nothing to read. A search request, built with payload
    // 0, lands here too.
    if (bytefields::u16le(datagram, 6) == 0)
        return R6Answer::Ignored;
    // Only commands with R6AnswerBit set are decoded, and the requests this codec builds never
    // have it.
    switch (bytefields::u16le(datagram, 2)) {
    case R6Search | R6AnswerBit: {
        const QByteArrayView d = datagram.first(std::min(datagram.size(), kDiscoveryAnswerSize));
        // A nonzero 16-bit value at byte 8 makes the discovery answer ignored. The network block
        // follows at 12.
        if (bytefields::u16le(d, 8) != 0)
            return R6Answer::Ignored;
        readR6NetBlock(d, 12, dev);
        dev.nDevType = KindR6;
        dev.nCnt = 10;
        return R6Answer::Discovery;
    }
    case R6ExtraParams | R6AnswerBit: {
        const QByteArrayView d = datagram.first(std::min(datagram.size(), kExtraAnswerSize));
        readMacAndSerial(d, 8, dev);
        readExtraBlock(d, 136, dev);
        dev.nDevType = KindR6;
        dev.nCnt = 5;
        return R6Answer::ExtraParams;
    }
    case R6SoftVersion | R6AnswerBit:
    case R6WebVersion | R6AnswerBit: {
        const QByteArrayView d = datagram.first(std::min(datagram.size(), kVersionAnswerSize));
        readR6NetBlock(d, 8, dev);
        // One case serves both version answers: the command decides whether the 16 bytes at 136
        // land in szVersion or in szPwd.
        const bool soft = bytefields::u16le(d, 2) == (R6SoftVersion | R6AnswerBit);
        (soft ? dev.szVersion : dev.szPwd) = bytefields::text(d, 136, 16);
        return soft ? R6Answer::SoftVersion : R6Answer::WebVersion;
    }
    default:
        return R6Answer::Ignored;
    }
}

QByteArray encodeR6Query(const DeviceRecord &dev, std::uint16_t cmd)
{
    QByteArray buf = message(cmd, kR6BlockSize);
    writeR6NetBlock(buf, kR6HeaderSize, dev);
    return buf;
}

SettingCommands encodeR6Modify(const DeviceRecord &current, const DeviceRecord &edited)
{
    SettingCommands out;
    // An edited field that is neither empty nor dotted stops the request: badAddress is set and no
    // datagram is built.
    out.badAddress = firstBadAddress(edited);
    if (out.badAddress)
        return out;
    // A payload of 2 × 128 = 256 gives a 264-byte datagram, with the current block at 8 and the
    // edited block at 136.
    QByteArray buf = message(R6Modify, 2 * kR6BlockSize);
    writeR6NetBlock(buf, kR6HeaderSize, current);
    writeR6NetBlock(buf, kR6HeaderSize + kR6BlockSize, edited);
    out.datagrams.push_back(buf);
    return out;
}

bool r6MergeExtraParams(DeviceRecord &e, const DeviceRecord &a)
{
    e.nCnt = 10;
    auto fields = [](DeviceRecord &d) {
        return std::tie(d.szDDnsServer, d.nLoginDDNSInterval, d.szDDnsUser, d.szDDnsPwd,
                        d.szDDnsHost, d.szFmtMac, d.szPPPoePwd, d.nResolution, d.szMultiIP,
                        d.szAcc);
    };
    // fields returns a tie of non-const references, which cannot be taken on the const answer, so
    // the answer is copied first.
    DeviceRecord copy = a;
    // Comparing the tuples before assigning lets the caller learn whether anything shown changed.
    // nCnt is set either way.
    if (fields(e) == fields(copy))
        return false;
    fields(e) = fields(copy);
    return true;
}

bool r6MergeSoftVersion(DeviceRecord &e, const DeviceRecord &a)
{
    e.nCnt = 5;
    if (e.szVersion == a.szVersion)
        return false;
    e.szVersion = a.szVersion;
    return true;
}

bool r6MergeWebVersion(DeviceRecord &e, const DeviceRecord &a)
{
    e.nCnt = 5;
    if (e.szPwd == a.szPwd)
        return false;
    e.szPwd = a.szPwd;
    return true;
}
