// Every parser of bytes that come from the network, and everything that later shows or weighs
// what they decoded: several datagrams of mixed families per input go into a small list (so
// eviction and ageing run), then the list is written as JSON and as terminal text and its
// reachability is computed against adapters read from the same input.
//
// Input format (fuzz/make_corpus.py writes seeds in it):
//   byte 0          the list's cap: 8 + byte % 9 (8-16 entries, so a few datagrams fill it)
//   then records    [tag] [source] [length, 2 bytes big-endian] [payload: length bytes, cut
//                   short at the input's end]
//   tag & 7         0 V answer, 1 V3 answer, 2 R3 answer, 3 R6 datagram (a discovery answer
//                   is a sighting, a query answer is merged into its entry), 4 a part of
//                   /proc/net/route, 5 a part of resolv.conf, 6 an interface (below),
//                   7 a tick of ageing
//   (tag >> 3) & 7  for 0-3: the datagram arrives this many times more; each copy has the
//                   last MAC digit moved on by its number, so one datagram makes many entries
//   tag >> 6        the arrival interface index (0: unknown)
//   source          the sender's address is 10.0.0.source; it also places the arrival:
//                   source >> 6 is the pass it answers (0: unasked), (source & 63) * 20 ms
//                   its delay, so a full list ranks by passes and promptness as in a flood
//   interface       [flags: 1 up, 2 running, 4 loopback] [index] [name length] [name] then
//                   addresses of 9 bytes: IPv4 address, mask, [1 IPv4, 2 permanent]
// Every payload also goes through the text parsers of camera answers.
#include "app/RecordOutput.h"
#include "core/AddressText.h"
#include "core/CameraHttp.h"
#include "core/DeviceFamily.h"
#include "core/DeviceListModel.h"
#include "core/LinuxNetworkFiles.h"
#include "core/LocalAdapters.h"
#include "protocols/R3Codec.h"
#include "protocols/R6Codec.h"
#include "protocols/V3Codec.h"
#include "protocols/VCodec.h"
#include "search/Reachability.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A failed check: abort, so libFuzzer keeps the input and prints the reason first.
void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// The client id the R3 engine puts in its requests; answers for another id are dropped.
constexpr std::string_view kR3Client = "0123";

// Characters no shown text may hold raw: C0 (allowed is lineEnd only, the writers' own row
// breaks), DEL, C1, bidi controls, and for JSON the line and paragraph separators too.
bool displaySafe(const QString &text, bool lineEnds, bool separators)
{
    for (const char32_t c : text.toUcs4()) {
        if (c == '\n' && lineEnds)
            continue;
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return false;
        if (c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
            (c >= 0x2066 && c <= 0x2069))
            return false;
        if (separators && (c == 0x2028 || c == 0x2029))
            return false;
    }
    return true;
}

bool displaySafe(const std::string &utf8, bool lineEnds, bool separators)
{
    return displaySafe(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())),
                       lineEnds, separators);
}

// The last MAC digit moved on by step, so copies of one datagram are distinct entries.
void shiftMac(std::string &mac, unsigned step)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    if (step == 0)
        return;
    if (mac.empty()) {
        mac += kDigits[step & 15];
        return;
    }
    char &last = mac.back();
    const char lower = static_cast<char>(last >= 'A' && last <= 'F' ? last - 'A' + 'a' : last);
    const char *at = std::find(kDigits, kDigits + 16, lower);
    if (at == kDigits + 16) {
        mac += kDigits[step & 15];
        return;
    }
    const char moved = kDigits[(static_cast<unsigned>(at - kDigits) + step) & 15];
    last = lower == last ? moved : static_cast<char>(moved >= 'a' ? moved - 'a' + 'A' : moved);
}

void feedTextParsers(std::string_view text)
{
    (void)extractValue(text, "uid");
    (void)r3ItemValue(text, "MAC");
    // Raw answer lines: the real limit, and a tiny one so that inputs reach it often. What is
    // taken must fit the input, the lines asked for and the limit.
    constexpr std::size_t kLinesAsked = 31; // what the information query asks a camera for
    constexpr std::size_t kTinyLimit = 8;   // short enough for most inputs to cross it
    for (const std::size_t limit : {kRawLineLimit, kTinyLimit}) {
        const RawLines got = takeRawLines(text, kLinesAsked, limit);
        std::size_t taken = 0;
        for (const std::string &line : got.lines) {
            check(line.size() <= limit, "raw line over its limit");
            taken += line.size() + 1;
        }
        check(got.lines.size() <= kLinesAsked && got.consumed <= text.size() && taken <= got.consumed,
              "raw lines beyond what was asked or given");
    }
    check(displaySafe(terminalSafe(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))),
                      false, false),
          "terminalSafe left a control character");
}

