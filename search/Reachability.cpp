#include "search/Reachability.h"

#include "core/AddressText.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Address = std::uint32_t;

std::optional<Address> addressOf(std::string_view text)
{
    const std::optional<Ip4Bytes> bytes = bytesFromDotted(text);
    if (!bytes)
        return std::nullopt;
    return Address{(*bytes)[0]} << 24 | Address{(*bytes)[1]} << 16 | Address{(*bytes)[2]} << 8 |
           Address{(*bytes)[3]};
}

std::optional<Address> addressOf(const QString &text)
{
    return addressOf(text.toStdString());
}

QString textOf(Address address)
{
    const Ip4Bytes bytes = {static_cast<std::uint8_t>(address >> 24),
                            static_cast<std::uint8_t>(address >> 16),
                            static_cast<std::uint8_t>(address >> 8),
                            static_cast<std::uint8_t>(address)};
    return QString::fromStdString(dottedFromBytes(bytes));
}

// A mask is usable only as ones followed by zeros: the host part plus one is a power of two.
bool contiguous(Address mask)
{
    const Address host = ~mask;
    return (host & (host + 1)) == 0;
}

// An adapter whose address and mask can place a camera.
struct Subnet {
    const LocalAdapter *adapter;
    Address ip;
    Address mask;

    bool holds(Address address) const { return (address & mask) == (ip & mask); }
};

std::vector<Subnet> usableSubnets(std::span<const LocalAdapter> adapters)
{
    std::vector<Subnet> out;
    for (const LocalAdapter &adapter : adapters) {
        const std::optional<Address> ip = addressOf(adapter.ip);
        const std::optional<Address> mask = addressOf(adapter.mask);
        if (ip && mask && contiguous(*mask))
            out.push_back({&adapter, *ip, *mask});
    }
    return out;
}

// The subnet of the adapter the camera was heard on; the first usable one when that adapter
// is unknown or cannot place anything.
const Subnet &arrivalSubnet(const std::vector<Subnet> &subnets, int arrivalInterface)
{
    for (const Subnet &s : subnets)
        if (s.adapter->interfaceIndex == arrivalInterface)
            return s;
    return subnets.front();
}

bool sameEntry(const DeviceRecord &a, const DeviceRecord &b)
{
    return a.nDevType == b.nDevType && a.szMac == b.szMac;
}

// The host addresses of subnet, first and last.
std::pair<Address, Address> hostRange(const Subnet &subnet)
{
    const Address network = subnet.ip & subnet.mask;
    const Address broadcast = network | ~subnet.mask;
    // A /31 link has two hosts and neither network nor broadcast address.
    if (subnet.mask == 0xFFFFFFFEu)
        return {network, broadcast};
    return {network + 1, broadcast - 1};
}

// The highest host address of subnet at or below from that is not in used (sorted). Each step
// down that does not return passes one used address, so the loop ends after at most
// used.size() + 1 steps.
std::optional<Address> freeHost(const Subnet &subnet, const std::vector<Address> &used,
                                std::optional<Address> from = std::nullopt)
{
    if (subnet.mask == 0xFFFFFFFFu)
        return std::nullopt;
    const auto [first, last] = hostRange(subnet);
    if (from && *from < first)
        return std::nullopt;
    for (Address candidate = from ? std::min(*from, last) : last;; --candidate) {
        if (!std::binary_search(used.begin(), used.end(), candidate))
            return candidate;
        if (candidate == first)
            return std::nullopt;
    }
}

