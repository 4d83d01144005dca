// TerminalInput: reading a secret line from standard input, without echo at a terminal, and
// whether an output stream is a terminal.
// One implementation per platform.
#pragma once

#include <string>

// One line of standard input without its line end. At a terminal, prompt goes to standard
// error first and what is typed is not echoed.
std::string readSecretLine(const char *prompt);

// Whether standard error / standard output is a terminal (not a file or a pipe).
bool stderrIsTerminal();
bool stdoutIsTerminal();
