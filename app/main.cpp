#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

void printUsage(std::FILE *out)
{
    std::fputs("usage: camfinder                       open the window\n"
               "       camfinder scan [--passes N] [--interval-ms MS] [--wait-ms MS] [--json]\n"
               "       camfinder set  --family V|R3|R6|V3 --mac MAC [options]\n"
               "       camfinder info --family V|R3|V3|R6 --mac MAC [options]\n"
               "       camfinder --version | --help\n",
               out);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("camfinder"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CAMFINDER_VERSION));

    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("camfinder %s\n", CAMFINDER_VERSION);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--help") != 0) {
        std::fprintf(stderr, "camfinder: unknown command '%s'\n", argv[1]);
        printUsage(stderr);
        return 2;
    }
    std::printf("camfinder %s\n", CAMFINDER_VERSION);
    printUsage(stdout);
    return 0;
}
