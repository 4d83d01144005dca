// OutcomeText: an operation's outcome as one line for the user, in each of the six languages.
// The command line prints the English row; the window its current language.
#pragma once

#include "core/Outcome.h"
#include "search/Language.h"

#include <QString>

#include <string_view>

// The whole line: the outcome's text, then one clause per value the family could not carry.
QString outcomeText(const Outcome &outcome, Language language);

// The settings page's name of a record field ("szIP" -> "IP", "szName" -> "Name", ...); the
// field name itself for a field the page does not show.
QString fieldLabel(std::string_view field, Language language);

// A stable English name of the code for machine-readable output ("sent", "badField", ...), in
// the camelCase of the JSON documents.
const char *outcomeCodeName(OutcomeCode code);