// Every address the proposal must avoid: the listed cameras', and the PC's own and its
// gateways on all adapters (two adapters may share a subnet).
std::vector<Address> usedAddresses(std::span<const LocalAdapter> adapters,
                                   std::span<const DeviceRecord> listed)
{
    std::vector<Address> used;
    for (const DeviceRecord &record : listed)
        if (const std::optional<Address> a = addressOf(record.szIP))
            used.push_back(*a);
    for (const LocalAdapter &adapter : adapters) {
        if (const std::optional<Address> a = addressOf(adapter.ip))
            used.push_back(*a);
        if (const std::optional<Address> a = addressOf(adapter.gateway))
            used.push_back(*a);
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    return used;
}

ReachabilityHint hintOf(ReachabilityHint::Kind kind)
{
    ReachabilityHint hint;
    hint.kind = kind;
    return hint;
}

// What cameras moved into subnet take besides their address. The gateway must be an address:
// a camera refuses an empty one, so where the PC has no gateway on that adapter the PC's own
// address stands in (the one host sure to be on that link; a link without a router needs none
// that works).
std::shared_ptr<const ReachabilityHint::Proposal> proposalOf(const Subnet &subnet)
{
    ReachabilityHint::Proposal proposal;
    // The name stays even when the subnet is full: the line for the user names the adapter.
    proposal.adapterName = subnet.adapter->name;
    proposal.mask = subnet.adapter->mask;
    const std::optional<Address> gateway = addressOf(subnet.adapter->gateway);
    proposal.gateway = gateway && subnet.holds(*gateway) ? subnet.adapter->gateway : subnet.adapter->ip;
    return std::make_shared<const ReachabilityHint::Proposal>(std::move(proposal));
}

ReachabilityHint otherSubnet(const Subnet &subnet, std::span<const LocalAdapter> adapters,
                             std::span<const DeviceRecord> listed)
{
    ReachabilityHint hint = hintOf(ReachabilityHint::Kind::OtherSubnet);
    hint.proposal = proposalOf(subnet);
    hint.suggested = freeHost(subnet, usedAddresses(adapters, listed)).value_or(0);
    return hint;
}


enum class Message {
    OtherSubnetSuggested,
    OtherSubnetFull,
    DuplicateAddress,
    PcAddress,
    NoAdapter,
};

const MessageRow<Message> kMessages[] = {
    {Message::OtherSubnetSuggested,
     {"Not in this PC's subnet: its web page cannot be opened from here. Suggested address: %1 "
      "(mask %2, via %3)",
      "不在本机的子网中：无法从这里打开其网页。建议地址：%1（子网掩码 %2，经由 %3）",
      "不在本機的子網中：無法從這裡打開其網頁。建議地址：%1（子網掩碼 %2，經由 %3）",
      "이 PC의 서브넷에 있지 않아 여기에서 웹 페이지를 열 수 없습니다. 제안 주소: %1(서브넷 "
      "마스크 %2, %3 경유)",
      "Bu bilgisayarın alt ağında değil: web sayfası buradan açılamaz. Önerilen adres: %1 (maske "
      "%2, %3 üzerinden)",
      "Fora da sub-rede deste PC: a página web dela não pode ser aberta daqui. Endereço "
      "sugerido: %1 (máscara %2, via %3)"}},
    {Message::OtherSubnetFull,
     {"Not in this PC's subnet: its web page cannot be opened from here. The subnet of %1 has no "
      "free address.",
      "不在本机的子网中：无法从这里打开其网页。%1 的子网中没有空闲地址。",
      "不在本機的子網中：無法從這裡打開其網頁。%1 的子網中沒有空閒地址。",
      "이 PC의 서브넷에 있지 않아 여기에서 웹 페이지를 열 수 없습니다. %1의 서브넷에 사용 "
      "가능한 주소가 없습니다.",
      "Bu bilgisayarın alt ağında değil: web sayfası buradan açılamaz. %1 alt ağında boş adres "
      "yok.",
      "Fora da sub-rede deste PC: a página web dela não pode ser aberta daqui. A sub-rede de %1 "
      "não tem endereço livre."}},
    {Message::DuplicateAddress,
     {"Another camera in the list has the same address", "列表中另一台摄像机使用相同的地址",
      "列表中另一台攝像機使用相同的地址", "목록에 같은 주소를 쓰는 다른 카메라가 있습니다",
      "Listedeki başka bir kamera aynı adresi kullanıyor",
      "Outra câmera da lista tem o mesmo endereço"}},
    {Message::PcAddress,
     {"This camera has the PC's own address", "该摄像机使用了本机自己的地址",
      "該攝像機使用了本機自己的地址", "이 카메라가 PC 자신의 주소를 쓰고 있습니다",
      "Bu kamera bilgisayarın kendi adresini kullanıyor",
      "Esta câmera tem o próprio endereço deste PC"}},
    {Message::NoAdapter,
     {"This PC has no network adapter to compare with", "本机没有可用于比较的网络适配器",
      "本機沒有可用於比較的網絡適配器", "이 PC에는 비교할 네트워크 어댑터가 없습니다",
      "Bu bilgisayarda karşılaştırılacak ağ bağdaştırıcısı yok",
      "Este PC não tem adaptador de rede para comparar"}},
};

QString pattern(Message message, Language language)
{
    return pattern(kMessages, message, language);
}

} // namespace

ReachabilityHint reachabilityOf(const DeviceRecord &camera, int arrivalInterface,
                                std::span<const LocalAdapter> adapters,
                                std::span<const DeviceRecord> listed)
{
    using Kind = ReachabilityHint::Kind;
    const std::vector<Subnet> subnets = usableSubnets(adapters);
    // Adapters whose address or mask cannot be read place nothing, as if they were absent.
    if (subnets.empty())
        return hintOf(Kind::NoAdapter);

    const std::optional<Address> ip = addressOf(camera.szIP);
    if (ip) {
        for (const LocalAdapter &adapter : adapters)
            if (addressOf(adapter.ip) == ip)
                return hintOf(Kind::PcAddress);
        for (const DeviceRecord &other : listed)
            if (!sameEntry(other, camera) && addressOf(other.szIP) == ip)
                return hintOf(Kind::DuplicateAddress);
        for (const Subnet &s : subnets)
            if (s.holds(*ip))
                return hintOf(Kind::Reachable);
    }
    return otherSubnet(arrivalSubnet(subnets, arrivalInterface), adapters, listed);
}

