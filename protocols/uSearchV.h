#pragma once

#include "core/ByteFields.h"
#include "core/uPublic.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>

class QUdpSocket;

#include <optional>
#include <string_view>

// V family: binary "MO_I" messages, broadcast to UDP port 10000.
inline constexpr quint16 kVPort = 10000;
inline constexpr quint16 kVLocalPort = 3565;
inline constexpr qsizetype kVSetCmdSize = 84;

// The 27-byte discovery request.
QByteArray encodeVSearch();

// A discovery answer (code 1, payload 65 or 195); nothing for anything else.
std::optional<TDevInfo> decodeVAnswer(QByteArrayView datagram);

// The 84-byte network-setting command for the camera whose MAC is info.szMac. Fails, naming
// the field, when an address (szIP, szSubMask, szGateway, szDnsServer) is not a dotted address.
EncodedCommand encodeVSetCmd(std::string_view user, std::string_view pwd, const TDevInfo &info);

// The V engine: broadcasts discovery from the socket it is given and lists the answers.
class TSearchV : public QObject {
    Q_OBJECT
public:
    // udp is not owned; it is bound to port unless the owner bound it already.
    TSearchV(DeviceListModel *listview, quint16 port, QUdpSocket *udp, QObject *parent = nullptr);

    void FindDev();

    // Broadcasts the setting command built from Info; nothing when one of its addresses is not
    // a dotted address. OldInfo is not needed by this family's command.
    SendOutcome SendSetCmd(std::string_view szUser, std::string_view szPwd, const TDevInfo &Info,
                           const TDevInfo &OldInfo);

private:
    void OnReadData();

    quint16 FPort;
    QUdpSocket *FUdp;
    DeviceListModel *FListview;
};
