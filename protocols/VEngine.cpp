/*
 * Drives discovery and network setting for the V camera family over one UDP socket that its owner
 * binds. Discovery broadcasts the search request on the broadcast interfaces it is given, and
 * handleDatagram adds each decoded answer to the list as a sighting. check and apply both build
 * their commands through vCommands, so check sees the same commands apply would send, only with
 * empty credentials; apply broadcasts on the camera's arrival interface alone.
 */
#include "protocols/VEngine.h"

#include "core/TextFields.h"
#include "protocols/InterfaceSend.h"
#include "protocols/VCodec.h"

#include <QUdpSocket>

VEngine::VEngine(DeviceListModel *list, QUdpSocket *socket, QObject *parent)
    : CameraEngine(KindV, list, parent), m_socket(socket)
{
    receiveFrom(m_socket);
}

void VEngine::sendDiscovery(const SendInterfaces &interfaces)
{
    sendBroadcastOn(*m_socket, encodeVSearch(), family().cameraPort, interfaces.broadcast);
}

namespace {

SettingCommands vCommands(const DeviceRecord &current, const DeviceRecord &edited, const Credentials &credentials)
{
    // V cameras compare the credentials as typed without surrounding blanks.
    const Credentials trimmedCredentials{trimmed(credentials.user), trimmed(credentials.password)};
    // The command is built from edited alone; current serves only to list the edited fields below
    // that it cannot carry.
    SettingCommands commands = encodeVSetting(edited, trimmedCredentials);
    // The 84-byte command has no room for these; the camera keeps its own.
    commands.notCarried =
        changedFields(current, edited, {"szName", "szDnsServer2", "IpAss", "bDnsServerAuto"});
    return commands;
}

} // namespace

std::optional<Outcome> VEngine::check(const DeviceRecord &current, const DeviceRecord &edited) const
{
    return refusalIn(vCommands(current, edited, {}));
}

void VEngine::apply(const DeviceRecord &current, const DeviceRecord &edited,
                    const Credentials &credentials)
{
    const SettingCommands commands = vCommands(current, edited, credentials);
    // The command goes out only on the interface current was seen arriving on, not on every
    // broadcast interface.
    const int onlyInterface = arrivalInterface(current);
    finishUdpSetting(commands, *m_socket, [&](const QByteArray &datagram) {
        // A send counts as done only when sendBroadcast reports more than zero.
        return sendBroadcast(*m_socket, datagram, family().cameraPort, onlyInterface) > 0;
    });
}

bool VEngine::handleDatagram(QByteArrayView data, const Arrival &arrival)
{
    std::optional<DeviceRecord> info = decodeVAnswer(data);
    if (info)
        list().addSighting(std::move(*info), arrival);
    // Tells the caller whether the datagram was a V answer, listed or not.
    return info.has_value();
}