std::vector<ReachabilityHint> reachabilityOfAll(std::span<const std::string_view> listedIps,
                                               std::span<const int> arrivals,
                                               std::span<const LocalAdapter> adapters)
{
    using Kind = ReachabilityHint::Kind;
    std::vector<ReachabilityHint> out(listedIps.size());
    const std::vector<Subnet> subnets = usableSubnets(adapters);
    if (subnets.empty()) {
        std::fill(out.begin(), out.end(), hintOf(Kind::NoAdapter));
        return out;
    }
    // Counted once for the whole list: a large list must not cost a pass per camera.
    std::vector<Address> pcAddresses;
    for (const LocalAdapter &adapter : adapters)
        if (const std::optional<Address> a = addressOf(adapter.ip))
            pcAddresses.push_back(*a);
    std::vector<std::optional<Address>> ips(listedIps.size());
    std::vector<Address> listed; // sorted below: a camera's address taken twice sits next to its twin
    std::vector<Address> used = pcAddresses;
    for (const LocalAdapter &adapter : adapters)
        if (const std::optional<Address> a = addressOf(adapter.gateway))
            used.push_back(*a);
    for (std::size_t i = 0; i < listedIps.size(); ++i) {
        if ((ips[i] = addressOf(listedIps[i]))) {
            listed.push_back(*ips[i]);
            used.push_back(*ips[i]);
        }
    }
    std::sort(listed.begin(), listed.end());
    const auto takenTwice = [&listed](Address ip) {
        const auto first = std::lower_bound(listed.begin(), listed.end(), ip);
        return first + 1 < listed.end() && first[1] == ip;
    };
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    // Per adapter heard on: what its proposals share, and the next address to try, going down.
    struct Proposing {
        std::shared_ptr<const ReachabilityHint::Proposal> shared;
        std::optional<Address> next;
        bool full = false;
    };
    std::map<const Subnet *, Proposing> proposals;
    for (std::size_t i = 0; i < listedIps.size(); ++i) {
        const std::optional<Address> &ip = ips[i];
        if (ip) {
            if (std::find(pcAddresses.begin(), pcAddresses.end(), *ip) != pcAddresses.end()) {
                out[i] = hintOf(Kind::PcAddress);
                continue;
            }
            if (takenTwice(*ip)) {
                out[i] = hintOf(Kind::DuplicateAddress);
                continue;
            }
            if (std::any_of(subnets.begin(), subnets.end(), [&](const Subnet &s) { return s.holds(*ip); })) {
                out[i] = hintOf(Kind::Reachable);
                continue;
            }
        }
        const Subnet &subnet = arrivalSubnet(subnets, i < arrivals.size() ? arrivals[i] : 0);
        auto found = proposals.find(&subnet);
        if (found == proposals.end())
            found = proposals.emplace(&subnet, Proposing{proposalOf(subnet), std::nullopt, false}).first;
        Proposing &p = found->second;
        out[i] = hintOf(Kind::OtherSubnet);
        out[i].proposal = p.shared;
        if (p.full)
            continue;
        // One address per camera: the next one down from the last proposed.
        const std::optional<Address> free = freeHost(subnet, used, p.next);
        if (!free || *free == hostRange(subnet).first)
            p.full = true;
        else
            p.next = *free - 1;
        out[i].suggested = free.value_or(0);
    }
    return out;
}

std::vector<ReachabilityHint> reachabilityOfList(const DeviceListModel &list,
                                                std::span<const LocalAdapter> adapters)
{
    // Views of the list's own addresses: a full list is not copied to be compared.
    std::vector<std::string_view> ips;
    std::vector<int> arrivals;
    const auto rows = static_cast<std::size_t>(list.rowCount());
    ips.reserve(rows);
    arrivals.reserve(rows);
    for (int row = 0; row < list.rowCount(); ++row) {
        ips.push_back(list.recordAt(row)->szIP);
        arrivals.push_back(list.arrivalAt(row).interfaceIndex);
    }
    return reachabilityOfAll(ips, arrivals, adapters);
}

QString ReachabilityHint::suggestedIp() const
{
    return suggested ? textOf(suggested) : QString();
}

QString hintText(const ReachabilityHint &hint, Language language)
{
    using Kind = ReachabilityHint::Kind;
    switch (hint.kind) {
    case Kind::Reachable:
        return {};
    case Kind::OtherSubnet:
        if (hint.suggestedIp().isEmpty())
            return pattern(Message::OtherSubnetFull, language).arg(hint.adapterName());
        return pattern(Message::OtherSubnetSuggested, language)
            .arg(hint.suggestedIp(), hint.suggestedMask(), hint.adapterName());
    case Kind::DuplicateAddress:
        return pattern(Message::DuplicateAddress, language);
    case Kind::PcAddress:
        return pattern(Message::PcAddress, language);
    case Kind::NoAdapter:
        return pattern(Message::NoAdapter, language);
    }
    return {};
}
