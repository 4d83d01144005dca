#include "app/Commands.h"

#include "app/RecordOutput.h"
#include "core/DeviceFamily.h"
#include "search/EditedRecord.h"
#include "search/OutcomeText.h"
#include "search/SearchSession.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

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
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    if (!parser.parse(QStringList{QStringLiteral("camfinder ") + command} + args)) {
        printLine(stderr, QStringLiteral("camfinder %1: %2").arg(command, parser.errorText()));
        return kUsageError;
    }
    if (parser.isSet(help)) {
        // Qt names the binary by its full path; the first line is ours.
        QString text = parser.helpText();
        text = text.mid(text.indexOf(QLatin1Char('\n')) + 1);
        std::printf("Usage: camfinder %s [options]\n%s", qPrintable(command), qPrintable(text));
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

// MAC texts compared without separators and case, for when the user typed another form.
QString macKey(const QString &mac)
{
    QString k = mac;
    k.remove(QLatin1Char(':')).remove(QLatin1Char('-'));
    return k.toUpper();
}

// The entry of kind whose MAC is mac: exact first, then ignoring case and separators.
const DeviceRecord *findEntry(const DeviceListModel &list, std::int32_t kind, const QString &mac)
{
    if (const DeviceRecord *r = list.find(kind, mac.toStdString()))
        return r;
    const QString key = macKey(mac);
    for (int row = 0; row < list.rowCount(); ++row) {
        const DeviceRecord *r = list.recordAt(row);
        if (r->nDevType == kind && macKey(QString::fromStdString(r->szMac)) == key)
            return r;
    }
    return nullptr;
}

// Runs the event loop until the list has an entry of kind with MAC mac or ms pass; the loop
// wakes on every change of the list.
const DeviceRecord *waitForEntry(const DeviceListModel &list, std::int32_t kind, const QString &mac,
                                 int ms)
{
    if (const DeviceRecord *r = findEntry(list, kind, mac))
        return r;
    QEventLoop loop;
    const auto check = [&] {
        if (findEntry(list, kind, mac))
            loop.quit();
    };
    QObject::connect(&list, &QAbstractItemModel::rowsInserted, &loop, check);
    QObject::connect(&list, &QAbstractItemModel::dataChanged, &loop, check);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return findEntry(list, kind, mac);
}

// Runs the event loop until signal of session is emitted; the outcome it carries, with the
// record. Operations finish on their own time-outs, so no deadline is needed here.
template <typename Signal>
std::pair<Outcome, DeviceRecord> waitForOutcome(SearchSession &session, Signal signal,
                                                const std::function<void()> &start)
{
    std::optional<std::pair<Outcome, DeviceRecord>> result;
    QEventLoop loop;
    QObject::connect(&session, signal, &loop, [&](const Outcome &o, const DeviceRecord &r) {
        result.emplace(o, r);
        loop.quit();
    });
    start();
    if (!result)
        loop.exec();
    return *result;
}

QString english(const Outcome &outcome)
{
    return outcomeText(outcome, Language::English);
}

QString familyText(std::int32_t kind)
{
    const DeviceFamily *f = familyOf(kind);
    return f ? QString::fromLatin1(f->name.data(), static_cast<qsizetype>(f->name.size())) : QString();
}

// Options shared by the commands that address one camera.
struct Target {
    QCommandLineOption family{QStringLiteral("family"),
                              QStringLiteral("Camera family: V, R3, V3 or R6."),
                              QStringLiteral("FAMILY")};
    QCommandLineOption mac{QStringLiteral("mac"), QStringLiteral("The camera's MAC, as listed."),
                           QStringLiteral("MAC")};
    QCommandLineOption wait{QStringLiteral("wait-ms"),
                            QStringLiteral("How long to wait for the camera (default 3000)."),
                            QStringLiteral("MS")};
    QCommandLineOption user{QStringLiteral("user"),
                            QStringLiteral("Camera user name (default admin)."),
                            QStringLiteral("U")};
    QCommandLineOption passwordStdin{QStringLiteral("password-stdin"),
                                     QStringLiteral("Read the camera password from standard input.")};
    QCommandLineOption json{QStringLiteral("json"), QStringLiteral("Print JSON.")};

    std::int32_t kind = 0;
    int waitMs = 3000;

    void addTo(QCommandLineParser &parser) const
    {
        parser.addOptions({family, mac, wait, user, passwordStdin, json});
    }

    // Checks the parsed options; prints the usage error and returns false when they are bad.
    bool read(const QCommandLineParser &parser, const QString &command)
    {
        if (!parser.isSet(family) || !parser.isSet(mac)) {
            printLine(stderr, QStringLiteral("camfinder %1: --family and --mac are required").arg(command));
            return false;
        }
        const DeviceFamily *f = familyNamed(parser.value(family).toStdString());
        if (!f) {
            printLine(stderr, QStringLiteral("camfinder %1: unknown family '%2' (V, R3, V3 or R6)")
                                  .arg(command, parser.value(family)));
            return false;
        }
        kind = f->kind;
        const auto w = intOption(parser, wait, command, 3000, 0, 86400000);
        if (!w)
            return false;
        waitMs = *w;
        return true;
    }

    // The credentials: the presets, --user, and the password from standard input, each cut to
    // the 13 characters the credentials dialog takes.
    Credentials credentials(const QCommandLineParser &parser, Credentials c) const
    {
        if (parser.isSet(user))
            c.user = parser.value(user).left(13).toStdString();
        if (parser.isSet(passwordStdin)) {
            QTextStream in(stdin);
            QString line = in.readLine();
            c.password = line.left(13).toStdString();
        }
        return c;
    }
};

// Starts a session, sends one pass and waits for the camera; prints why when it fails.
std::optional<DeviceRecord> findCamera(SearchSession &session, const Target &target,
                                       const QCommandLineParser &parser, const QString &command)
{
    if (!startSession(session))
        return std::nullopt;
    session.sendDiscovery();
    const QString wanted = parser.value(target.mac);
    const DeviceRecord *entry = waitForEntry(session.list(), target.kind, wanted, target.waitMs);
    if (!entry) {
        printLine(stderr, QStringLiteral("camfinder %1: no %2 camera with MAC %3 answered")
                              .arg(command, familyText(target.kind), wanted));
        return std::nullopt;
    }
    return *entry;
}

void printRecord(const DeviceRecord &record, bool json)
{
    const std::string out = json ? recordJson(record, std::string(captionOf(record.nDevType))) + "\n"
                                 : recordText(record);
    std::fputs(out.c_str(), stdout);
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
    session.sendDiscovery();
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
    Target target;
    target.addTo(parser);
    if (const auto stop = parse(parser, cmd, args))
        return *stop;
    if (!target.read(parser, cmd))
        return kUsageError;
    const Credentials credentials = target.credentials(parser, informationPreset());

    SearchSession session;
    const std::optional<DeviceRecord> entry = findCamera(session, target, parser, cmd);
    if (!entry)
        return 1;
    // R6 cameras answer three queries; how long to wait for them follows --wait-ms.
    const int r6WaitMs = std::max(target.waitMs, 500);
    const auto [outcome, record] =
        waitForOutcome(session, &SearchSession::informationFinished, [&] {
            session.queryInformation(entry->nDevType, entry->szMac, credentials, r6WaitMs);
        });
    session.shutdown();
    if (!outcome.succeeded()) {
        printLine(stderr, QStringLiteral("camfinder info: ") + english(outcome));
        return 1;
    }
    printRecord(record, parser.isSet(target.json));
    return 0;
}

int runSet(const QStringList &args)
{
    const QString cmd = QStringLiteral("set");
    QCommandLineParser parser;
    Target target;
    target.addTo(parser);
    const auto valueOption = [](const char *name, const char *help, const char *value) {
        return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help),
                                  QString::fromLatin1(value));
    };
    const QCommandLineOption name = valueOption("name", "New camera name.", "TEXT");
    const QCommandLineOption port = valueOption("port", "New HTTP port.", "N");
    const QCommandLineOption network =
        valueOption("network", "Address assignment: pppoe, dhcp or fixed.", "TYPE");
    const QCommandLineOption ip = valueOption("ip", "New IP address.", "A");
    const QCommandLineOption mask = valueOption("mask", "New subnet mask.", "A");
    const QCommandLineOption gateway = valueOption("gateway", "New gateway.", "A");
    const QCommandLineOption dns1 = valueOption("dns1", "New primary DNS server.", "A");
    const QCommandLineOption dns2 = valueOption("dns2", "New secondary DNS server.", "A");
    const QCommandLineOption dns = valueOption("dns", "DNS servers: auto or custom.", "MODE");
    parser.addOptions({name, port, network, ip, mask, gateway, dns1, dns2, dns});
    if (const auto stop = parse(parser, cmd, args))
        return *stop;
    if (!target.read(parser, cmd))
        return kUsageError;

    std::optional<NetworkType> netType; // none: as the entry shows it
    if (parser.isSet(network)) {
        const QString type = parser.value(network).toLower();
        if (type == QLatin1String("pppoe"))
            netType = NetworkType::PPPoE;
        else if (type == QLatin1String("dhcp"))
            netType = NetworkType::Dynamic;
        else if (type == QLatin1String("fixed"))
            netType = NetworkType::Fixed;
        else {
            printLine(stderr, QStringLiteral("camfinder set: --network must be pppoe, dhcp or fixed"));
            return kUsageError;
        }
    }
    std::optional<bool> dnsAuto;
    if (parser.isSet(dns)) {
        const QString mode = parser.value(dns).toLower();
        if (mode != QLatin1String("auto") && mode != QLatin1String("custom")) {
            printLine(stderr, QStringLiteral("camfinder set: --dns must be auto or custom"));
            return kUsageError;
        }
        dnsAuto = mode == QLatin1String("auto");
    }
    if (parser.isSet(port) && parser.value(port).trimmed().isEmpty()) {
        printLine(stderr, QStringLiteral("camfinder set: --port must not be empty (Please input HTTP port.)"));
        return kUsageError;
    }
    const Credentials credentials = target.credentials(parser, familyOf(target.kind)->applyPreset);

    SearchSession session;
    const std::optional<DeviceRecord> found = findCamera(session, target, parser, cmd);
    if (!found)
        return 1;
    const DeviceRecord &entry = *found;

    // Options not given keep the entry's values, as untouched fields on the page would.
    PageValues page = pageValuesOf(entry);
    const auto take = [&](const QCommandLineOption &option, std::string &field) {
        if (parser.isSet(option))
            field = parser.value(option).toStdString();
    };
    take(name, page.name);
    take(port, page.port);
    take(ip, page.ip);
    take(mask, page.mask);
    take(gateway, page.gateway);
    take(dns1, page.dns1);
    take(dns2, page.dns2);
    if (netType)
        page.netType = *netType;
    if (dnsAuto)
        page.dnsAuto = *dnsAuto;

    EditError editError = EditError::None;
    const std::optional<DeviceRecord> edited = readEditedRecord(entry, page, &editError);
    if (!edited) {
        printLine(stderr, editError == EditError::EmptyPort
                              ? QStringLiteral("camfinder set: --port must not be empty")
                              : QStringLiteral("camfinder set: --port must be a number from 0 to 65535"));
        return kUsageError;
    }

    const Outcome outcome = waitForOutcome(session, &SearchSession::applyFinished, [&] {
                                session.apply(*edited, credentials);
                            }).first;
    session.shutdown();
    const QString message = english(outcome);
    if (!outcome.succeeded()) {
        printLine(stderr, QStringLiteral("camfinder set: ") + message);
        return 1;
    }
    if (parser.isSet(target.json))
        printRecord(*edited, true);
    else
        printLine(stdout, QStringLiteral("%1 %2: %3")
                              .arg(familyText(entry.nDevType), QString::fromStdString(entry.szMac),
                                   message));
    return 0;
}
