// Language: the six user-interface languages and their codes ("ENU", "CHS", "CHT", "KOREA",
// "TKY", "portu"), compared exactly. The program starts in Portuguese.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

enum class Language { English, ChineseSimplified, ChineseTraditional, Korean, Turkish, Portuguese };

inline constexpr Language kStartLanguage = Language::Portuguese;

// The language of a code; nothing for a code that is none of the six.
std::optional<Language> languageOfCode(QStringView code);
QString codeOfLanguage(Language language);
// Every code, in the order of the Language enum.
QStringList languageCodes();

// One text in each language (UTF-8), in the order of the Language enum; tables of such rows
// hold every translated text.
using LanguageRow = std::array<const char *, 6>;
QString textIn(const LanguageRow &row, Language language);

// A table of translated messages, one row per message of an enum.
template <typename Message>
struct MessageRow {
    Message message;
    LanguageRow text; // English, Simplified Chinese, Traditional Chinese, Korean, Turkish, Portuguese
};

// The message's text in language from table; empty when the table has no such row.
template <typename Message, std::size_t N>
QString pattern(const MessageRow<Message> (&table)[N], Message message, Language language)
{
    for (const MessageRow<Message> &row : table)
        if (row.message == message)
            return textIn(row.text, language);
    return {};
}
