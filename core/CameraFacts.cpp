/*
 * Turns a DeviceRecord into CameraFacts. Fields every family fills are copied, MAC texts are
 * normalised through plainMac, and the family that nDevType picks fills the rest through its
 * describe.
 */
#include "core/CameraFacts.h"

#include "core/AddressText.h"
#include "core/DeviceFamily.h"

#include <utility>

std::optional<std::string> plainMac(std::string_view text)
{
    // The display form first: V cameras pad their MAC text with blanks that stand for '0'.
    const std::string display = macDisplayForm(text);
    // For example, "00-1A-2B-3C-4D-5E" becomes "001A2B3C4D5E" and then "00:1a:2b:3c:4d:5e".
    const auto bytes = macBytesFromText(display);
    if (!bytes || display.size() != 12)
        return std::nullopt;
    return macTextFromBytes(*bytes);
}

CameraFacts cameraFactsOf(const DeviceRecord &record)
{
    CameraFacts f;
    f.name = record.szName;
    f.mac = plainMac(record.szMac);
    f.ip = record.szIP;
    f.mask = record.szSubMask;
    f.gateway = record.szGateway;
    f.dns1 = record.szDnsServer;
    f.dns2 = record.szDnsServer2;
    f.httpPort = record.Port;
    if (!record.Uid.empty())
        f.uid = record.Uid;
    if (!record.szWifiMac.empty())
        f.wifiMac = plainMac(record.szWifiMac).value_or(record.szWifiMac);
    // An unknown nDevType leaves family empty and every family-only fact unset.
    if (const DeviceFamily *family = familyOf(record.nDevType)) {
        f.family = std::string(family->name);
        family->describe(record, f);
    }
    return f;
}

std::string plainFieldName(std::string_view recordField)
{
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"szName", "name"},       {"szIP", "ip"},          {"szSubMask", "mask"},
        {"szGateway", "gateway"}, {"szDnsServer", "dns1"}, {"szDnsServer2", "dns2"},
        {"Port", "httpPort"},     {"IpAss", "dhcp"},       {"bDnsServerAuto", "dnsAuto"},
        {"szMac", "mac"},
    };
    // A name not in the table, such as "Uid", is returned unchanged.
    for (const auto &[record, plain] : kNames)
        if (record == recordField)
            return std::string(plain);
    return std::string(recordField);
}
