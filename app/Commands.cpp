#include "app/Commands.h"

#include "app/InterruptWatcher.h"
#include "app/RecordOutput.h"
#include "app/TerminalInput.h"
#include "core/AddressText.h"
#include "core/DeviceFamily.h"
#include "core/LocalAdapters.h"
#include "search/Reachability.h"
#include "search/EditedRecord.h"
#include "search/OutcomeText.h"
#include "search/SearchSession.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kUsageError = 2;
// The credentials dialog takes at most this many characters per field; cameras compare them
// as a whole, so a longer value is refused rather than cut.
constexpr int kCredentialLimit = 13;

// Lines often carry camera text: control and bidi characters are shown escaped.
void printLine(std::FILE *to, const QString &line)
{
    std::fprintf(to, "%s\n", terminalSafe(line).toLocal8Bit().constData());
}

// Parses args for a subcommand; prints help or the error. Returns an exit status when the
// command should stop here.
std::optional<int> parse(QCommandLineParser &parser, const QString &command,
                         const QStringList &args, const QString &epilogue = {})
{
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    if (!parser.parse(QStringList{QStringLiteral("camfinder ") + command} + args)) {
        QString error = parser.errorText();
        // A password on the command line would sit in the shell's history and the process list.
        const QStringList unknown = parser.unknownOptionNames();
        if (std::any_of(unknown.begin(), unknown.end(), [](const QString &name) {
                return name.startsWith(QLatin1String("pass"), Qt::CaseInsensitive);
            }))
            error += QStringLiteral(" The password is never taken from the command line: give "
                                    "--password-stdin and write it to standard input.");
        printLine(stderr, QStringLiteral("camfinder %1: %2").arg(command, error));
        return kUsageError;
    }
    if (parser.isSet(help)) {
        // Qt names the binary by its full path; the first line is ours.
        QString text = parser.helpText();
        text = text.mid(text.indexOf(QLatin1Char('\n')) + 1);
        std::printf("Usage: camfinder %s [options]\n%s%s", qPrintable(command), qPrintable(text),
                    qPrintable(epilogue));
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

QString english(const Outcome &outcome)
{
    return outcomeText(outcome, Language::English);
}

bool startSession(SearchSession &session, const QString &command)
{
    if (!SearchSession::hasNetwork()) {
        printLine(stderr, QStringLiteral("camfinder %1: no IPv4 network interface is up; connect "
                                         "this PC to the camera network first")
                              .arg(command));
        return false;
    }
    const bool started = session.start();
    for (const Outcome &failure : session.bindFailures())
        printLine(stderr, QStringLiteral("camfinder: ") + english(failure));
    if (!started)
        printLine(stderr, QStringLiteral("camfinder %1: no camera family could start; another "
                                         "copy of camfinder (or another program) may hold the "
                                         "UDP ports")
                              .arg(command));
    return started;
}

// Any common spelling of six bytes: pairs with ':' or '-' or nothing between, any case.
bool isMacText(const QString &mac)
{
    if (mac.contains(QLatin1Char(' ')))
        return false;
    const std::string key = macDisplayForm(mac.toStdString());
    return key.size() == 12 && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    });
}

// The credential presets of every family, for the help texts.
QString presetsText(bool information)
{
    if (information) {
        const Credentials c = informationPreset();
        return QStringLiteral("user %1, password %2 for every family")
            .arg(QString::fromStdString(c.user), QString::fromStdString(c.password));
    }
    QStringList parts;
    for (const DeviceFamily &f : deviceFamilies()) {
        const QString name = QString::fromLatin1(f.name.data(), static_cast<qsizetype>(f.name.size()));
        if (!f.asksCredentials)
            parts << QStringLiteral("%1 none (its settings carry no credentials)").arg(name);
        else
            parts << QStringLiteral("%1 user %2, password %3")
                         .arg(name, QString::fromStdString(f.applyPreset.user),
                              f.applyPreset.password.empty()
                                  ? QStringLiteral("empty")
                                  : QString::fromStdString(f.applyPreset.password));
    }
    return parts.join(QStringLiteral("; "));
}

