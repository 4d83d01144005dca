// TextTable: a window's texts in the six languages, keyed by the object name of the control
// they belong to (or a name of our own for texts that are not a control's caption).
#pragma once

#include "search/Language.h"

#include <QString>

#include <array>
#include <span>
#include <string_view>

struct TextRow {
    std::string_view key;
    // UTF-8, in the order of the Language enum: ENU, CHS, CHT, KOREA, TKY, portu.
    std::array<std::string_view, 6> text;
};

// The text of key in language; a null QString when the table has no such key.
QString textOf(std::span<const TextRow> table, std::string_view key, Language language);
