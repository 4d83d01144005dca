#include "app/Commands.h"

#include "app/CommandLine.h"
#include "app/InterruptWatcher.h"
#include "app/RecordOutput.h"
#include "app/TerminalInput.h"
#include "core/AddressText.h"
#include "core/DeviceFamily.h"
#include "core/LocalAdapters.h"
#include "search/Confirmation.h"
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
#include <variant>
#include <vector>

namespace {

// Lines often carry camera text: control and bidi characters are shown escaped.
void printLine(std::FILE *to, const QString &line)
{
    std::fprintf(to, "%s\n", terminalSafe(line).toLocal8Bit().constData());
}

// Help goes to standard output as it is; a usage error is one line on standard error.
int printStop(const CommandStop &stop)
{
    if (stop.status == 0)
        std::fputs(qPrintable(stop.text), stdout);
    else
        printLine(stderr, stop.text);
    return stop.status;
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

// Runs the event loop until the list has an entry of the target's kind and MAC or its wait-ms
// pass on the clock. Each change of the list costs only a look at the rows it names, so a
// flood of other answers cannot stretch the wait.
const DeviceRecord *waitForEntry(const DeviceListModel &list, const CameraTarget &target)
{
    const std::string exact = target.macText.toStdString();
    // Compared by bytes, so the user may type any common spelling of the listed MAC; the
    // record's is read as the list shows it (a V camera's blanks are zeros).
    const auto matches = [&](const DeviceRecord *r) {
        return r && r->nDevType == target.kind && macBytesFromText(macDisplayForm(r->szMac)) == target.mac;
    };
    const auto findNow = [&]() -> const DeviceRecord * {
        if (const DeviceRecord *r = list.find(target.kind, exact))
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
    timer.start(target.waitMs);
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

// The credentials: the preset, --user, and the password from standard input. A password
// longer than the dialog takes is a usage error, printed here.
std::optional<Credentials> readCredentials(const CameraTarget &target, Credentials c, const QString &command)
{
    if (target.user)
        c.user = *target.user;
    if (!target.passwordStdin)
        return c;
    c.password = readSecretLine("Camera password: ");
    if (const auto stop = credentialTooLong(command, QStringLiteral("the password"), c.password)) {
        printStop(*stop);
        return std::nullopt;
    }
    return c;
}

// Starts a session, sends one pass and waits for the camera; prints why when it fails.
std::optional<DeviceRecord> findCamera(SearchSession &session, const CameraTarget &target, const QString &command)
{
    if (!startSession(session, command))
        return std::nullopt;
    session.sendDiscovery();
    const DeviceRecord *entry = waitForEntry(session.list(), target);
    if (!entry) {
        printLine(stderr, QStringLiteral("camfinder %1: no %2 camera with MAC %3 answered")
                              .arg(command, familyText(target.kind), target.macText));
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
    if (const auto stop = parseOptions(parser, cmd, args, epilogue))
        return printStop(*stop);
    int nPasses = 2;
    int intervalMs = SearchSession::kTickMs;
    int waitMs = 1000;
    // Every bad number is named at once.
    const std::optional<CommandStop> numberErrors[] = {
        readInt(parser, passes, cmd, 1, 1000000, nPasses),
        readInt(parser, interval, cmd, 1, 86400000, intervalMs),
        readInt(parser, wait, cmd, 0, 86400000, waitMs)};
    bool badNumber = false;
    for (const std::optional<CommandStop> &stop : numberErrors) {
        if (stop) {
            printStop(*stop);
            badNumber = true;
        }
    }
    if (badNumber)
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
    const auto showProgress = [&] { progress.show(sent, nPasses, session.list().rowCount()); };
    // The count of cameras moves between passes; a few refreshes a second are enough to see it.
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, qApp, showProgress);
    if (stderrIsTerminal())
        refresh.start(250);
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &session, [&] {
        session.tick();
        if (++sent == nPasses) {
            ticker.stop();
            QTimer::singleShot(waitMs, qApp, &QCoreApplication::quit);
        }
        showProgress();
    });
    session.sendDiscovery();
    if (++sent == nPasses)
        QTimer::singleShot(waitMs, qApp, &QCoreApplication::quit);
    else
        ticker.start(intervalMs);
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
    if (const auto stop = parseOptions(parser, cmd, args, exitStatusText()))
        return printStop(*stop);
    const std::vector<LocalAdapter> adapters = localAdapters();
    std::fputs((parser.isSet(json) ? adaptersJson(adapters) : adaptersText(adapters)).c_str(), stdout);
    return 0;
}

namespace {

// The command's work on a parsed request, or the stop (help or a usage error) printed.
template <typename Request>
int runParsed(const std::variant<Request, CommandStop> &parsed, int (*work)(const Request &))
{
    if (const auto *stop = std::get_if<CommandStop>(&parsed))
        return printStop(*stop);
    return work(std::get<Request>(parsed));
}

int showInformation(const InfoRequest &request)
{
    const QString cmd = QStringLiteral("info");
    const CameraTarget &target = request.target;
    const std::optional<Credentials> credentials = readCredentials(target, informationPreset(), cmd);
    if (!credentials)
        return kUsageError;

    SearchSession session;
    const std::optional<DeviceRecord> entry = findCamera(session, target, cmd);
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
    const std::string out = request.raw ? rawRecordJson(record, std::string(captionOf(record.nDevType))) + "\n"
                            : target.json ? infoJson(record, context)
                                          : cameraText(record, context);
    std::fputs(out.c_str(), stdout);
    return 0;
}

// The edited record: the entry's page with the request's values over it, as untouched fields
// on the page keep theirs. Prints why when the camera's own values cannot be sent back.
std::optional<DeviceRecord> editedRecordFor(const DeviceRecord &entry, const SetRequest &request)
{
    const PageValues page = pageWithChanges(request, pageValuesOf(entry));
    std::optional<DeviceRecord> edited = readEditedRecord(entry, page);
    if (!edited)
        // Only the camera's own port can be wrong here: a typed one was checked by parseSet.
        printLine(stderr, QStringLiteral("camfinder set: the camera's HTTP port \"%1\" cannot be "
                                         "sent back; give one with --port")
                              .arg(QString::fromStdString(page.port)));
    return edited;
}

// What became of a setting: how it went out, how the watch for its values ended (none when it
// was not watched), the camera as it last answered, and whether this PC can reach it at the
// address asked for and at the one it answered from.
struct SetResult {
    Outcome sent;
    std::optional<Outcome> confirmation;
    std::optional<DeviceRecord> seen;
    CameraContext askedContext;
    CameraContext seenContext;
};

SetResult applyAndWatch(SearchSession &session, const DeviceRecord &entry, const DeviceRecord &edited,
                        const Credentials &credentials)
{
    SetResult result;
    const int arrival = session.list().arrivalOf(entry.nDevType, entry.szMac).interfaceIndex;
    // Connected first: a setting with nothing the camera reports is settled as it is sent.
    QEventLoop confirmed;
    QObject::connect(&session, &SearchSession::confirmationFinished, &confirmed,
                     [&](const Outcome &o, const DeviceRecord &, const DeviceRecord &record) {
                         result.confirmation = o;
                         if (!record.szMac.empty())
                             result.seen = record;
                         confirmed.quit();
                     });
    result.sent = waitForOutcome(session, &SearchSession::applyFinished, [&] {
                      session.apply(edited, credentials);
                  }).first;
    // The watch ends on its own deadline, so this wait is bounded too.
    if (!result.confirmation && session.isConfirming())
        confirmed.exec();
    // Reachability of the address asked for, and of the camera as it answered, among the
    // cameras listed now.
    const std::vector<LocalAdapter> adapters = localAdapters();
    result.askedContext = contextInList(session.list(), edited.nDevType, edited.szMac, edited.szIP,
                                        arrival, adapters);
    if (const std::optional<DeviceRecord> &seen = result.seen)
        result.seenContext = contextInList(session.list(), seen->nDevType, seen->szMac, seen->szIP,
                                           arrival, adapters);
    return result;
}

// Prints how the setting of entry ended, as text or JSON; the exit status.
int reportSet(const DeviceRecord &entry, const DeviceRecord &edited, const SetResult &result, bool json)
{
    const Outcome &sent = result.sent;
    const std::optional<Outcome> &confirmation = result.confirmation;
    const QString camera =
        QStringLiteral("%1 %2: ").arg(familyText(entry.nDevType), QString::fromStdString(entry.szMac));
    if (confirmation && confirmation->code != sent.code && sent.succeeded() && !json)
        printLine(stdout, camera + english(sent));
    const Outcome outcome = confirmation ? *confirmation : sent;
    const QString message = english(outcome);
    // Something asked for and left out is not done, even when the rest went out; a setting is
    // done when the camera shows it (or when it went out, for --no-confirm).
    const bool done = outcome.succeeded() && sent.notCarried.empty();
    if (json) {
        SetReport report;
        report.sent = sent.code == OutcomeCode::Sent || sent.code == OutcomeCode::Accepted;
        if (confirmation && confirmation->code != sent.code) {
            report.confirmed = confirmation->code == OutcomeCode::Confirmed;
            report.confirmation = confirmationOf(confirmation->code);
            report.differing = differingFields(*confirmation);
        }
        if (result.seen)
            report.seen = SeenCamera{*result.seen, result.seenContext};
        std::fputs(setJson(outcomeCodeName(outcome.code), message.toStdString(), sent.notCarried,
                           report, edited, result.askedContext)
                       .c_str(),
                   stdout);
    }
    if (!done)
        printLine(stderr, QStringLiteral("camfinder set: ") + message);
    else if (!json)
        printLine(stdout, camera + message);
    return done ? 0 : 1;
}

// Read the password, find the camera, edit its record, apply and watch, print.
int setCamera(const SetRequest &request)
{
    const QString cmd = QStringLiteral("set");
    const std::optional<Credentials> credentials =
        readCredentials(request.target, familyOf(request.target.kind)->applyPreset, cmd);
    if (!credentials)
        return kUsageError;

    SearchSession session;
    session.setConfirmation(request.confirm ? request.confirmMs : 0, request.confirmMs);
    const std::optional<DeviceRecord> entry = findCamera(session, request.target, cmd);
    if (!entry)
        return 1;
    const std::optional<DeviceRecord> edited = editedRecordFor(*entry, request);
    if (!edited)
        return 1;
    const SetResult result = applyAndWatch(session, *entry, *edited, *credentials);
    session.shutdown();
    return reportSet(*entry, *edited, result, request.target.json);
}

} // namespace

int runInfo(const QStringList &args)
{
    return runParsed(parseInfo(args), showInformation);
}

int runSet(const QStringList &args)
{
    return runParsed(parseSet(args), setCamera);
}