// Runs the event loop until the list has an entry of kind with MAC mac or ms pass on the
// clock. Each change of the list costs only a look at the rows it names, so a flood of other
// answers cannot stretch the wait.
const DeviceRecord *waitForEntry(const DeviceListModel &list, std::int32_t kind, const QString &mac,
                                 int ms)
{
    const std::string exact = mac.toStdString();
    // Compared as the list shows MACs, so the user may type any common spelling of it.
    const std::string key = macDisplayForm(exact);
    const auto matches = [&](const DeviceRecord *r) {
        return r && r->nDevType == kind && macDisplayForm(r->szMac) == key;
    };
    const auto findNow = [&]() -> const DeviceRecord * {
        if (const DeviceRecord *r = list.find(kind, exact))
            return r;
        for (int row = 0; row < list.rowCount(); ++row)
            if (const DeviceRecord *r = list.recordAt(row); matches(r))
                return r;
        return nullptr;
    };
    if (const DeviceRecord *r = findNow())
        return r;
    QEventLoop loop;
    bool seen = false;
    const auto checkRows = [&](int first, int last) {
        for (int row = first; row <= last && !seen; ++row)
            seen = matches(list.recordAt(row));
        if (seen)
            loop.quit();
    };
    QObject::connect(&list, &QAbstractItemModel::rowsInserted, &loop,
                     [&](const QModelIndex &, int first, int last) { checkRows(first, last); });
    QObject::connect(&list, &QAbstractItemModel::dataChanged, &loop,
                     [&](const QModelIndex &from, const QModelIndex &to) { checkRows(from.row(), to.row()); });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
    return findNow();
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
    QCommandLineOption mac{QStringLiteral("mac"),
                           QStringLiteral("The camera's MAC, as listed (':', '-' or no separators, "
                                          "any case)."),
                           QStringLiteral("MAC")};
    QCommandLineOption wait{QStringLiteral("wait-ms"),
                            QStringLiteral("How long to wait for the camera to answer discovery "
                                           "(default 3000)."),
                            QStringLiteral("MS")};
    QCommandLineOption user{QStringLiteral("user"),
                            QStringLiteral("Camera user name (default admin)."),
                            QStringLiteral("U")};
    QCommandLineOption passwordStdin{QStringLiteral("password-stdin"),
                                     QStringLiteral("Read the camera password from standard input "
                                                    "(at a terminal: prompted, not echoed).")};
    QCommandLineOption json{QStringLiteral("json"),
                            QStringLiteral("Print JSON (plain names, no secrets; see camfinder(1)).")};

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
        if (!isMacText(parser.value(mac))) {
            printLine(stderr, QStringLiteral("camfinder %1: --mac '%2' is not a MAC address (six "
                                             "hexadecimal pairs, with ':', '-' or nothing between)")
                                  .arg(command, parser.value(mac)));
            return false;
        }
        const auto w = intOption(parser, wait, command, 3000, 0, 86400000);
        if (!w)
            return false;
        waitMs = *w;
        return true;
    }

    // The credentials: the presets, --user, and the password from standard input. A value
    // longer than the dialog takes is a usage error, printed here.
    std::optional<Credentials> credentials(const QCommandLineParser &parser, Credentials c,
                                           const QString &command) const
    {
        if (parser.isSet(user))
            c.user = parser.value(user).toStdString();
        if (parser.isSet(passwordStdin))
            c.password = readSecretLine("Camera password: ");
        for (const auto &[what, value] : {std::pair{"--user", &c.user},
                                          std::pair{"the password", &c.password}}) {
            if (QString::fromStdString(*value).size() > kCredentialLimit) {
                printLine(stderr, QStringLiteral("camfinder %1: %2 is longer than %3 characters")
                                      .arg(command, QLatin1String(what))
                                      .arg(kCredentialLimit));
                return std::nullopt;
            }
        }
        return c;
    }
};