InterfaceFacts interfaceFrom(std::string_view payload)
{
    InterfaceFacts facts;
    if (payload.size() < 3)
        return facts;
    const auto flags = static_cast<std::uint8_t>(payload[0]);
    facts.up = flags & 1;
    facts.running = flags & 2;
    facts.loopback = flags & 4;
    facts.index = static_cast<std::uint8_t>(payload[1]);
    const std::size_t nameSize = std::min<std::size_t>(static_cast<std::uint8_t>(payload[2]), payload.size() - 3);
    facts.name = QString::fromUtf8(payload.data() + 3, static_cast<qsizetype>(nameSize));
    // Addresses come from the platform as dotted text, whatever their bytes.
    const auto dotted = [](std::string_view four) {
        Ip4Bytes bytes{};
        std::copy(four.begin(), four.end(), bytes.begin());
        return QString::fromStdString(dottedFromBytes(bytes));
    };
    for (std::string_view rest = payload.substr(3 + nameSize); rest.size() >= 9; rest.remove_prefix(9)) {
        const auto addressFlags = static_cast<std::uint8_t>(rest[8]);
        facts.addresses.push_back({dotted(rest.substr(0, 4)), dotted(rest.substr(4, 4)),
                                   (addressFlags & 1) != 0, (addressFlags & 2) != 0});
    }
    return facts;
}

std::optional<std::uint32_t> addressOf(std::string_view text)
{
    const std::optional<Ip4Bytes> b = bytesFromDotted(text);
    if (!b)
        return std::nullopt;
    return std::uint32_t{(*b)[0]} << 24 | std::uint32_t{(*b)[1]} << 16 | std::uint32_t{(*b)[2]} << 8 | (*b)[3];
}

std::optional<std::uint32_t> addressOf(const QString &text)
{
    return addressOf(text.toStdString());
}

// What the adapters' readers hand on must be what the rest of the program can rely on.
void checkAdapters(const std::map<QString, QString> &gateways, const QStringList &servers,
                   const std::vector<InterfaceFacts> &interfaces,
                   const std::vector<LocalAdapter> &adapters, const QString &resolvConf)
{
    for (const auto &[name, gateway] : gateways)
        check(addressOf(gateway).value_or(0) != 0, "a gateway that is not a non-zero dotted address");
    for (qsizetype i = 0; i < servers.size(); ++i) {
        const std::optional<std::uint32_t> a = addressOf(servers[i]);
        check(a && *a != 0 && (*a >> 24) != 127, "a name server that is a stub, zero or no address");
        check(servers.indexOf(servers[i]) == i, "a name server listed twice");
    }
    check(adapters.size() <= interfaces.size(), "more adapters than interfaces");
    for (const LocalAdapter &a : adapters) {
        check(!a.ip.isEmpty() && a.ip != u"0.0.0.0", "an adapter without an address");
        check(a.dns1 == servers.value(0) && a.dns2 == servers.value(1), "adapter name servers not the first two");
        check(displaySafe(adaptersText({a}), true, false), "adapter text with a control character");
    }
    const auto [first, second] = splitNameServers(resolvConf);
    for (const QString &part : {first, second})
        check(!part.contains(u',') && !part.contains(u' ') && !part.contains(u'\n'),
              "a split name server holds a separator");
}

struct Subnet {
    const LocalAdapter *adapter;
    std::uint32_t ip;
    std::uint32_t mask;
    bool holds(std::uint32_t a) const { return (a & mask) == (ip & mask); }
};

