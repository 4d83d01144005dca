// LinuxNetworkFiles: the readers behind the Linux adapter list. They work on the files' text and
// on plain interface facts, never on the system itself, so every rule can be fed fixtures. Qt Core
// only: this builds (and is tested) on every platform.
#pragma once

#include "core/LocalAdapters.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <map>
#include <vector>

// One address of an interface as the platform reports it.
struct AddressFacts {
    QString ip;
    QString mask;
    bool ipv4 = false;
    bool permanent = true; // false when the kernel gave it a lifetime, i.e. a DHCP lease
};

// One interface as the platform reports it, whether usable or not.
struct InterfaceFacts {
    QString name;        // kernel name, the key of the routing table ("eth0")
    QString displayName; // what the user knows it as; the kernel name when empty
    int index = 0;
    bool up = false;
    bool running = false;
    bool loopback = false;
    std::vector<AddressFacts> addresses; // in the platform's order
};

// Interface name -> dotted default gateway, from the text of /proc/net/route. A default route
// has Destination and Mask 00000000 and the RTF_GATEWAY flag; the first one per interface wins.
std::map<QString, QString> defaultGatewaysFromRouteTable(QStringView procNetRoute);

// The IPv4 "nameserver" entries of a resolv.conf text in order, without repeats and without
// loopback stubs (127.x, such as systemd-resolved's 127.0.0.53) or 0.0.0.0.
QStringList nameServersFromResolvConf(QStringView text);

// The usable adapters among interfaces, in their order: up, running, not loopback, with an IPv4
// address other than 0.0.0.0 (the first such address counts). Gateways are keyed by kernel
// name; every adapter gets the first two name servers.
std::vector<LocalAdapter> adaptersFrom(const std::vector<InterfaceFacts> &interfaces,
                                       const std::map<QString, QString> &gateways,
                                       const QStringList &nameServers);
