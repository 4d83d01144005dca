/*
 * Encodes and decodes the V3 family's UDP discovery messages, builds the HTTP CGI addresses its
 * settings and reboot requests go to, and runs the engine that broadcasts the search and lists
 * every answer. An answer is a packed record read at fixed offsets. Settings are not sent from
 * here: the URLs carry the new values but are addressed to the camera's current address and port,
 * so they reach it before it changes.
 */
#include "protocols/uSearchV3.h"

#include "core/Base64.h"
#include "core/ByteFields.h"
#include "core/CameraHttp.h"

#include "protocols/InterfaceSend.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <array>
#include <tuple>

QByteArray encodeV3Search()
{
    return QByteArray("\x44\x48\x01\x01", 4);
}

std::optional<TDevInfo> decodeV3Answer(QByteArrayView datagram)
{
    // Datagrams of 6 bytes or fewer are dropped; longer ones are cut to 279 bytes, so bytes past
    // the record are never read.
    if (datagram.size() <= 6)
        return std::nullopt;
    const QByteArrayView d = datagram.first(std::min(datagram.size(), kV3AnswerSize));
    TDevInfo info;
    info.szIP = bytefields::text(d, 4, 16);
    info.szSubMask = bytefields::text(d, 20, 16);
    info.szGateway = bytefields::text(d, 36, 16);
    info.szDnsServer = bytefields::text(d, 52, 16);
    info.szDnsServer2 = bytefields::text(d, 68, 16);
    // Six raw MAC bytes at offsets 84 to 89 become the record's MAC text.
    std::array<std::uint8_t, 6> mac{};
    for (qsizetype i = 0; i < 6; ++i)
        mac[static_cast<std::size_t>(i)] = bytefields::u8(d, 84 + i);
    info.szMac = macTextFromBytes(mac);
    info.Port = bytefields::u16le(d, 90);
    info.szSN = bytefields::text(d, 92, 32);
    // This family has no separate device id in its answer, so the serial number stands in the
    // DeviceID field.
    info.DeviceID = info.szSN;
    info.szName = bytefields::text(d, 124, 32);
    info.nDevType = KindV3;
    info.IpAss = 0;
    return info;
}

bool v3SettingsDiffer(const TDevInfo &n, const TDevInfo &o)
{
    // The eight fields compare as tuples, so a single difference is enough: records equal but for
    // Port 81 against 80 give true.
    return std::tie(n.szMac, n.szIP, n.szName, n.szSubMask, n.szGateway, n.Port, n.szDnsServer,
                    n.szDnsServer2) != std::tie(o.szMac, o.szIP, o.szName, o.szSubMask,
                                                o.szGateway, o.Port, o.szDnsServer,
                                                o.szDnsServer2);
}

std::string v3SettingsUrl(const TDevInfo &newDev, const TDevInfo &oldDev, std::string_view user,
                          std::string_view pwd)
{
    // The address comes from oldDev while every value comes from newDev; dhcp is always sent as 0
    // and the port as a decimal number.
    return cameraUrl(oldDev, "/set_network.cgi?ipaddr=") + percentEncoded(newDev.szIP) +
           "&mask=" + percentEncoded(newDev.szSubMask) + "&gateway=" + percentEncoded(newDev.szGateway) +
           "&dns1=" + percentEncoded(newDev.szDnsServer) + "&dns2=" + percentEncoded(newDev.szDnsServer2) +
           "&dhcp=0&port=" + std::to_string(newDev.Port) + "&loginuse=" + percentEncoded(user) +
           "&loginpas=" + percentEncoded(pwd);
}

std::string v3RebootUrl(const TDevInfo &oldDev, std::string_view user, std::string_view pwd)
{
    return cameraUrl(oldDev, "/reboot.cgi?user=") + percentEncoded(user) + "&pwd=" + percentEncoded(pwd);
}

TSearchV3::TSearchV3(DeviceListModel *listview, QUdpSocket *v3search, QObject *parent)
    : QObject(parent), v3_udpserv(v3search), FListview(listview)
{
    // Each readyRead from the given socket leads to OnReadData.
    connect(v3_udpserv, &QUdpSocket::readyRead, this, &TSearchV3::OnReadData);
}

void TSearchV3::FindDev()
{
    sendBroadcast(*v3_udpserv, encodeV3Search(), kV3Port);
}

void TSearchV3::OnReadData()
{
    // Reads until the queue is empty, so datagrams that arrived together are all handled in one
    // call.
    while (v3_udpserv->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = v3_udpserv->receiveDatagram();
        if (const std::optional<TDevInfo> info = decodeV3Answer(datagram.data()))
            FListview->addSighting(*info);
    }
}
