// InterfaceSend: a limited broadcast or a multicast leaves a PC through one interface only, so
// discovery goes out once per suitable IPv4 interface, whatever subnet the cameras behind it
// use; a setting goes out only on the interface its camera answered on.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QNetworkInterface>

#include <set>

class QUdpSocket;

// Up, non-loopback interfaces with an IPv4 address that can broadcast / multicast.
QList<QNetworkInterface> broadcastInterfaces();
QList<QNetworkInterface> multicastInterfaces();

// Both lists from one look at the system's interfaces: a discovery pass takes one and every
// family sends over it, so the requests leave close together and the answers find the
// program reading rather than asking the system for its interfaces again.
struct SendInterfaces {
    QList<QNetworkInterface> broadcast;
    QList<QNetworkInterface> multicast;
    static SendInterfaces current();
};

// Sends data to 255.255.255.255:port on the interface with index onlyInterface, or, when that
// is 0, on every broadcast interface (one plain send when there is none). Returns the number
// of datagrams the socket accepted.
int sendBroadcast(QUdpSocket &socket, const QByteArray &data, quint16 port, int onlyInterface = 0);

// The same for a multicast group.
int sendMulticast(QUdpSocket &socket, const QByteArray &data, const QHostAddress &group,
                  quint16 port, int onlyInterface = 0);

// Discovery: data to 255.255.255.255:port, or to group:port, on each of the interfaces given
// (one plain send when there is none). Returns the number of datagrams the socket accepted.
int sendBroadcastOn(QUdpSocket &socket, const QByteArray &data, quint16 port,
                    const QList<QNetworkInterface> &interfaces);
int sendMulticastOn(QUdpSocket &socket, const QByteArray &data, const QHostAddress &group,
                    quint16 port, const QList<QNetworkInterface> &interfaces);

// Joins group on each of the multicast interfaces given that is not joined yet (interfaces
// can come up later); remembers the joined interface indexes in joined.
void joinGroupOnAllInterfaces(QUdpSocket &socket, const QHostAddress &group,
                              const QList<QNetworkInterface> &interfaces, std::set<int> &joined);
