/*
 * Converts between a device record and the settings page. pageValuesOf shows a record's values on
 * the page. readEditedRecord checks the typed port, then writes the page over a copy of the entry,
 * with ipAssFor mapping the chosen network type to the family's IpAss code.
 */
#include "search/EditedRecord.h"

#include "core/DeviceFamily.h"
#include "core/TextFields.h"

#include <charconv>

PageValues pageValuesOf(const DeviceRecord &r)
{
    PageValues p;
    p.name = r.szName;
    p.port = std::to_string(r.Port);
    p.netType = r.IpAss == 0   ? NetworkType::Fixed
                : r.IpAss == 1 ? NetworkType::Dynamic
                               : NetworkType::None;
    p.ip = r.szIP;
    p.mask = r.szSubMask;
    p.gateway = r.szGateway;
    p.dnsAuto = r.bDnsServerAuto;
    p.dns1 = r.szDnsServer;
    p.dns2 = r.szDnsServer2;
    return p;
}

namespace {

// IpAss of an edited record by kind and chosen network type; nothing when it stays.
std::optional<std::uint8_t> ipAssFor(std::int32_t kind, NetworkType netType)
{
    // R3 and R6 store PPPoE as 0, the same as Fixed; V and V3 store PPPoE as 2, and for them
    // Fixed, like None, keeps the entry's own IpAss.
    switch (kind) {
    case KindR3:
    case KindR6:
        if (netType == NetworkType::PPPoE || netType == NetworkType::Fixed)
            return 0;
        if (netType == NetworkType::Dynamic)
            return 1;
        return std::nullopt;
    case KindV:
    case KindV3:
        if (netType == NetworkType::PPPoE)
            return 2;
        if (netType == NetworkType::Dynamic)
            return 1;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<DeviceRecord> readEditedRecord(const DeviceRecord &entry, const PageValues &page,
                                         EditError *error)
{
    auto fail = [&](EditError e) -> std::optional<DeviceRecord> {
        if (error)
            *error = e;
        return std::nullopt;
    };
    const std::string port = trimmed(page.port);
    if (port.empty())
        return fail(EditError::EmptyPort);
    unsigned value = 0;
    // from_chars takes no sign or blanks, and the end check rejects trailing text: "80x" and
    // "65536" both give BadPort, while "0" passes here and is caught as ZeroPort.
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (ec != std::errc() || end != port.data() + port.size() || value > 65535)
        return fail(EditError::BadPort);
    if (value == 0)
        return fail(EditError::ZeroPort);

    DeviceRecord edited = entry;
    // A name left as the camera gave it goes back byte for byte, blanks included: trimming
    // it would send a rename nobody asked for.
    edited.szName = page.name == entry.szName ? entry.szName : trimmed(page.name);
    edited.Port = static_cast<std::uint16_t>(value);
    if (const auto ipAss = ipAssFor(entry.nDevType, page.netType))
        edited.IpAss = *ipAss;
    // For R3 this flag is 1 only for Dynamic and 0 for every other choice, None included.
    if (entry.nDevType == KindR3)
        edited.nCHCount = page.netType == NetworkType::Dynamic ? 1 : 0;
    // Addresses and DNS go in as typed; nothing here checks their form.
    edited.szIP = page.ip;
    edited.szSubMask = page.mask;
    edited.szGateway = page.gateway;
    edited.bDnsServerAuto = page.dnsAuto;
    edited.szDnsServer = page.dns1;
    edited.szDnsServer2 = page.dns2;
    if (error)
        *error = EditError::None;
    return edited;
}
