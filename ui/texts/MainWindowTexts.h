// The main window's texts: its controls' captions, the window caption and the application
// title, and the message of a second running copy.
#pragma once

#include "ui/texts/TextTable.h"

// Keys: "Label2", "btnprev", "btnNext", "btnclose", "caption" (the window caption),
// "applicationTitle".
std::span<const TextRow> mainWindowTexts();

// The items of cbblan, in index order, each with the language it picks.
struct LanguageItem {
    std::string_view label;
    Language language;
};
std::span<const LanguageItem> languageItems();

// What a second copy shows before it ends (the same in every language).
inline constexpr std::string_view kAlreadyRunningText = "程序已经运行或者旧版本已经运行，不能重复运行!";
inline constexpr std::string_view kAlreadyRunningCaption = "错误";
