// Language: the six user-interface languages and their codes ("ENU", "CHS", "CHT", "KOREA",
// "TKY", "portu"), compared exactly. The program starts in Portuguese.
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

enum class Language { English, ChineseSimplified, ChineseTraditional, Korean, Turkish, Portuguese };

inline constexpr Language kStartLanguage = Language::Portuguese;

// The language of a code; nothing for a code that is none of the six.
std::optional<Language> languageOfCode(QStringView code);
QString codeOfLanguage(Language language);

// One text in each language (UTF-8), in the order of the Language enum; tables of such rows
// hold every translated text.
using LanguageRow = std::array<const char *, 6>;
QString textIn(const LanguageRow &row, Language language);
