/*
 * Builds the local adapter list on Linux from Qt's interface list, the kernel route table in
 * /proc/net/route and the resolver files. Each interface is reduced to plain facts: names, index,
 * up, running and loopback flags, and its addresses with masks. The route table text and the name
 * servers are handed, with those facts, to adaptersFrom, which puts the adapters together. A file
 * that cannot be read gives empty text, so the facts are still gathered without it.
 */
#include "core/LocalAdapters.h"

#include "core/LinuxNetworkFiles.h"

#include <QAbstractSocket>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QString>
#include <QStringList>

namespace {

// Empty when the file is missing or unreadable: the adapters are still worth showing without it.
QString fileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

QStringList nameServers()
{
    // With systemd-resolved, /etc/resolv.conf names only its local stub; this file lists the
    // upstream servers it really asks.
    QStringList servers =
        nameServersFromResolvConf(fileText(QStringLiteral("/run/systemd/resolve/resolv.conf")));
    // When the upstream list yields no servers, /etc/resolv.conf is read instead.
    if (servers.isEmpty())
        servers = nameServersFromResolvConf(fileText(QStringLiteral("/etc/resolv.conf")));
    return servers;
}

// Copies what the shared adapter code needs out of a Qt interface, so that code does not depend on
// QNetworkInterface.
InterfaceFacts factsOf(const QNetworkInterface &netInterface)
{
    InterfaceFacts facts;
    facts.name = netInterface.name();
    facts.displayName = netInterface.humanReadableName();
    facts.index = netInterface.index();
    // The flags are read once and tested one by one: up, running and loopback are separate bits.
    const QNetworkInterface::InterfaceFlags flags = netInterface.flags();
    facts.up = flags.testFlag(QNetworkInterface::IsUp);
    facts.running = flags.testFlag(QNetworkInterface::IsRunning);
    facts.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
    const QList<QNetworkAddressEntry> entries = netInterface.addressEntries();
    for (const QNetworkAddressEntry &entry : entries) {
        // Every entry is kept, IPv6 as well; the IPv4 flag lets later code tell the families
        // apart, and the mask is Qt's dotted or IPv6 text.
        facts.addresses.push_back({entry.ip().toString(), entry.netmask().toString(),
                                   entry.ip().protocol() == QAbstractSocket::IPv4Protocol,
                                   entry.isPermanent()});
    }
    return facts;
}

} // namespace

std::vector<LocalAdapter> localAdapters()
{
    std::vector<InterfaceFacts> interfaces;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    // QList sizes are signed, so the cast only avoids a sign-conversion warning; one
    // InterfaceFacts is pushed per interface.
    interfaces.reserve(static_cast<std::size_t>(all.size()));
    for (const QNetworkInterface &netInterface : all)
        interfaces.push_back(factsOf(netInterface));
    return adaptersFrom(interfaces,
                        defaultGatewaysFromRouteTable(fileText(QStringLiteral("/proc/net/route"))),
                        nameServers());
}
