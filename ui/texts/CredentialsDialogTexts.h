// The credentials dialog's texts: the window caption and the captions of its labels and buttons.
#pragma once

#include "ui/texts/TextTable.h"

// Keys: "caption" (the window caption), "Label1" (user field), "Label2" (password field),
// "btnOK", "btnCancel".
std::span<const TextRow> credentialsDialogTexts();
