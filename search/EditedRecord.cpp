#include "search/EditedRecord.h"

#include <charconv>

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

PageValues pageValuesOf(const TDevInfo &r)
{
    PageValues p;
    p.name = r.szName;
    p.port = std::to_string(r.Port);
    p.netType = r.IpAss == 0 ? 2 : r.IpAss == 1 ? 1 : -1;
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
std::optional<std::uint8_t> ipAssFor(std::int32_t kind, int netType)
{
    switch (kind) {
    case KindR3:
    case KindR6:
        if (netType == 0 || netType == 2)
            return 0;
        if (netType == 1)
            return 1;
        return std::nullopt;
    case KindV:
    case KindV3:
        if (netType == 0)
            return 2;
        if (netType == 1)
            return 1;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<TDevInfo> readEditedRecord(const TDevInfo &entry, const PageValues &page,
                                         EditError *error)
{
    auto fail = [&](EditError e) -> std::optional<TDevInfo> {
        if (error)
            *error = e;
        return std::nullopt;
    };
    const std::string port = trimmed(page.port);
    if (port.empty())
        return fail(EditError::EmptyPort);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (ec != std::errc() || end != port.data() + port.size() || value > 65535)
        return fail(EditError::BadPort);

    TDevInfo edited = entry;
    edited.szName = trimmed(page.name);
    edited.Port = static_cast<std::uint16_t>(value);
    if (const auto ipAss = ipAssFor(entry.nDevType, page.netType))
        edited.IpAss = *ipAss;
    if (entry.nDevType == KindR3)
        edited.nCHCount = page.netType == 1 ? 1 : 0;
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
