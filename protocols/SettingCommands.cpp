/*
 * Compares two device records field by field, limited to a list of names. fieldsOf flattens a
 * record into name and pointer pairs in forEachField's order. changedAmong walks the two flattened
 * records side by side and keeps each name that is both wanted and unequal.
 */
#include "protocols/SettingCommands.h"

#include <algorithm>
#include <functional>
#include <variant>

namespace {

using FieldRef = std::variant<const std::string *, const bool *, const std::int32_t *,
                              const std::uint16_t *, const std::uint8_t *>;

std::vector<std::pair<std::string_view, FieldRef>> fieldsOf(const DeviceRecord &r)
{
    std::vector<std::pair<std::string_view, FieldRef>> out;
    forEachField(r, [&](const char *name, const auto &value) { out.emplace_back(name, &value); });
    return out;
}

} // namespace

namespace {

template <typename Wanted>
std::vector<std::string> changedAmong(const DeviceRecord &current, const DeviceRecord &edited, const Wanted &fields)
{
    const auto before = fieldsOf(current);
    const auto after = fieldsOf(edited);
    std::vector<std::string> out;
    // Index i names the same field in both lists, since both come from forEachField on the same
    // type. So std::get with the type of the current pointer matches the edited pointer.
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Wanted names that are not record fields never match and are dropped. A name given twice
        // still yields the field once, because the loop runs over record fields.
        if (std::find(fields.begin(), fields.end(), before[i].first) == fields.end())
            continue;
        const bool same = std::visit(
            [&](auto *a) { return *a == *std::get<decltype(a)>(after[i].second); }, before[i].second);
        if (!same)
            out.emplace_back(before[i].first);
    }
    return out;
}

} // namespace

std::vector<std::string> changedFields(const DeviceRecord &current, const DeviceRecord &edited,
                                       std::initializer_list<std::string_view> fields)
{
    return changedAmong(current, edited, fields);
}

std::vector<std::string> changedFields(const DeviceRecord &current, const DeviceRecord &edited,
                                       const std::vector<std::string> &fields)
{
    return changedAmong(current, edited, fields);
}
