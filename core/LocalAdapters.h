// LocalAdapters: the PC's own IPv4 adapters as the "Current Computer" page shows them, read
// from the platform (one implementation file per platform), and the name-server list split.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

struct LocalAdapter {
    QString name;           // as a user knows it ("eth0", "Ethernet 2")
    int interfaceIndex = 0; // the index datagrams are sent and received with
    QString ip;
    QString mask;
    QString gateway;        // the default gateway through this adapter, or empty
    QString dns1;
    QString dns2;
    std::optional<bool> dhcp; // where the platform says

    bool operator==(const LocalAdapter &) const = default;
};

// Usable adapters in the platform's order: up, not loopback, with an IPv4 address other than
// 0.0.0.0. No limit on their number.
std::vector<LocalAdapter> localAdapters();

// A name-server list as one text: the first server up to the first blank or comma, the second
// up to the next one (either may be empty).
std::pair<QString, QString> splitNameServers(QStringView list);
