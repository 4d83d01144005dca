/*
 * Decides which changed settings a later discovery answer can confirm, then judges that answer.
 * askedFields narrows an edit to the fields the family reports, minus those its command could not
 * carry and, on a switch to DHCP, the address fields. compareReported classes what the camera now
 * reports and packs the fields that still differ into the outcome's comma-joined value, which
 * differingFields splits back.
 */
#include "search/Confirmation.h"

#include "core/AddressText.h"
#include "core/DeviceFamily.h"
#include "protocols/SettingCommands.h"

#include <algorithm>
#include <string_view>

namespace {

// What every family's discovery answer carries of the settings a user can change. V3 answers
// carry no address mode, and V answers only the long form does (the short one reads as 2).
std::vector<std::string> reportedFields(const DeviceRecord &before, const DeviceRecord &edited)
{
    std::vector<std::string> fields = {"szName", "Port", "szIP", "szSubMask", "szGateway", "szDnsServer",
                                       "szDnsServer2"};
    // The mode is left out for every V3 edit and for a V edit whose record before held 2, so IpAss
    // is then never asked or compared.
    const bool reportsMode = edited.nDevType != KindV3 && !(edited.nDevType == KindV && before.IpAss == 2);
    if (reportsMode)
        fields.emplace_back("IpAss");
    return fields;
}

} // namespace

std::vector<std::string> askedFields(const DeviceRecord &before, const DeviceRecord &edited,
                                     const std::vector<std::string> &notCarried)
{
    std::vector<std::string> asked = changedFields(before, edited, reportedFields(before, edited));
    // Only a change of mode to 1 drops the address fields; a change to any other mode keeps them
    // asked.
    const bool toDhcp = std::find(asked.begin(), asked.end(), "IpAss") != asked.end() && edited.IpAss == 1;
    std::erase_if(asked, [&](const std::string &field) {
        return std::find(notCarried.begin(), notCarried.end(), field) != notCarried.end() ||
               (toDhcp && isAddressField(field));
    });
    return asked;
}

Outcome compareReported(const DeviceRecord &before, const DeviceRecord &edited, const DeviceRecord &seen,
                        const std::vector<std::string> &asked)
{
    const std::vector<std::string> differing = changedFields(seen, edited, asked);
    // An empty asked list gives Confirmed, since no field can differ.
    if (differing.empty())
        return Outcome::of(OutcomeCode::Confirmed);
    // Reached only when some field differs: if no asked field has moved from its old value,
    // nothing took, e.g. asked {Port} with seen Port still equal to before's gives NotApplied.
    if (changedFields(seen, before, asked).empty())
        return Outcome::of(OutcomeCode::NotApplied);
    Outcome out = Outcome::of(OutcomeCode::PartlyApplied);
    for (const std::string &field : differing) {
        if (!out.value.empty())
            out.value += ',';
        out.value += field;
    }
    return out;
}

std::vector<std::string> differingFields(const Outcome &outcome)
{
    std::vector<std::string> fields;
    if (outcome.code != OutcomeCode::PartlyApplied)
        return fields;
    // Splits on commas, so "Port,szIP" gives Port then szIP; a value without a comma gives one
    // field and an empty value none.
    std::string_view rest = outcome.value;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        fields.emplace_back(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return fields;
}
