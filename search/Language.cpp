/*
 * Maps each Language to its code through the one table kCodes, kept in enum order, so
 * languageCodes lists codes in that order and a lookup of either side is a linear search.
 */
#include "search/Language.h"

#include <array>
#include <utility>

namespace {

const std::array<std::pair<Language, const char *>, 6> kCodes = {{
    {Language::English, "ENU"},
    {Language::ChineseSimplified, "CHS"},
    {Language::ChineseTraditional, "CHT"},
    {Language::Korean, "KOREA"},
    {Language::Turkish, "TKY"},
    {Language::Portuguese, "portu"},
}};

} // namespace

std::optional<Language> languageOfCode(QStringView code)
{
    for (const auto &[language, text] : kCodes)
        if (code == QLatin1String(text))
            return language;
    return std::nullopt;
}

QString codeOfLanguage(Language language)
{
    for (const auto &[l, text] : kCodes)
        if (l == language)
            return QString::fromLatin1(text);
    return {};
}

QStringList languageCodes()
{
    QStringList codes;
    for (const auto &[language, text] : kCodes)
        codes << QString::fromLatin1(text);
    return codes;
}

QString textIn(const LanguageRow &row, Language language)
{
    // The cast relies on the enum's values 0 to 5 matching the row's column order.
    return QString::fromUtf8(row[static_cast<std::size_t>(language)]);
}
