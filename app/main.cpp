/*
 * Starts the program either as the window or as a command-line tool. When there is no first
 * argument, or it starts with a dash and names no subcommand or top-level option, a QApplication
 * opens the window, limited to one copy per user. Otherwise a QCoreApplication, which needs no
 * display, hands the first word to the scan, info, set or adapters runner, or prints the version
 * or help. The exit code is 0 for version and help and 2 for a usage error; otherwise it comes
 * from the runner, the window's event loop, or is 1 when another copy holds the window.
 */
#include "app/Commands.h"
#include "ui/MainWindow.h"
#include "ui/SingleInstance.h"
#include "ui/WindowArguments.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>

namespace {

void printUsage(std::FILE *out)
{
    std::fputs("usage: camfinder [Qt options] [--language ENU|CHS|CHT|KOREA|TKY|portu]\n"
               "                      open the window, in Portuguese unless --language names another\n"
               "       camfinder scan [--passes N] [--interval-ms MS] [--wait-ms MS]\n"
               "                      [--json | --format text|json|csv] [--raw]\n"
               "       camfinder set  --family V|R3|R6|V3 --mac MAC [--name TEXT] [--port N]\n"
               "                      [--network pppoe|dhcp|fixed] [--ip A] [--mask A] [--gateway A]\n"
               "                      [--dns1 A] [--dns2 A] [--dns auto|custom]\n"
               "                      [--user U] [--password-stdin] [--wait-ms MS]\n"
               "                      [--confirm-ms MS | --no-confirm] [--json]\n"
               "       camfinder info --family V|R3|V3|R6 --mac MAC [--user U] [--password-stdin]\n"
               "                      [--wait-ms MS] [--json] [--raw]\n"
               "       camfinder adapters [--json]\n"
               "       camfinder --version | --help\n"
               "Run 'camfinder COMMAND --help' for a command's options.\n",
               out);
}

// True for the subcommands and the top-level options that main handles itself. Any other word
// starting with a dash, such as -style, is taken as a Qt option, so the window opens.
bool isCommandLineWord(const char *word)
{
    for (const char *known : {"scan", "info", "set", "adapters", "--version", "--help", "-h"})
        if (std::strcmp(word, known) == 0)
            return true;
    return false;
}

// The window, one copy per user. Qt's own options (-platform, -style, ...) are taken by
// QApplication before ours are read.
int runWindow(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("camfinder"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CAMFINDER_VERSION));
    // The desktop entry names the window to the desktop (Wayland's app id, the task bar's
    // icon); the compiled-in icon serves where no theme icon is installed.
    QGuiApplication::setDesktopFileName(QStringLiteral(CAMFINDER_APP_ID));
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/camfinder-48.png"));
    icon.addFile(QStringLiteral(":/icons/camfinder-256.png"));
    QApplication::setWindowIcon(icon);
    // Arguments are read after QApplication has taken its own options; mid(1) drops the program
    // name.
    const WindowArguments arguments = parseWindowArguments(QCoreApplication::arguments().mid(1));
    if (!arguments.error.isEmpty()) {
        std::fprintf(stderr, "camfinder: %s\n", arguments.error.toLocal8Bit().constData());
        printUsage(stderr);
        return 2;
    }
    SingleInstance instance;
    // When acquire fails this process ends with 1. For a copy that does start, showRequested,
    // connected below, brings its window to the front.
    if (!instance.acquire(SingleInstance::warnWithMessageBox))
        return 1;
    MainWindow window(MainWindow::Options{.search = true, .language = arguments.language});
    QObject::connect(&instance, &SingleInstance::showRequested, &window, &MainWindow::bringToFront);
    window.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // Without a subcommand (Qt's options aside) the window opens; subcommands need no display.
    if (argc < 2 || (argv[1][0] == '-' && !isCommandLineWord(argv[1])))
        return runWindow(argc, argv);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("camfinder"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CAMFINDER_VERSION));

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const QString command = args.isEmpty() ? QString() : args.takeFirst();

    // Each runner gets the remaining arguments, with the command word already removed, and its
    // return value becomes the exit code.
    if (command == QLatin1String("scan"))
        return runScan(args);
    if (command == QLatin1String("info"))
        return runInfo(args);
    if (command == QLatin1String("set"))
        return runSet(args);
    if (command == QLatin1String("adapters"))
        return runAdapters(args);
    if (command == QLatin1String("--version")) {
        std::printf("camfinder %s\n", CAMFINDER_VERSION);
        return 0;
    }
    // Help goes to standard output with exit code 0, while the usage errors below go to standard
    // error with exit code 2, so scripts can tell them apart.
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        std::printf("camfinder %s\n", CAMFINDER_VERSION);
        printUsage(stdout);
        return 0;
    }
    std::fprintf(stderr, "camfinder: unknown command '%s'\n", command.toLocal8Bit().constData());
    printUsage(stderr);
    return 2;
}
