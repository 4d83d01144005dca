#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QNetworkInterface>

#include <set>

class QUdpSocket;

// A limited broadcast or a multicast leaves a PC through one interface only, so discovery goes
// out once per suitable IPv4 interface, whatever subnet the cameras behind it use.

// Up, non-loopback interfaces with an IPv4 address that can broadcast / multicast.
QList<QNetworkInterface> broadcastInterfaces();
QList<QNetworkInterface> multicastInterfaces();

// Sends data to 255.255.255.255:port on every broadcast interface; one plain send when there is
// none. Returns the number of datagrams the socket accepted.
int sendBroadcast(QUdpSocket &socket, const QByteArray &data, quint16 port);

// Sends data to group:port on every multicast interface; one plain send when there is none.
int sendMulticast(QUdpSocket &socket, const QByteArray &data, const QHostAddress &group,
                  quint16 port);

// Joins group on every multicast interface not joined yet (interfaces can come up later);
// remembers the joined interface indexes in joined.
void joinGroupOnAllInterfaces(QUdpSocket &socket, const QHostAddress &group,
                              std::set<int> &joined);