// Each hint against what it claims, and against the one-camera routine it must agree with.
void checkReachability(const DeviceListModel &list, const std::vector<ReachabilityHint> &hints,
                       const std::vector<LocalAdapter> &adapters)
{
    using Kind = ReachabilityHint::Kind;
    check(hints.size() == static_cast<std::size_t>(list.rowCount()), "one hint per row");
    std::vector<DeviceRecord> listed;
    for (int row = 0; row < list.rowCount(); ++row)
        listed.push_back(*list.recordAt(row));
    std::vector<Subnet> subnets;
    std::vector<std::uint32_t> taken; // the PC's own addresses and gateways
    for (const LocalAdapter &a : adapters) {
        const auto ip = addressOf(a.ip);
        const auto mask = addressOf(a.mask);
        if (ip && mask && ((~*mask & (~*mask + 1)) == 0))
            subnets.push_back({&a, *ip, *mask});
        for (const auto &t : {ip, addressOf(a.gateway)})
            if (t)
                taken.push_back(*t);
    }
    std::vector<std::uint32_t> proposed;
    for (std::size_t row = 0; row < listed.size(); ++row) {
        const ReachabilityHint &hint = hints[row];
        const int arrival = list.arrivalAt(static_cast<int>(row)).interfaceIndex;
        // The same but for the address proposed, which is each camera's own in a list.
        const ReachabilityHint single = reachabilityOf(listed[row], arrival, adapters, listed);
        check(hint.kind == single.kind && hint.adapterName() == single.adapterName(),
              "the list's hint differs from the one-camera hint");
        const std::optional<std::uint32_t> ip = addressOf(listed[row].szIP);
        const bool inSubnet = ip && std::any_of(subnets.begin(), subnets.end(),
                                                [&](const Subnet &s) { return s.holds(*ip); });
        check((hint.kind == Kind::NoAdapter) == subnets.empty(), "NoAdapter while an adapter is usable");
        if (hint.kind == Kind::Reachable)
            check(inSubnet, "reachable outside every subnet");
        if (hint.kind == Kind::PcAddress)
            check(ip && std::find(taken.begin(), taken.end(), *ip) != taken.end(),
                  "the PC's address for a camera with another");
        if (hint.kind != Kind::OtherSubnet) {
            check(!hint.proposal, "a proposal for a camera in no need of one");
            continue;
        }
        check(!inSubnet, "other subnet for a camera inside one");
        check(hint.proposal != nullptr, "other subnet without a proposal");
        if (hint.suggestedIp().isEmpty())
            continue;
        const Subnet *home = &subnets.front();
        for (const Subnet &s : subnets)
            if (s.adapter->interfaceIndex == arrival) {
                home = &s;
                break;
            }
        const std::optional<std::uint32_t> suggested = addressOf(hint.suggestedIp());
        check(suggested && home->holds(*suggested), "a suggestion outside the arrival adapter's subnet");
        if (home->mask < 0xFFFFFFFEu)
            check((*suggested & ~home->mask) != 0 && (*suggested | home->mask) != 0xFFFFFFFFu,
                  "a suggestion that is the network or broadcast address");
        check(std::find(taken.begin(), taken.end(), *suggested) == taken.end(),
              "a suggestion that is the PC's address or a gateway");
        check(std::find(proposed.begin(), proposed.end(), *suggested) == proposed.end(),
              "one address proposed to two cameras");
        proposed.push_back(*suggested);
        for (const DeviceRecord &r : listed)
            check(addressOf(r.szIP) != suggested, "a suggestion a listed camera has");
        const std::optional<std::uint32_t> gateway = addressOf(hint.suggestedGateway());
        check(hint.suggestedMask() == home->adapter->mask && gateway && home->holds(*gateway),
              "a suggestion with another adapter's mask or a gateway outside the subnet");
    }
}

void checkList(const DeviceListModel &list, int cap)
{
    check(list.rowCount() <= cap, "the list over its cap");
    for (int row = 0; row < list.rowCount(); ++row) {
        const DeviceRecord *r = list.recordAt(row);
        check(r && list.find(r->nDevType, r->szMac) == r && list.rowOf(r->nDevType, r->szMac) == row,
              "the index and the rows disagree");
    }
}

// JSON text: valid, and no raw character that could drive a terminal it is printed to.
QJsonDocument parsedJson(const std::string &text)
{
    check(displaySafe(text, true, true), "a raw control, bidi or separator character in JSON");
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    check(error.error == QJsonParseError::NoError, "JSON that does not parse");
    return doc;
}

// What a writer puts in a stream, as one string.
std::string written(const std::function<void(std::FILE *)> &write)
{
    char *buffer = nullptr;
    std::size_t size = 0;
    std::FILE *memory = open_memstream(&buffer, &size);
    check(memory != nullptr, "open_memstream");
    write(memory);
    std::fclose(memory);
    std::string out(buffer, size);
    std::free(buffer);
    return out;
}

