/*
 * Builds and reads the R3 family's text messages: a SEARCH request, the answer turned into a
 * DeviceRecord by looking up "key=" lines, and CMD messages that carry settings. Every
 * caller-given text that goes into a header or a body first passes through withoutLineBreaks, so
 * it cannot start a line of its own. r3SettingCommands compares current and edited in field groups
 * and adds one command per changed group, in CSeq order 2 to 5, each command carrying the camera's
 * Device-ID.
 */
#include "protocols/R3Codec.h"

#include "core/AddressText.h"
#include "core/DeviceFamily.h"
#include "core/TextFields.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <tuple>

namespace {

// Upper bound on how many characters of one item value r3ItemValue keeps.
constexpr std::size_t kMaxItemValue = 256;

// Decimal with optional leading blanks and sign; 0 when the text is not a number.
std::int64_t decimalOrZero(std::string_view text)
{
    // from_chars rejects a leading '+', so it is dropped by hand. The whole rest must parse: " 80"
    // gives 80, while "80x", "" and a value beyond int64 (out of range) all give 0.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return 0;
    return value;
}

// A value outside the 32-bit range becomes 0 instead of wrapping: "3000000000" gives 0, not a
// negative number.
std::int32_t int32OrZero(std::string_view text)
{
    const std::int64_t v = decimalOrZero(text);
    return v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<std::int32_t>(v);
}

} // namespace

QByteArray encodeR3Search(std::string_view clientId)
{
    std::string text = "SEARCH * HDS/1.0\r\nCSeq:1\r\nClient-ID:";
    text += withoutLineBreaks(clientId);
    text += "\r\nAccept-Type:text/HDP\r\nContent-Length:0\r\n\r\n";
    return QByteArray::fromStdString(text);
}

std::string r3ItemValue(std::string_view text, std::string_view key)
{
    // An item counts only where a line starts with "key=": a value never holds a CR, so a key
    // written inside a camera's name or model cannot be taken for the item itself.
    if (key.empty())
        return {};
    for (std::size_t at = text.find(key); at != std::string_view::npos;
         at = text.find(key, at + 1)) {
        const bool lineStart = at == 0 || (at >= 2 && text.substr(at - 2, 2) == "\r\n");
        const std::size_t eq = at + key.size();
        if (!lineStart || eq >= text.size() || text[eq] != '=')
            continue;
        std::string_view value = text.substr(eq + 1);
        // With no CR the value runs to the end of the datagram; either way it is cut at 256
        // characters.
        value = value.substr(0, std::min(value.find('\r'), kMaxItemValue));
        return std::string(value);
    }
    return {};
}

std::optional<DeviceRecord> decodeR3Answer(QByteArrayView datagram, std::string_view clientId)
{
    // An empty clientId would be found in any text, so it is refused here.
    if (datagram.isEmpty() || clientId.empty())
        return std::nullopt;
    const std::string_view text(datagram.data(), static_cast<std::size_t>(datagram.size()));
    // Both markers may appear anywhere in the datagram, not only in a status line or a Client-ID
    // header.
    if (text.find("HDS/1.0 200 OK") == std::string_view::npos ||
        text.find(clientId) == std::string_view::npos)
        return std::nullopt;

    // Built in place: the record is returned without a move of its thirty-odd fields.
    std::optional<DeviceRecord> out(std::in_place);
    DeviceRecord &d = *out;
    d.szMultiIP = r3ItemValue(text, "Device-ID");
    d.szName = r3ItemValue(text, "Device-Name");
    d.szAcc = r3ItemValue(text, "Device-Model");
    d.szIP = r3ItemValue(text, "IP");
    d.szSubMask = r3ItemValue(text, "MASK");
    d.szMac = r3ItemValue(text, "MAC");
    d.szGateway = r3ItemValue(text, "Gateway");
    const std::int64_t port = decimalOrZero(r3ItemValue(text, "Http-Port"));
    // A port outside 0 to 65535 (say 70000 or -1) is stored as 0, as is one that does not parse.
    d.Port = port < 0 || port > 65535 ? 0 : static_cast<std::uint16_t>(port);
    d.szVersion = r3ItemValue(text, "Software-Version");
    // Dhcp is kept in nCHCount, and IpAss is 1 for any nonzero value; Ddns is kept in
    // nLoginDDNSInterval, and bDnsServerAuto is set only when it is exactly 1, so 2 leaves it
    // false.
    d.nCHCount = int32OrZero(r3ItemValue(text, "Dhcp"));
    d.IpAss = d.nCHCount != 0 ? 1 : 0;
    d.nLoginDDNSInterval = int32OrZero(r3ItemValue(text, "Ddns"));
    d.bDnsServerAuto = d.nLoginDDNSInterval == 1;
    d.szDnsServer = r3ItemValue(text, "Fdns");
    d.szDnsServer2 = r3ItemValue(text, "Sdns");
    d.szPPPoeUser = r3ItemValue(text, "DDNS-Enable");
    d.szDDnsUser = r3ItemValue(text, "DDNS-User");
    d.szDDnsPwd = r3ItemValue(text, "DDNS-Passwd");
    d.szDDnsServer = r3ItemValue(text, "DDNS-Host");
    d.nDDNSPort = int32OrZero(r3ItemValue(text, "DDNS-Port"));
    // These three are set the same on every R3 record, whatever the answer holds.
    d.nCnt = 5;
    d.nDnsType = 1;
    d.nDevType = KindR3;
    return out;
}

