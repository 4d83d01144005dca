/*
 * Turns the text of /proc/net/route, the text of resolv.conf and plain interface facts into the
 * adapter list, without reading the system itself. Both text readers split each line into
 * whitespace-separated fields with fieldsOf. The route reader yields a map from kernel interface
 * name to gateway, and the resolv.conf reader yields an ordered list of servers. adaptersFrom then
 * joins both with the interface facts, keyed by kernel name.
 */
#include "core/LinuxNetworkFiles.h"

#include "core/AddressText.h"

#include <QChar>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace {

// Routes without this bit reach their destination directly, so they name no gateway.
constexpr unsigned kRouteFlagGateway = 0x2; // RTF_GATEWAY in <linux/route.h>

// Any run of blanks is one break, so leading, trailing or repeated blanks never yield empty
// fields; a blank line yields none. The views point into line's text.
std::vector<QStringView> fieldsOf(QStringView line)
{
    std::vector<QStringView> fields;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i].isSpace())
            ++i;
        const qsizetype start = i;
        while (i < line.size() && !line[i].isSpace())
            ++i;
        if (i > start)
            fields.push_back(line.sliced(start, i - start));
    }
    return fields;
}

// The whole field must be hexadecimal, with no prefix; any other character, or a value too large
// for uint, gives nothing.
std::optional<std::uint32_t> hexField(QStringView field)
{
    bool ok = false;
    const uint value = field.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// The kernel prints the address as a host-order number, so on the little-endian machines it
// runs on the lowest byte is the first part of the dotted address.
QString dottedFromRouteHex(std::uint32_t value)
{
    // For example, 0x0102A8C0 gives the bytes C0 A8 02 01, which is 192.168.2.1.
    const Ip4Bytes bytes = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                            static_cast<std::uint8_t>(value >> 16),
                            static_cast<std::uint8_t>(value >> 24)};
    return QString::fromStdString(dottedFromBytes(bytes));
}

} // namespace

std::map<QString, QString> defaultGatewaysFromRouteTable(QStringView procNetRoute)
{
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
    constexpr std::size_t kIface = 0, kDestination = 1, kGateway = 2, kFlags = 3, kMask = 7;
    std::map<QString, QString> gateways;
    for (QStringView line : procNetRoute.tokenize(u'\n', Qt::SkipEmptyParts)) {
        const std::vector<QStringView> fields = fieldsOf(line);
        // Mask is the eighth column, so shorter lines cannot be judged and are skipped.
        if (fields.size() <= kMask)
            continue;
        const auto destination = hexField(fields[kDestination]);
        const auto gateway = hexField(fields[kGateway]);
        const auto flags = hexField(fields[kFlags]);
        const auto mask = hexField(fields[kMask]);
        // The heading line fails here too: its columns are not hexadecimal.
        if (!destination || !gateway || !flags || !mask)
            continue;
        // For example, "eth0 00000000 0102A8C0 0003 0 0 0 00000000" passes: its flags 3 include
        // bit 2, so eth0 maps to 192.168.2.1.
        if (*destination != 0 || *mask != 0 || (*flags & kRouteFlagGateway) == 0 || *gateway == 0)
            continue;
        // try_emplace leaves an existing entry alone, so later default routes on the same
        // interface are ignored.
        gateways.try_emplace(fields[kIface].toString(), dottedFromRouteHex(*gateway));
    }
    return gateways;
}

QStringList nameServersFromResolvConf(QStringView text)
{
    QStringList servers;
    for (QStringView line : text.tokenize(u'\n', Qt::SkipEmptyParts)) {
        // As the resolver reads it: '#' or ';' ends the useful part of a line.
        const auto comment = std::find_if(line.begin(), line.end(),
                                          [](QChar c) { return c == u'#' || c == u';'; });
        // A line that starts with '#' or ';' becomes empty here and yields no fields.
        line = line.first(comment - line.begin());
        const std::vector<QStringView> fields = fieldsOf(line);
        // The keyword must be the first field; fields after the address are ignored.
        if (fields.size() < 2 || fields[0] != u"nameserver")
            continue;
        const std::string address = fields[1].toLatin1().toStdString();
        const std::optional<Ip4Bytes> bytes = bytesFromDotted(address);
        if (!bytes)
            continue; // IPv6 or not an address
        // A local stub only forwards to the real servers; showing it tells the user nothing.
        if ((*bytes)[0] == 127 || *bytes == Ip4Bytes{})
            continue;
        // Repeats are found by comparing the text rebuilt from the bytes, not the line's own text.
        const QString dotted = QString::fromStdString(dottedFromBytes(*bytes));
        if (!servers.contains(dotted))
            servers.append(dotted);
    }
    return servers;
}

std::vector<LocalAdapter> adaptersFrom(const std::vector<InterfaceFacts> &interfaces,
                                       const std::map<QString, QString> &gateways,
                                       const QStringList &nameServers)
{
    std::vector<LocalAdapter> adapters;
    for (const InterfaceFacts &facts : interfaces) {
        if (!facts.up || !facts.running || facts.loopback)
            continue;
        const auto address =
            std::find_if(facts.addresses.begin(), facts.addresses.end(), [](const AddressFacts &a) {
                return a.ipv4 && !a.ip.isEmpty() && a.ip != u"0.0.0.0";
            });
        if (address == facts.addresses.end())
            continue;
        LocalAdapter adapter;
        adapter.name = facts.displayName.isEmpty() ? facts.name : facts.displayName;
        adapter.interfaceIndex = facts.index;
        adapter.ip = address->ip;
        adapter.mask = address->mask;
        // The lookup uses the kernel name, not displayName; with no default route, gateway stays
        // empty.
        if (const auto gateway = gateways.find(facts.name); gateway != gateways.end())
            adapter.gateway = gateway->second;
        // value() returns an empty string past the end, so with fewer than two servers dns2, or
        // both, stay empty.
        adapter.dns1 = nameServers.value(0);
        adapter.dns2 = nameServers.value(1);
        // Taken from the chosen address alone, so dhcp is always set here.
        adapter.dhcp = !address->permanent;
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}
