/*
 * Finds R3 cameras over multicast and sends them settings. The group socket is joined to the group
 * and handed to the base class, which passes each datagram it receives to handleDatagram; answers
 * decoded against the client identifier become sightings in the list. Searches and setting
 * commands leave from the separate send socket, addressed to the group on the family's camera
 * port. check and apply build the same commands from the codec, so the refusal check finds is the
 * one apply would meet.
 */
#include "protocols/R3Engine.h"

#include "protocols/InterfaceSend.h"
#include "protocols/R3Codec.h"

#include <QUdpSocket>

namespace {

QHostAddress groupAddress()
{
    return QHostAddress(QString::fromLatin1(kR3Group.data(), static_cast<qsizetype>(kR3Group.size())));
}

} // namespace

R3Engine::R3Engine(DeviceListModel *list, QUdpSocket *groupSocket, QUdpSocket *sendSocket,
                   std::string clientId, QObject *parent)
    : CameraEngine(KindR3, list, parent), m_groupSocket(groupSocket), m_sendSocket(sendSocket),
      m_clientId(std::move(clientId))
{
    // Loopback is turned off on the group socket, so multicast this socket sends is not delivered
    // back to this host.
    m_groupSocket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 0);
    joinGroupOnAllInterfaces(*m_groupSocket, groupAddress(), multicastInterfaces(), m_joined);
    receiveFrom(m_groupSocket);
}

void R3Engine::sendDiscovery(const SendInterfaces &interfaces)
{
    // Joining again on each discovery, with the current multicast interfaces, reaches interfaces
    // that appeared after construction. m_joined is passed on every call, so the joins are kept
    // across calls.
    if (m_groupSocket->state() == QAbstractSocket::BoundState)
        joinGroupOnAllInterfaces(*m_groupSocket, groupAddress(), interfaces.multicast, m_joined);
    sendMulticastOn(*m_sendSocket, encodeR3Search(m_clientId), groupAddress(), family().cameraPort,
                    interfaces.multicast);
}

std::optional<Outcome> R3Engine::check(const DeviceRecord &current, const DeviceRecord &edited) const
{
    // Empty credentials are enough here. Only a refusal found while building the commands is
    // wanted, and no command is sent.
    return refusalIn(r3SettingCommands(current, edited, m_clientId, {}));
}

void R3Engine::apply(const DeviceRecord &current, const DeviceRecord &edited,
                     const Credentials &credentials)
{
    const SettingCommands commands = r3SettingCommands(current, edited, m_clientId, credentials);
    // Its DNS choice follows the address mode, which the command carries: nothing is left out.
    const int onlyInterface = arrivalInterface(current);
    finishUdpSetting(commands, *m_sendSocket,
                     [&](const QByteArray &datagram) {
                         return sendMulticast(*m_sendSocket, datagram, groupAddress(),
                                              family().cameraPort, onlyInterface) > 0;
                     });
}

bool R3Engine::handleDatagram(QByteArrayView data, const Arrival &arrival)
{
    std::optional<DeviceRecord> info = decodeR3Answer(data, m_clientId);
    if (info)
        list().addSighting(std::move(*info), arrival);
    return info.has_value();
}
