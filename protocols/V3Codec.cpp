/*
 * Encodes and decodes the V3 family's discovery exchange and builds the CGI URLs for settings and
 * reboot. An answer is accepted only when it carries a nonzero MAC and a dotted IP address, and is
 * then read from fixed offsets into a fresh record. The URLs go to the camera's current address
 * through cameraUrl and carry the edited values and credentials percent-encoded.
 */
#include "protocols/V3Codec.h"

#include "core/AddressText.h"
#include "core/ByteFields.h"
#include "core/CameraHttp.h"
#include "core/DeviceFamily.h"
#include "core/TextFields.h"

#include <algorithm>
#include <array>
#include <tuple>

QByteArray encodeV3Search()
{
    return QByteArray("\x44\x48\x01\x01", 4);
}

std::optional<DeviceRecord> decodeV3Answer(QByteArrayView datagram)
{
    // Six bytes or fewer cannot hold an answer. Longer datagrams are read up to kV3AnswerSize
    // bytes.
    if (datagram.size() <= 6)
        return std::nullopt;
    const QByteArrayView d = datagram.first(std::min(datagram.size(), kV3AnswerSize));
    // A datagram that names no camera (a MAC not all zero, a dotted address) is not one: under
    // a flood of junk on the port it would fill the list with phantoms. Checked first, so junk
    // costs no more than the check.
    std::array<std::uint8_t, 6> mac{};
    for (qsizetype i = 0; i < 6; ++i)
        mac[static_cast<std::size_t>(i)] = bytefields::u8(d, 84 + i);
    // The MAC occupies bytes 84 to 89, so a datagram shorter than 90 bytes is refused whatever
    // those reads returned.
    const bool hasMac = datagram.size() >= 90 && std::any_of(mac.begin(), mac.end(), [](std::uint8_t b) { return b != 0; });
    if (!hasMac)
        return std::nullopt;
    std::optional<DeviceRecord> out(std::in_place); // built in place, returned without a move
    DeviceRecord &info = *out;
    info.szIP = bytefields::text(d, 4, 16);
    if (!bytesFromDotted(info.szIP))
        return std::nullopt;
    info.szSubMask = bytefields::text(d, 20, 16);
    info.szGateway = bytefields::text(d, 36, 16);
    info.szDnsServer = bytefields::text(d, 52, 16);
    info.szDnsServer2 = bytefields::text(d, 68, 16);
    info.szMac = macTextFromBytes(mac);
    info.Port = bytefields::u16le(d, 90);
    info.szSN = bytefields::text(d, 92, 32);
    // The serial read at 92 also serves as DeviceID.
    info.DeviceID = info.szSN;
    info.szName = bytefields::text(d, 124, 32);
    info.nDevType = KindV3;
    info.IpAss = 0;
    return out;
}

bool v3SettingsDiffer(const DeviceRecord &o, const DeviceRecord &n)
{
    // szMac is compared too, so a changed MAC alone counts as a difference even though the URL
    // does not carry it.
    return std::tie(n.szMac, n.szIP, n.szSubMask, n.szGateway, n.Port, n.szDnsServer,
                    n.szDnsServer2) != std::tie(o.szMac, o.szIP, o.szSubMask, o.szGateway, o.Port,
                                                o.szDnsServer, o.szDnsServer2);
}

std::string v3SettingsUrl(const DeviceRecord &oldDev, const DeviceRecord &newDev,
                          const Credentials &credentials)
{
    const std::string &user = credentials.user;
    const std::string &pwd = credentials.password;
    // dhcp is always sent as 0, and the port goes out in plain decimal: Port 8080 gives port=8080.
    return cameraUrl(oldDev, "/set_network.cgi?ipaddr=") + percentEncoded(newDev.szIP) +
           "&mask=" + percentEncoded(newDev.szSubMask) + "&gateway=" + percentEncoded(newDev.szGateway) +
           "&dns1=" + percentEncoded(newDev.szDnsServer) + "&dns2=" + percentEncoded(newDev.szDnsServer2) +
           "&dhcp=0&port=" + std::to_string(newDev.Port) + "&loginuse=" + percentEncoded(user) +
           "&loginpas=" + percentEncoded(pwd);
}

std::string v3RebootUrl(const DeviceRecord &oldDev, const Credentials &credentials)
{
    return cameraUrl(oldDev, "/reboot.cgi?user=") + percentEncoded(credentials.user) + "&pwd=" +
           percentEncoded(credentials.password);
}