void checkOutput(const DeviceListModel &list, const std::vector<ReachabilityHint> &hints,
                 const std::vector<LocalAdapter> &adapters)
{
    const QJsonArray rows =
        parsedJson(written([&](std::FILE *out) { writeListJson(out, list, hints, adapters); }))
            .object()[u"cameras"]
            .toArray();
    const QJsonArray raw = parsedJson(written([&](std::FILE *out) { writeListRawJson(out, list); })).array();
    check(rows.size() == list.rowCount() && raw.size() == list.rowCount(), "a JSON object per row");
    for (int row = 0; row < list.rowCount(); ++row) {
        const QJsonObject object = rows[row].toObject();
        const DeviceFamily *family = familyOf(list.recordAt(row)->nDevType);
        check(object[u"family"].toString().toStdString() == family->name &&
                  raw[row].toObject()[u"type"].toString().toStdString() == list.captionAt(row),
              "a JSON row with another type or family");
        const CameraContext context = cameraContext(list.arrivalAt(row).interfaceIndex,
                                                    hints[static_cast<std::size_t>(row)], adapters);
        check(displaySafe(cameraText(*list.recordAt(row), context), true, false),
              "camera text with a control character");
    }
    check(parsedJson(adaptersJson(adapters)).object()[u"adapters"].toArray().size() ==
              static_cast<qsizetype>(adapters.size()),
          "a JSON object per adapter");
    check(displaySafe(listText(list, hints), true, false), "list text with a control character");
    // CSV lines end in CR LF; what must not be raw is anything inside a line.
    QString csv = QString::fromStdString(
        written([&](std::FILE *out) { writeListCsv(out, list, hints, adapters, true); }));
    check(displaySafe(csv.replace(QStringLiteral("\r\n"), QStringLiteral("\n")), true, false),
          "CSV for a terminal with a control character");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string_view input(reinterpret_cast<const char *>(data), size);
    const int cap = 8 + static_cast<std::uint8_t>(input[0]) % 9;
    input.remove_prefix(1);

    DeviceListModel list;
    list.setMaxEntries(cap);
    QString routeTable;
    QString resolvConf;
    std::vector<InterfaceFacts> interfaces;

    while (input.size() >= 4) {
        const auto tag = static_cast<std::uint8_t>(input[0]);
        const auto source = static_cast<std::uint8_t>(input[1]);
        const Arrival arrival{tag >> 6, 0x0A000000u | source, static_cast<std::uint32_t>(source >> 6),
                              static_cast<std::uint16_t>((source & 63) * 20)};
        const std::size_t length =
            std::min<std::size_t>(static_cast<std::uint8_t>(input[2]) << 8 | static_cast<std::uint8_t>(input[3]),
                                  input.size() - 4);
        const std::string_view payload = input.substr(4, length);
        input.remove_prefix(4 + length);
        const QByteArrayView bytes(payload.data(), static_cast<qsizetype>(payload.size()));
        const unsigned copies = 1 + ((tag >> 3) & 7);

        std::optional<DeviceRecord> sighting;
        switch (tag & 7) {
        case 0:
            sighting = decodeVAnswer(bytes);
            break;
        case 1:
            sighting = decodeV3Answer(bytes);
            break;
        case 2:
            sighting = decodeR3Answer(bytes, kR3Client);
            break;
        case 3: {
            DeviceRecord answer;
            const R6Answer kind = decodeR6Datagram(bytes, answer);
            if (kind == R6Answer::Discovery) {
                sighting = std::move(answer);
                break;
            }
            bool (*merge)(DeviceRecord &, const DeviceRecord &) =
                kind == R6Answer::ExtraParams  ? r6MergeExtraParams
                : kind == R6Answer::SoftVersion ? r6MergeSoftVersion
                : kind == R6Answer::WebVersion  ? r6MergeWebVersion
                                                : nullptr;
            if (merge)
                (void)list.update(KindR6, answer.szMac, [&](DeviceRecord &r) { return merge(r, answer); });
            break;
        }
        case 4:
            routeTable += QString::fromUtf8(bytes);
            break;
        case 5:
            resolvConf += QString::fromUtf8(bytes);
            break;
        case 6:
            interfaces.push_back(interfaceFrom(payload));
            break;
        case 7:
            list.age();
            break;
        }
        if (sighting) {
            for (unsigned k = 0; k < copies; ++k) {
                DeviceRecord copy = *sighting;
                shiftMac(copy.szMac, k);
                list.addSighting(std::move(copy), arrival);
            }
        }
        feedTextParsers(payload);
    }
    checkList(list, cap);

    const std::map<QString, QString> gateways = defaultGatewaysFromRouteTable(routeTable);
    const QStringList servers = nameServersFromResolvConf(resolvConf);
    const std::vector<LocalAdapter> adapters = adaptersFrom(interfaces, gateways, servers);
    checkAdapters(gateways, servers, interfaces, adapters, resolvConf);

    const std::vector<ReachabilityHint> hints = reachabilityOfList(list, adapters);
    checkReachability(list, hints, adapters);
    checkOutput(list, hints, adapters);
    return 0;
}
