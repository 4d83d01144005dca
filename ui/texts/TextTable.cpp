/*
 * Rows are scanned in order, and the first one with the key wins.
 */
#include "ui/texts/TextTable.h"

QString textOf(std::span<const TextRow> table, std::string_view key, Language language)
{
    for (const TextRow &row : table) {
        if (row.key != key)
            continue;
        // The enum's value picks the column.
        const std::string_view t = row.text[static_cast<std::size_t>(language)];
        return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    }
    return {};
}
