// Language: the six user-interface languages and their codes ("ENU", "CHS", "CHT", "KOREA",
// "TKY", "portu"), compared exactly. The program starts in Portuguese.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

enum class Language { English, ChineseSimplified, ChineseTraditional, Korean, Turkish, Portuguese };

inline constexpr Language kStartLanguage = Language::Portuguese;

// The language of a code; nothing for a code that is none of the six.
std::optional<Language> languageOfCode(QStringView code);
QString codeOfLanguage(Language language);
