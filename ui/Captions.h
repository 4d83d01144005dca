// Captions: putting a text from a language table on a control, with the accessible names
// that let screen readers find the control (and a label's field) by what it says.
#pragma once

#include <QString>

class QWidget;

// Sets caption as the text of a label, button or group box, or as the tab text of a page;
// the control and, for a label, its buddy are named after it (without accelerator marks).
void applyCaption(QWidget *control, const QString &caption);
