#pragma once

#include <QStringList>

// The command-line subcommands. Each takes the arguments after its name and returns the exit
// status: 0 success, 1 camera not found / bad input / no answer, 2 usage error.
int runScan(const QStringList &args);
int runInfo(const QStringList &args);
int runSet(const QStringList &args);
int runAdapters(const QStringList &args);
