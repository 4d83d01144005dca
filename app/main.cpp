#include "app/Commands.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

void printUsage(std::FILE *out)
{
    std::fputs("usage: camfinder                       open the window\n"
               "       camfinder scan [--passes N] [--interval-ms MS] [--wait-ms MS] [--json]\n"
               "       camfinder set  --family V|R3|R6|V3 --mac MAC [--name TEXT] [--port N]\n"
               "                      [--network pppoe|dhcp|fixed] [--ip A] [--mask A] [--gateway A]\n"
               "                      [--dns1 A] [--dns2 A] [--dns auto|custom]\n"
               "                      [--user U] [--password-stdin] [--wait-ms MS] [--json]\n"
               "       camfinder info --family V|R3|V3|R6 --mac MAC [--user U] [--password-stdin]\n"
               "                      [--wait-ms MS] [--json]\n"
               "       camfinder --version | --help\n"
               "Run 'camfinder COMMAND --help' for a command's options.\n",
               out);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("camfinder"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CAMFINDER_VERSION));

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const QString command = args.isEmpty() ? QString() : args.takeFirst();

    if (command == QLatin1String("scan"))
        return runScan(args);
    if (command == QLatin1String("info"))
        return runInfo(args);
    if (command == QLatin1String("set"))
        return runSet(args);
    if (command == QLatin1String("--version")) {
        std::printf("camfinder %s\n", CAMFINDER_VERSION);
        return 0;
    }
    if (command.isEmpty() || command == QLatin1String("--help") || command == QLatin1String("-h")) {
        std::printf("camfinder %s\n", CAMFINDER_VERSION);
        printUsage(stdout);
        return 0;
    }
    std::fprintf(stderr, "camfinder: unknown command '%s'\n", command.toLocal8Bit().constData());
    printUsage(stderr);
    return 2;
}
