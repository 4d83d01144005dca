#include "app/Commands.h"

#include "app/RecordOutput.h"
#include "protocols/uSearchR6.h"
#include "search/SearchSession.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <set>

namespace {

constexpr int kUsageError = 2;

void printLine(std::FILE *to, const QString &line)
{
    std::fprintf(to, "%s\n", line.toLocal8Bit().constData());
}

// Parses args for a subcommand; prints help or the error. Returns an exit status when the
// command should stop here.
std::optional<int> parse(QCommandLineParser &parser, const QString &command,
                         const QStringList &args)
{
    parser.setApplicationDescription(QStringLiteral("camfinder %1").arg(command));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    if (!parser.parse(QStringList{QStringLiteral("camfinder ") + command} + args)) {
        printLine(stderr, QStringLiteral("camfinder %1: %2").arg(command, parser.errorText()));
        return kUsageError;
    }
    if (parser.isSet(help)) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        printLine(stderr, QStringLiteral("camfinder %1: unexpected argument '%2'")
                              .arg(command, parser.positionalArguments().first()));
        return kUsageError;
    }
    return std::nullopt;
}

// A whole number in [min, max] from an option, or a usage error printed.
std::optional<int> intOption(const QCommandLineParser &parser, const QCommandLineOption &option,
                             const QString &command, int fallback, int min, int max)
{
    if (!parser.isSet(option))
        return fallback;
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < min || value > max) {
        printLine(stderr, QStringLiteral("camfinder %1: --%2 must be a whole number from %3 to %4")
                              .arg(command, option.names().constLast())
                              .arg(min)
                              .arg(max));
        return std::nullopt;
    }
    return value;
}

bool startSession(SearchSession &session)
{
    const bool started = session.start();
    for (const QString &e : session.errors())
        printLine(stderr, QStringLiteral("camfinder: ") + e);
    return started;
}

std::optional<std::int32_t> kindOfFamily(const QString &family)
{
    for (const std::int32_t kind : {KindV, KindR3, KindR6, KindV3}) {
        if (family.compare(QString::fromLatin1(familyName(kind).data(),
                                               static_cast<qsizetype>(familyName(kind).size())),
                           Qt::CaseInsensitive) == 0)
            return kind;
    }
    return std::nullopt;
}

// MAC texts compared without separators and case, for when the user typed another form.
QString macKey(const QString &mac)
{
    QString k = mac;
    k.remove(QLatin1Char(':')).remove(QLatin1Char('-'));
    return k.toUpper();
}

// The entry of kind whose MAC is mac: exact first, then ignoring case and separators.
const TDevInfo *findEntry(const DeviceListModel &list, std::int32_t kind, const QString &mac)
{
    if (const TDevInfo *r = list.find(kind, mac.toStdString()))
        return r;
    const QString key = macKey(mac);
    for (int row = 0; row < list.rowCount(); ++row) {
        const TDevInfo *r = list.recordAt(row);
        if (r->nDevType == kind && macKey(QString::fromStdString(r->szMac)) == key)
            return r;
    }
    return nullptr;
}

// Runs the event loop until done() holds or ms pass. Returns done().
template <typename Done>
bool waitUntil(int ms, Done done)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QTimer deadline;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(10);
    deadline.setSingleShot(true);
    deadline.start(ms);
    loop.exec();
    return done();
}

} // namespace