// Starts a session, sends one pass and waits for the camera; prints why when it fails.
std::optional<DeviceRecord> findCamera(SearchSession &session, const Target &target,
                                       const QCommandLineParser &parser, const QString &command)
{
    if (!startSession(session, command))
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

// The context of a camera at address ip, heard on interface arrival: compared with the listed
// cameras but its own entry (kind, mac), so an unchanged address is no duplicate of itself.
CameraContext contextInList(const DeviceListModel &list, std::int32_t kind, const std::string &mac,
                            const std::string &ip, int arrival, std::span<const LocalAdapter> adapters)
{
    const int own = list.rowOf(kind, mac);
    std::vector<std::string_view> ips;
    std::vector<int> arrivals;
    for (int row = 0; row < list.rowCount(); ++row) {
        if (row == own)
            continue;
        ips.push_back(list.recordAt(row)->szIP);
        arrivals.push_back(list.arrivalAt(row).interfaceIndex);
    }
    ips.push_back(ip);
    arrivals.push_back(arrival);
    return cameraContext(arrival, reachabilityOfAll(ips, arrivals, adapters).back(), adapters);
}

// The help's closing line on exit status; every subcommand names its own failures (none: it
// has no status 1).
QString exitStatusText(const QString &failures = {})
{
    return failures.isEmpty() ? QStringLiteral("\nExit status: 0 done, 2 usage error.\n")
                              : QStringLiteral("\nExit status: 0 done, 1 %1, 2 usage error.\n").arg(failures);
}

} // namespace

namespace {

// "pass n of N, k cameras so far" on one terminal line of standard error, rewritten in place
// and wiped before anything else is printed there. Off when standard error is no terminal, so
// logs and scripts see nothing extra.
class ScanProgress {
public:
    explicit ScanProgress(bool on) : m_on(on) {}
    ~ScanProgress() { clear(); }

    void show(int pass, int passes, int cameras)
    {
        if (!m_on)
            return;
        const std::string line = "scan: pass " + std::to_string(pass) + " of " + std::to_string(passes) +
                                 ", " + std::to_string(cameras) + (cameras == 1 ? " camera" : " cameras") +
                                 " so far";
        std::fprintf(stderr, "\r%s%s", line.c_str(),
                     std::string(m_width > line.size() ? m_width - line.size() : 0, ' ').c_str());
        std::fflush(stderr);
        m_width = line.size();
    }

