/*
 * Picks the system's up, running, non-loopback interfaces that hold an IPv4 address and can
 * broadcast or multicast, and sends one copy of a datagram through each by setting the datagram's
 * interface index. Every public sender funnels into sendEverywhere, which takes a single interface
 * index, a list of interfaces, or neither; with neither it makes one send that the system routes.
 * Group joins are tracked in a set the caller keeps, so repeated calls join only interfaces that
 * came up since the last call.
 */
#include "protocols/InterfaceSend.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>

namespace {

// True as soon as any one address entry is IPv4, so an interface carrying only IPv6 addresses is
// left out of every list.
bool hasIPv4(const QNetworkInterface &iface)
{
    const QList<QNetworkAddressEntry> entries = iface.addressEntries();
    return std::any_of(entries.begin(), entries.end(), [](const QNetworkAddressEntry &e) {
        return e.ip().protocol() == QAbstractSocket::IPv4Protocol;
    });
}

QList<QNetworkInterface> interfacesWith(const QList<QNetworkInterface> &all,
                                        QNetworkInterface::InterfaceFlag capability)
{
    QList<QNetworkInterface> out;
    for (const QNetworkInterface &iface : all) {
        const auto flags = iface.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack) && flags.testFlag(capability) &&
            hasIPv4(iface))
            out.append(iface);
    }
    return out;
}

// The cases are checked in order: onlyInterface above 0 wins and ifaces is ignored; otherwise an
// empty list means a single send without an interface index. A send counts only when writeDatagram
// reports the whole size; a failure (-1) or a short write counts as none.
int sendEverywhere(QUdpSocket &socket, const QByteArray &data, const QHostAddress &to,
                   quint16 port, const QList<QNetworkInterface> &ifaces, int onlyInterface)
{
    if (onlyInterface > 0) {
        QNetworkDatagram datagram(data, to, port);
        datagram.setInterfaceIndex(static_cast<uint>(onlyInterface));
        return socket.writeDatagram(datagram) == data.size() ? 1 : 0;
    }
    if (ifaces.isEmpty())
        return socket.writeDatagram(data, to, port) == data.size() ? 1 : 0;
    // With three interfaces where one send fails, this returns 2; the caller learns how many went
    // out, not which.
    int sent = 0;
    for (const QNetworkInterface &iface : ifaces) {
        QNetworkDatagram datagram(data, to, port);
        datagram.setInterfaceIndex(static_cast<uint>(iface.index()));
        if (socket.writeDatagram(datagram) == data.size())
            ++sent;
    }
    return sent;
}

} // namespace

QList<QNetworkInterface> broadcastInterfaces()
{
    return interfacesWith(QNetworkInterface::allInterfaces(), QNetworkInterface::CanBroadcast);
}

QList<QNetworkInterface> multicastInterfaces()
{
    return interfacesWith(QNetworkInterface::allInterfaces(), QNetworkInterface::CanMulticast);
}

SendInterfaces SendInterfaces::current()
{
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    return {interfacesWith(all, QNetworkInterface::CanBroadcast),
            interfacesWith(all, QNetworkInterface::CanMulticast)};
}

int sendBroadcastOn(QUdpSocket &socket, const QByteArray &data, quint16 port,
                    const QList<QNetworkInterface> &interfaces)
{
    return sendEverywhere(socket, data, QHostAddress(QHostAddress::Broadcast), port, interfaces, 0);
}

int sendMulticastOn(QUdpSocket &socket, const QByteArray &data, const QHostAddress &group,
                    quint16 port, const QList<QNetworkInterface> &interfaces)
{
    return sendEverywhere(socket, data, group, port, interfaces, 0);
}

int sendBroadcast(QUdpSocket &socket, const QByteArray &data, quint16 port, int onlyInterface)
{
    // When one interface is named, the interface list is not looked up at all, since
    // sendEverywhere would ignore it.
    return sendEverywhere(socket, data, QHostAddress(QHostAddress::Broadcast), port,
                          onlyInterface > 0 ? QList<QNetworkInterface>() : broadcastInterfaces(),
                          onlyInterface);
}

int sendMulticast(QUdpSocket &socket, const QByteArray &data, const QHostAddress &group,
                  quint16 port, int onlyInterface)
{
    return sendEverywhere(socket, data, group, port,
                          onlyInterface > 0 ? QList<QNetworkInterface>() : multicastInterfaces(),
                          onlyInterface);
}

void joinGroupOnAllInterfaces(QUdpSocket &socket, const QHostAddress &group,
                              const QList<QNetworkInterface> &ifaces, std::set<int> &joined)
{
    // With no multicast interface, the group is joined once on the system's default choice; index
    // 0 stands for that join in joined, so later calls with an empty list do not join again.
    if (ifaces.isEmpty()) {
        if (joined.insert(0).second)
            socket.joinMulticastGroup(group);
        return;
    }
    for (const QNetworkInterface &iface : ifaces) {
        if (joined.count(iface.index()))
            continue;
        // Only a join that succeeded is recorded, so an interface that refused is tried again on
        // the next call.
        if (socket.joinMulticastGroup(group, iface))
            joined.insert(iface.index());
    }
}