int runScan(const QStringList &args)
{
    const QString cmd = QStringLiteral("scan");
    QCommandLineParser parser;
    const QCommandLineOption passes(QStringLiteral("passes"),
                                    QStringLiteral("Discovery passes to send (default 2)."),
                                    QStringLiteral("N"));
    const QCommandLineOption interval(QStringLiteral("interval-ms"),
                                      QStringLiteral("Time between passes (default 3000)."),
                                      QStringLiteral("MS"));
    const QCommandLineOption wait(QStringLiteral("wait-ms"),
                                  QStringLiteral("Time to wait after the last pass (default 1000)."),
                                  QStringLiteral("MS"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print JSON."));
    parser.addOptions({passes, interval, wait, json});
    if (const auto stop = parse(parser, cmd, args))
        return *stop;
    const auto nPasses = intOption(parser, passes, cmd, 2, 1, 1000000);
    const auto intervalMs = intOption(parser, interval, cmd, SearchSession::kTickMs, 1, 86400000);
    const auto waitMs = intOption(parser, wait, cmd, 1000, 0, 86400000);
    if (!nPasses || !intervalMs || !waitMs)
        return kUsageError;

    SearchSession session;
    if (!startSession(session))
        return 1;

    int sent = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &session, [&] {
        session.tick();
        if (++sent == *nPasses) {
            ticker.stop();
            QTimer::singleShot(*waitMs, qApp, &QCoreApplication::quit);
        }
    });
    session.searchDevices();
    if (++sent == *nPasses)
        QTimer::singleShot(*waitMs, qApp, &QCoreApplication::quit);
    else
        ticker.start(*intervalMs);
    QCoreApplication::exec();

    const std::string out =
        parser.isSet(json) ? listJson(session.list()) : listText(session.list());
    std::fputs(out.c_str(), stdout);
    session.shutdown();
    return 0;
}

int runInfo(const QStringList &args)
{
    const QString cmd = QStringLiteral("info");
    QCommandLineParser parser;
    const QCommandLineOption family(QStringLiteral("family"),
                                    QStringLiteral("Camera family: V, R3, V3 or R6."),
                                    QStringLiteral("FAMILY"));
    const QCommandLineOption mac(QStringLiteral("mac"), QStringLiteral("The camera's MAC."),
                                 QStringLiteral("MAC"));
    const QCommandLineOption wait(QStringLiteral("wait-ms"),
                                  QStringLiteral("How long to wait for the camera (default 3000)."),
                                  QStringLiteral("MS"));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print JSON."));
    parser.addOptions({family, mac, wait, json});
    if (const auto stop = parse(parser, cmd, args))
        return *stop;
    if (!parser.isSet(family) || !parser.isSet(mac)) {
        printLine(stderr, QStringLiteral("camfinder info: --family and --mac are required"));
        return kUsageError;
    }
    const auto kind = kindOfFamily(parser.value(family));
    if (!kind) {
        printLine(stderr, QStringLiteral("camfinder info: unknown family '%1' (V, R3, V3 or R6)")
                              .arg(parser.value(family)));
        return kUsageError;
    }
    const auto waitMs = intOption(parser, wait, cmd, 3000, 0, 86400000);
    if (!waitMs)
        return kUsageError;
    if (*kind != KindR6) {
        printLine(stderr, QStringLiteral("camfinder info: the %1 family's information query is not "
                                         "available in this version")
                              .arg(parser.value(family)));
        return 1;
    }

    SearchSession session;
    if (!startSession(session) || !session.r6Search()) {
        printLine(stderr, QStringLiteral("camfinder info: the R6 search could not start"));
        return 1;
    }
    session.searchDevices();
    const QString wanted = parser.value(mac);
    const auto entry = [&] { return findEntry(session.list(), *kind, wanted); };
    if (!waitUntil(*waitMs, [&] { return entry() != nullptr; })) {
        printLine(stderr, QStringLiteral("camfinder info: no R6 camera with MAC %1 answered").arg(wanted));
        return 1;
    }

    // The three queries a selection sends; their answers are merged into the entry.
    std::set<R6Answer> answered;
    QObject::connect(session.r6Search(), &TMYSearchR6::queryAnswered, &session,
                     [&](R6Answer a, const TDevInfo &) { answered.insert(a); });
    const TDevInfo target = *entry();
    session.r6Search()->queryDevice(target);
    waitUntil(std::max(*waitMs, 500), [&] { return answered.size() == 3; });
    const TDevInfo *merged = findEntry(session.list(), *kind, wanted);
    if (answered.empty() || !merged) {
        printLine(stderr, QStringLiteral("camfinder info: the camera did not answer the queries"));
        return 1;
    }
    const TDevInfo result = *merged;
    const int row = session.list().rowOf(result.nDevType, result.szMac);
    const std::string out = parser.isSet(json)
                                ? recordJson(result, session.list().captionAt(row)) + "\n"
                                : recordText(result);
    std::fputs(out.c_str(), stdout);
    session.shutdown();
    return 0;
}