QByteArray encodeR3Command(int cseq, std::string_view clientId, std::string_view user,
                           std::string_view pwd, std::string_view deviceId,
                           std::string_view countedBody, std::string_view trailer)
{
    // Content-Length counts the bytes of countedBody only; trailer follows uncounted. For the name
    // "Lobby", the counted body "dnameset set -name Lobby." is 25 bytes, and its closing CR LF CR
    // LF is sent after it.
    std::string text = "CMD * HDS/1.0\r\nCSeq:" + std::to_string(cseq) + "\r\nClient-ID:";
    text += withoutLineBreaks(clientId);
    text += "\r\nAccept-Type:text/HDP\r\nAuthorization:Basic ";
    text += withoutLineBreaks(user);
    text += ':';
    text += withoutLineBreaks(pwd);
    text += "\r\nDevice-ID:";
    text += withoutLineBreaks(deviceId);
    text += "\r\nContent-Length:" + std::to_string(countedBody.size()) + "\r\n\r\n";
    text += countedBody;
    text += trailer;
    return QByteArray::fromStdString(text);
}

QByteArray encodeR3NetworkCmd(const DeviceRecord &n, std::string_view clientId, std::string_view user,
                              std::string_view pwd)
{
    // Here the closing blank line sits inside the counted body, so Content-Length includes it.
    // DHCP is "on" for any nonzero nCHCount, and dnsstat carries the number as stored.
    const std::string body = "netconf set -ipaddr " + withoutLineBreaks(n.szIP) + " -netmask " +
                             withoutLineBreaks(n.szSubMask) + " -gateway " + withoutLineBreaks(n.szGateway) +
                             " -dhcp " + (n.nCHCount != 0 ? "on" : "off") + " -fdnsip " +
                             withoutLineBreaks(n.szDnsServer) + " -sdnsip " + withoutLineBreaks(n.szDnsServer2) +
                             " -dnsstat " + std::to_string(n.nLoginDDNSInterval) + " -hwaddr " +
                             withoutLineBreaks(n.szMac) + "\r\n\r\n";
    return encodeR3Command(2, clientId, user, pwd, n.szMultiIP, body);
}

QByteArray encodeR3HttpPortCmd(const DeviceRecord &n, std::string_view clientId, std::string_view user,
                               std::string_view pwd)
{
    const std::string body = "httpport set -httpport " + std::to_string(n.Port) + "\r\n\r\n";
    return encodeR3Command(3, clientId, user, pwd, n.szMultiIP, body);
}

QByteArray encodeR3NameCmd(std::string_view clientId, std::string_view user, std::string_view pwd,
                           std::string_view deviceId, std::string_view name)
{
    const std::string body = "dnameset set -name " + withoutLineBreaks(name) + ".";
    return encodeR3Command(4, clientId, user, pwd, deviceId, body, "\r\n\r\n");
}

QByteArray encodeR3DdnsCmd(const DeviceRecord &n, std::string_view clientId)
{
    const std::string body = "ddnsset set -fenable on -fport " + std::to_string(n.nDDNSPort) +
                             " -fuser " + withoutLineBreaks(n.szDDnsUser) + " -fpasswd " +
                             withoutLineBreaks(n.szDDnsPwd) + " -fhost " + withoutLineBreaks(n.szDDnsServer) +
                             "\r\n\r\n";
    // The Authorization line of this command takes the record's DDNS user and password, not the
    // credentials passed to r3SettingCommands, and -fenable is always "on".
    return encodeR3Command(5, clientId, n.szDDnsUser, n.szDDnsPwd, n.szMultiIP, body);
}

SettingCommands r3SettingCommands(const DeviceRecord &current, const DeviceRecord &edited,
                                  std::string_view clientId, const Credentials &credentials)
{
    const DeviceRecord &n = edited;
    const DeviceRecord &o = current;
    const std::string_view user = credentials.user;
    const std::string_view pwd = credentials.password;
    SettingCommands result;
    std::vector<QByteArray> &out = result.datagrams;
    // The network fields are compared as one group: a change to any of them resends all of them.
    // The address check runs only then, and because this group comes first, a bad address returns
    // with no datagrams even when the port or the name changed too.
    if (std::tie(n.szIP, n.szSubMask, n.szGateway, n.nCHCount, n.szDnsServer, n.szDnsServer2,
                 n.nLoginDDNSInterval, n.szMac) !=
        std::tie(o.szIP, o.szSubMask, o.szGateway, o.nCHCount, o.szDnsServer, o.szDnsServer2,
                 o.nLoginDDNSInterval, o.szMac)) {
        result.badAddress = firstBadAddress(n);
        if (result.badAddress)
            return result;
        out.push_back(encodeR3NetworkCmd(n, clientId, user, pwd));
    }
    // The remaining groups are independent: with only the port and the name changed, two datagrams
    // go out, CSeq 3 then 4.
    if (n.Port != o.Port)
        out.push_back(encodeR3HttpPortCmd(n, clientId, user, pwd));
    if (n.szName != o.szName)
        out.push_back(encodeR3NameCmd(clientId, user, pwd, n.szMultiIP, n.szName));
    // szPPPoeUser, which holds the answer's DDNS-Enable item, belongs to the DDNS group here.
    if (std::tie(n.szPPPoeUser, n.nDDNSPort, n.szDDnsUser, n.szDDnsPwd, n.szDDnsServer) !=
        std::tie(o.szPPPoeUser, o.nDDNSPort, o.szDDnsUser, o.szDDnsPwd, o.szDDnsServer))
        out.push_back(encodeR3DdnsCmd(n, clientId));
    // With nothing changed, no datagram is built and badAddress stays unset.
    return result;
}
