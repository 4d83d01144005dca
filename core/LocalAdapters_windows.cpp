#include "core/LocalAdapters.h"

#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QString>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <utility>
#include <vector>

namespace {

// The adapter list can grow between the sizing call and the next one (a VPN coming up); a few
// rounds settle that, and a list that never settles is not worth spinning on.
constexpr int kSizingAttempts = 4;

constexpr ULONG kQueryFlags =
    GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST;

// Dotted text of an IPv4 socket address; empty for any other family.
QString ipv4Text(const SOCKET_ADDRESS &address)
{
    if (address.lpSockaddr == nullptr || address.lpSockaddr->sa_family != AF_INET)
        return {};
    return QHostAddress(address.lpSockaddr).toString();
}

QString maskFromPrefixLength(const QString &ip, int prefixLength)
{
    // The entry needs the address first: the prefix length means nothing without its family.
    QNetworkAddressEntry entry;
    entry.setIp(QHostAddress(ip));
    entry.setPrefixLength(prefixLength);
    return entry.netmask().toString();
}

// The whole adapter list in one block; empty when there is none or the call fails. ULONGLONG
// elements keep the block aligned for IP_ADAPTER_ADDRESSES.
std::vector<ULONGLONG> adapterAddressBlock()
{
    std::vector<ULONGLONG> block;
    ULONG size = 0;
    ULONG result = GetAdaptersAddresses(AF_INET, kQueryFlags, nullptr, nullptr, &size);
    for (int attempt = 0; attempt < kSizingAttempts && result == ERROR_BUFFER_OVERFLOW;
         ++attempt) {
        block.assign((size + sizeof(ULONGLONG) - 1) / sizeof(ULONGLONG), 0);
        size = static_cast<ULONG>(block.size() * sizeof(ULONGLONG));
        auto *list = reinterpret_cast<IP_ADAPTER_ADDRESSES *>(block.data());
        result = GetAdaptersAddresses(AF_INET, kQueryFlags, nullptr, list, &size);
    }
    if (result != NO_ERROR)
        block.clear();
    return block;
}

} // namespace

std::vector<LocalAdapter> localAdapters()
{
    std::vector<LocalAdapter> adapters;
    const std::vector<ULONGLONG> block = adapterAddressBlock();
    if (block.empty())
        return adapters;
    const auto *first = reinterpret_cast<const IP_ADAPTER_ADDRESSES *>(block.data());
    for (const IP_ADAPTER_ADDRESSES *a = first; a != nullptr; a = a->Next) {
        if (a->OperStatus != IfOperStatusUp || a->IfType == IF_TYPE_SOFTWARE_LOOPBACK)
            continue;
        LocalAdapter adapter;
        for (const IP_ADAPTER_UNICAST_ADDRESS *u = a->FirstUnicastAddress; u != nullptr;
             u = u->Next) {
            const QString ip = ipv4Text(u->Address);
            if (ip.isEmpty() || ip == u"0.0.0.0")
                continue;
            adapter.ip = ip;
            adapter.mask = maskFromPrefixLength(ip, u->OnLinkPrefixLength);
            break;
        }
        if (adapter.ip.isEmpty())
            continue;
        if (a->FriendlyName != nullptr)
            adapter.name = QString::fromWCharArray(a->FriendlyName);
        adapter.interfaceIndex = static_cast<int>(a->IfIndex);
        for (const IP_ADAPTER_GATEWAY_ADDRESS_LH *g = a->FirstGatewayAddress; g != nullptr;
             g = g->Next) {
            const QString gateway = ipv4Text(g->Address);
            if (!gateway.isEmpty() && gateway != u"0.0.0.0") {
                adapter.gateway = gateway;
                break;
            }
        }
        for (const IP_ADAPTER_DNS_SERVER_ADDRESS *d = a->FirstDnsServerAddress;
             d != nullptr && adapter.dns2.isEmpty(); d = d->Next) {
            const QString server = ipv4Text(d->Address);
            if (server.isEmpty())
                continue;
            if (adapter.dns1.isEmpty())
                adapter.dns1 = server;
            else
                adapter.dns2 = server;
        }
        adapter.dhcp = a->Dhcpv4Enabled != 0;
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}
