/*
 * Reads a secret line from standard input with console echo off, restoring the saved mode
 * afterwards; a handle counts as a console exactly when GetConsoleMode succeeds on it, so files
 * and pipes are read plainly.
 */
#include "app/TerminalInput.h"

#include <windows.h>

#include <cstdio>
#include <iostream>

std::string readSecretLine(const char *prompt)
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD saved = 0;
    const bool console = GetConsoleMode(input, &saved) != 0;
    if (console) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        SetConsoleMode(input, saved & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    }
    std::string line;
    std::getline(std::cin, line);
    if (console) {
        SetConsoleMode(input, saved);
        std::fputc('\n', stderr);
    }
    // A CR left by a CRLF line end is dropped.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

namespace {

bool isConsole(DWORD handle)
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(handle), &mode) != 0;
}

} // namespace

bool stderrIsTerminal()
{
    return isConsole(STD_ERROR_HANDLE);
}

bool stdoutIsTerminal()
{
    return isConsole(STD_OUTPUT_HANDLE);
}