    void clear()
    {
        if (!m_on || m_width == 0)
            return;
        std::fprintf(stderr, "\r%s\r", std::string(m_width, ' ').c_str());
        std::fflush(stderr);
        m_width = 0;
    }

private:
    bool m_on;
    std::size_t m_width = 0;
};

enum class ScanFormat { Text, Json, RawJson, Csv };

std::optional<ScanFormat> scanFormatNamed(const QString &name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("text"))
        return ScanFormat::Text;
    if (lower == QLatin1String("json"))
        return ScanFormat::Json;
    if (lower == QLatin1String("csv"))
        return ScanFormat::Csv;
    return std::nullopt;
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
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Print JSON (plain names; the same as --format json)."));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("Output: text (default), json or csv (the JSON "
                                                   "camera members as columns, with a header line)."),
                                    QStringLiteral("FORMAT"));
    const QCommandLineOption raw(QStringLiteral("raw"),
                                 QStringLiteral("With JSON: each record's own fields instead, for "
                                                "debugging (still no secrets)."));
    parser.addOptions({passes, interval, wait, json, format, raw});
    const QString epilogue =
        QStringLiteral("\nAt a terminal, the progress (pass and cameras so far) shows on standard "
                       "error.") +
        exitStatusText(QStringLiteral("no network interface is up or no camera family could start")) +
        QStringLiteral("Ended by Ctrl-C or SIGTERM it prints what it found and exits 130 or 143.\n");
    if (const auto stop = parse(parser, cmd, args, epilogue))
        return *stop;
    const auto nPasses = intOption(parser, passes, cmd, 2, 1, 1000000);
    const auto intervalMs = intOption(parser, interval, cmd, SearchSession::kTickMs, 1, 86400000);
    const auto waitMs = intOption(parser, wait, cmd, 1000, 0, 86400000);
    if (!nPasses || !intervalMs || !waitMs)
        return kUsageError;
    ScanFormat outputFormat = parser.isSet(json) ? ScanFormat::Json : ScanFormat::Text;
    if (parser.isSet(format)) {
        const std::optional<ScanFormat> named = scanFormatNamed(parser.value(format));
        if (!named) {
            printLine(stderr, QStringLiteral("camfinder scan: --format must be text, json or csv"));
            return kUsageError;
        }
        if (parser.isSet(json) && *named != ScanFormat::Json) {
            printLine(stderr, QStringLiteral("camfinder scan: --json and --format %1 contradict each other")
                                  .arg(parser.value(format)));
            return kUsageError;
        }
        outputFormat = *named;
    }
    if (parser.isSet(raw)) {
        // The raw records are JSON: --raw alone, or with --json.
        if (parser.isSet(format) && outputFormat != ScanFormat::Json) {
            printLine(stderr, QStringLiteral("camfinder scan: --raw goes with JSON only"));
            return kUsageError;
        }
        outputFormat = ScanFormat::RawJson;
    }

    SearchSession session;
    if (!startSession(session, cmd))
        return 1;

    ScanProgress progress(stderrIsTerminal());
    const auto notice = [&](const Outcome &outcome) {
        progress.clear();
        printLine(stderr, QStringLiteral("camfinder scan: ") + english(outcome));
    };
    for (const Outcome &startNotice : session.startNotices())
        notice(startNotice);
    QObject::connect(&session, &SearchSession::noticeRaised, qApp, notice);
    // Interrupted, the scan still prints what it has found so far.
    int status = 0;
    InterruptWatcher interrupts;
    QObject::connect(&interrupts, &InterruptWatcher::interrupted, qApp, [&](int exitStatus) {
        status = exitStatus;
        QCoreApplication::quit();
    });
    int sent = 0;
    const auto showProgress = [&] { progress.show(sent, *nPasses, session.list().rowCount()); };
    // The count of cameras moves between passes; a few refreshes a second are enough to see it.
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, qApp, showProgress);
    if (stderrIsTerminal())
        refresh.start(250);
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &session, [&] {
        session.tick();
        if (++sent == *nPasses) {
            ticker.stop();
            QTimer::singleShot(*waitMs, qApp, &QCoreApplication::quit);
        }
        showProgress();
    });
    session.sendDiscovery();
    if (++sent == *nPasses)
        QTimer::singleShot(*waitMs, qApp, &QCoreApplication::quit);
    else
        ticker.start(*intervalMs);
    showProgress();
    QCoreApplication::exec();
    refresh.stop();
    progress.clear();

    session.reportTraffic(); // the last pass's
    // Each camera compared with the PC's adapters: can its web page be opened from here?
    const std::vector<LocalAdapter> adapters = localAdapters();
    const std::vector<ReachabilityHint> hints =
        outputFormat == ScanFormat::RawJson ? std::vector<ReachabilityHint>()
                                            : reachabilityOfList(session.list(), adapters);
    switch (outputFormat) {
    case ScanFormat::Text:
        std::fputs(listText(session.list(), hints).c_str(), stdout);
        break;
    case ScanFormat::Json:
        writeListJson(stdout, session.list(), hints, adapters);
        break;
    case ScanFormat::RawJson:
        writeListRawJson(stdout, session.list());
        break;
    case ScanFormat::Csv:
        writeListCsv(stdout, session.list(), hints, adapters, stdoutIsTerminal());
        break;
    }
    session.shutdown();
    return status;
}

int runAdapters(const QStringList &args)
{
    const QString cmd = QStringLiteral("adapters");
    QCommandLineParser parser;
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("Print JSON."));
    parser.addOption(json);
    if (const auto stop = parse(parser, cmd, args, exitStatusText()))
        return *stop;
    const std::vector<LocalAdapter> adapters = localAdapters();
    std::fputs((parser.isSet(json) ? adaptersJson(adapters) : adaptersText(adapters)).c_str(), stdout);
    return 0;
}

