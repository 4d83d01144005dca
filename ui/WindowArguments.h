// WindowArguments: what the window takes from its command line once Qt has taken its own
// options (-platform, -style, ...): the language it opens in.
#pragma once

#include "search/Language.h"

#include <QString>
#include <QStringList>

struct WindowArguments {
    Language language = kStartLanguage;
    // Set for a usage error: one line for standard error, naming what was wrong.
    QString error;
};

// arguments without the program's name: "--language CODE" or "--language=CODE", CODE one of
// languageCodes() compared exactly. Anything else is an error.
WindowArguments parseWindowArguments(const QStringList &arguments);
