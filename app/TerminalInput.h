// TerminalInput: reading a secret line from standard input, without echo at a terminal.
// One implementation per platform.
#pragma once

#include <string>

// One line of standard input without its line end. At a terminal, prompt goes to standard
// error first and what is typed is not echoed.
std::string readSecretLine(const char *prompt);
