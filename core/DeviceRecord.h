// DeviceRecord: one camera as the engines read it from an answer, and forEachField, which visits
// its fields by name (the names are those of the command line's raw JSON, --raw).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

// One camera as the engines read it from an answer. Texts are 8-bit strings in the
// local 8-bit encoding (UTF-8 on Linux); the field order matches the wire-era record.
struct DeviceRecord {
    std::string DeviceID;
    std::string Uid;
    std::int32_t nVer = 0;
    std::int32_t nDevType = 0;
    std::string szMac;
    std::string szFmtMac;
    std::string szSN;
    std::string szName;
    std::string szVersion;
    std::string szIP;
    std::string szSubMask;
    std::string szGateway;
    std::string szWifiMac;
    std::string szMultiIP;
    bool bDnsServerAuto = false;
    std::string szDnsServer;
    std::string szDnsServer2;
    std::uint16_t Port = 0;
    std::uint16_t DataPort = 0;
    std::uint16_t MultiPort = 0;
    std::uint8_t IpAss = 0;
    std::string szDDnsUser;
    std::string szDDnsPwd;
    std::string szDDnsServer;
    std::string szDDnsHost;
    std::int32_t nDDNSPort = 0;
    std::int32_t nLoginDDNSInterval = 0;
    std::int32_t nDnsType = 0;
    std::int32_t nBaud = 0;
    std::int32_t nResolution = 0;
    std::int32_t nOutdoorMode = 0;
    std::string szPPPoeUser;
    std::string szPPPoePwd;
    std::string szAcc;
    std::string szPwd;
    std::int32_t nCHCount = 0;
    std::int32_t nCnt = 0;
    void *pData = nullptr;

    bool operator==(const DeviceRecord &) const = default;
};

// Calls visit(name, field) for every field but pData, in record order.
template <typename Record, typename Visit>
void forEachField(Record &r, Visit &&visit)
{
    visit("DeviceID", r.DeviceID);
    visit("Uid", r.Uid);
    visit("nVer", r.nVer);
    visit("nDevType", r.nDevType);
    visit("szMac", r.szMac);
    visit("szFmtMac", r.szFmtMac);
    visit("szSN", r.szSN);
    visit("szName", r.szName);
    visit("szVersion", r.szVersion);
    visit("szIP", r.szIP);
    visit("szSubMask", r.szSubMask);
    visit("szGateway", r.szGateway);
    visit("szWifiMac", r.szWifiMac);
    visit("szMultiIP", r.szMultiIP);
    visit("bDnsServerAuto", r.bDnsServerAuto);
    visit("szDnsServer", r.szDnsServer);
    visit("szDnsServer2", r.szDnsServer2);
    visit("Port", r.Port);
    visit("DataPort", r.DataPort);
    visit("MultiPort", r.MultiPort);
    visit("IpAss", r.IpAss);
    visit("szDDnsUser", r.szDDnsUser);
    visit("szDDnsPwd", r.szDDnsPwd);
    visit("szDDnsServer", r.szDDnsServer);
    visit("szDDnsHost", r.szDDnsHost);
    visit("nDDNSPort", r.nDDNSPort);
    visit("nLoginDDNSInterval", r.nLoginDDNSInterval);
    visit("nDnsType", r.nDnsType);
    visit("nBaud", r.nBaud);
    visit("nResolution", r.nResolution);
    visit("nOutdoorMode", r.nOutdoorMode);
    visit("szPPPoeUser", r.szPPPoeUser);
    visit("szPPPoePwd", r.szPPPoePwd);
    visit("szAcc", r.szAcc);
    visit("szPwd", r.szPwd);
    visit("nCHCount", r.nCHCount);
    visit("nCnt", r.nCnt);
}

// The value of the text field named name; nothing when there is no such text field.
inline std::optional<std::string> textField(const DeviceRecord &r, std::string_view name)
{
    std::optional<std::string> out;
    forEachField(r, [&](const char *field, const auto &value) {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
            if (name == field)
                out = value;
    });
    return out;
}
