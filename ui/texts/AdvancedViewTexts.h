// The advanced view's texts: every caption of its controls, pages, groups and list columns,
// the items of the network-type list, and the texts other operations use later.
#pragma once

#include "ui/texts/TextTable.h"

// Keys: the object names of the controls ("ComputerTabSheet", "lblCard", "Label1", ...,
// "lbl2"), "ListView.0", "ListView.1", "ListView.2" (column captions), "cbbnettype.0",
// "cbbnettype.1", "cbbnettype.2" (items), "caption" (window caption), "countPrefix",
// "portWarningText", "portWarningCaption", and "notAWebAddress" (the message shown when an
// Open button is given text that is not an http:// or https:// address; %1 is the text),
// "btnUseSuggestion" (the button that fills in a suggested address), "noRemoteAccess" (why the
// outer address cannot be opened).
std::span<const TextRow> advancedViewTexts();

// The controls whose caption the table holds, in table order (for applying and for tests).
std::span<const std::string_view> advancedViewControlKeys();