int runInfo(const QStringList &args)
{
    const QString cmd = QStringLiteral("info");
    QCommandLineParser parser;
    Target target;
    target.wait.setDescription(QStringLiteral("How long to wait for the camera to answer discovery "
                                              "(default 3000); for R6 also for its query answers."));
    target.addTo(parser);
    const QCommandLineOption raw(QStringLiteral("raw"),
                                 QStringLiteral("Print the record's own fields as JSON instead, for "
                                                "debugging (still no secrets)."));
    parser.addOption(raw);
    const QString epilogue =
        QStringLiteral("\nDefault credentials: %1.").arg(presetsText(true)) +
        exitStatusText(QStringLiteral("camera not found, refused or no answer, or the UID not read"));
    if (const auto stop = parse(parser, cmd, args, epilogue))
        return *stop;
    if (!target.read(parser, cmd))
        return kUsageError;
    const std::optional<Credentials> credentials =
        target.credentials(parser, informationPreset(), cmd);
    if (!credentials)
        return kUsageError;

    SearchSession session;
    const std::optional<DeviceRecord> entry = findCamera(session, target, parser, cmd);
    if (!entry)
        return 1;
    // R6 cameras answer three queries; how long to wait for them follows --wait-ms.
    const int r6WaitMs = std::max(target.waitMs, 500);
    const int arrival = session.list().arrivalOf(entry->nDevType, entry->szMac).interfaceIndex;
    const auto [outcome, record] =
        waitForOutcome(session, &SearchSession::informationFinished, [&] {
            session.queryInformation(entry->nDevType, entry->szMac, *credentials, r6WaitMs);
        });
    const CameraContext context = contextInList(session.list(), record.nDevType, record.szMac,
                                                record.szIP, arrival, localAdapters());
    session.shutdown();
    if (!outcome.succeeded()) {
        printLine(stderr, QStringLiteral("camfinder info: ") + english(outcome));
        return 1;
    }
    const std::string out = parser.isSet(raw)
                                ? rawRecordJson(record, std::string(captionOf(record.nDevType))) + "\n"
                            : parser.isSet(target.json) ? infoJson(record, context)
                                                        : cameraText(record, context);
    std::fputs(out.c_str(), stdout);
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
    const QCommandLineOption port = valueOption("port", "New HTTP port (1 to 65535).", "N");
    const QCommandLineOption network =
        valueOption("network", "Address assignment: pppoe, dhcp or fixed.", "TYPE");
    const QCommandLineOption ip = valueOption("ip", "New IP address.", "A");
    const QCommandLineOption mask = valueOption("mask", "New subnet mask.", "A");
    const QCommandLineOption gateway = valueOption("gateway", "New gateway.", "A");
    const QCommandLineOption dns1 = valueOption("dns1", "New primary DNS server.", "A");
    const QCommandLineOption dns2 =
        valueOption("dns2", "New secondary DNS server (may be empty).", "A");
    const QCommandLineOption dns = valueOption("dns", "DNS servers: auto or custom.", "MODE");
    const QCommandLineOption confirmMs =
        valueOption("confirm-ms",
                    "How long to watch the camera's answers for the new values (default 10000; "
                    "60000 for V3, which restarts to apply them).",
                    "MS");
    const QCommandLineOption noConfirm(QStringLiteral("no-confirm"),
                                       QStringLiteral("Done once sent: do not watch for the new values."));
    parser.addOptions({name, port, network, ip, mask, gateway, dns1, dns2, dns, confirmMs, noConfirm});
    const QString epilogue =
        QStringLiteral("\nDefault credentials: %1.\nOptions left out keep the camera's values. "
                       "Addresses are four numbers 0-255; only --dns2 may be empty. Values a "
                       "family's command cannot carry (a name for V3, say) are reported and not "
                       "sent.\nAfter a setting goes out, the camera's discovery answers are watched "
                       "until they show the new values (--confirm-ms); with --no-confirm the "
                       "setting is done once sent.")
            .arg(presetsText(false)) +
        exitStatusText(QStringLiteral("the camera did not take the setting (not applied, partly "
                                      "applied or not seen in time), camera not found, its own "
                                      "values cannot be sent back, refused or no answer, a send "
                                      "failed, or a value not carried"));
    if (const auto stop = parse(parser, cmd, args, epilogue))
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
    if (parser.isSet(port)) {
        const QString text = parser.value(port).trimmed();
        bool ok = false;
        const int value = text.toInt(&ok);
        if (text.isEmpty()) {
            printLine(stderr, QStringLiteral("camfinder set: --port must not be empty (Please input HTTP port.)"));
            return kUsageError;
        }
        // Port 0 would leave the camera without a reachable web page.
        if (!ok || value < 1 || value > 65535) {
            printLine(stderr, QStringLiteral("camfinder set: --port must be a number from 1 to 65535"));
            return kUsageError;
        }
    }
    // Typed addresses are checked before anything is sent or awaited; only the second DNS
    // server may be empty.
    for (const auto &[option, field] :
         {std::pair{&ip, "szIP"}, std::pair{&mask, "szSubMask"}, std::pair{&gateway, "szGateway"},
          std::pair{&dns1, "szDnsServer"}, std::pair{&dns2, "szDnsServer2"}}) {
        if (!parser.isSet(*option))
            continue;
        const std::string value = parser.value(*option).toStdString();
        if (value.empty() ? option != &dns2 : !bytesFromDotted(value)) {
            printLine(stderr, QStringLiteral("camfinder set: --%1: ").arg(option->names().constFirst()) +
                                  english(Outcome::badField(field, value)));
            return kUsageError;
        }
    }
    const std::optional<int> confirmWait =
        intOption(parser, confirmMs, cmd,
                  target.kind == KindV3 ? SearchSession::kConfirmRebootMs : SearchSession::kConfirmMs, 1, 3600000);
    if (!confirmWait)
        return kUsageError;
    const bool confirming = !parser.isSet(noConfirm);
    const std::optional<Credentials> credentials =
        target.credentials(parser, familyOf(target.kind)->applyPreset, cmd);
    if (!credentials)
        return kUsageError;

    SearchSession session;
    session.setConfirmation(confirming ? *confirmWait : 0, *confirmWait);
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
        // Only the camera's own port can be wrong here: a typed one was checked above.
        printLine(stderr, QStringLiteral("camfinder set: the camera's HTTP port \"%1\" cannot be "
                                         "sent back; give one with --port")
                              .arg(QString::fromStdString(page.port)));
        return 1;
    }

    const int arrival = session.list().arrivalOf(entry.nDevType, entry.szMac).interfaceIndex;
    // Connected first: a setting with nothing the camera reports is settled as it is sent.
    std::optional<Outcome> confirmation;
    std::optional<DeviceRecord> seen;
    QEventLoop confirmed;
    QObject::connect(&session, &SearchSession::confirmationFinished, &confirmed,
                     [&](const Outcome &o, const DeviceRecord &, const DeviceRecord &record) {
                         confirmation = o;
                         if (!record.szMac.empty())
                             seen = record;
                         confirmed.quit();
                     });
    const Outcome sent = waitForOutcome(session, &SearchSession::applyFinished, [&] {
                             session.apply(*edited, *credentials);
                         }).first;
    // The watch ends on its own deadline, so this wait is bounded too.
    if (!confirmation && session.isConfirming())
        confirmed.exec();
    // Reachability of the address asked for, and of the camera as it answered, among the
    // cameras listed now.
    const CameraContext askedContext = contextInList(session.list(), edited->nDevType, edited->szMac,
                                                     edited->szIP, arrival, localAdapters());
    const CameraContext seenContext =
        seen ? contextInList(session.list(), seen->nDevType, seen->szMac, seen->szIP, arrival, localAdapters())
             : CameraContext{};
    session.shutdown();
    if (confirmation && confirmation->code != sent.code && sent.succeeded() && !parser.isSet(target.json))
        printLine(stdout, QStringLiteral("%1 %2: %3")
                              .arg(familyText(entry.nDevType), QString::fromStdString(entry.szMac), english(sent)));
    const Outcome outcome = confirmation ? *confirmation : sent;
    const QString message = english(outcome);
    // Something asked for and left out is not done, even when the rest went out; a setting is
    // done when the camera shows it (or when it went out, for --no-confirm).
    const bool done = outcome.succeeded() && sent.notCarried.empty();
    if (parser.isSet(target.json)) {
        SetReport report;
        report.sent = sent.code == OutcomeCode::Sent || sent.code == OutcomeCode::Accepted;
        if (confirmation && confirmation->code != sent.code) {
            report.confirmed = confirmation->code == OutcomeCode::Confirmed;
            report.confirmation = confirmationOf(confirmation->code);
            if (confirmation->code == OutcomeCode::PartlyApplied)
                for (const QString &field : QString::fromStdString(confirmation->value).split(QLatin1Char(',')))
                    report.differing.push_back(field.toStdString());
        }
        if (seen)
            report.seen = SeenCamera{*seen, seenContext};
        std::fputs(setJson(outcomeCodeName(outcome.code), message.toStdString(), sent.notCarried,
                           report, *edited, askedContext)
                       .c_str(),
                   stdout);
    }
    if (!done)
        printLine(stderr, QStringLiteral("camfinder set: ") + message);
    else if (!parser.isSet(target.json))
        printLine(stdout, QStringLiteral("%1 %2: %3")
                              .arg(familyText(entry.nDevType), QString::fromStdString(entry.szMac),
                                   message));
    return done ? 0 : 1;
}
