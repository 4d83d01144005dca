/*
 * Turns the argument lists of `info` and `set` into checked requests, or into a CommandStop that
 * carries help text (status 0) or a one-line usage error. Both parsers run the same steps in
 * order: parseOptions, then TargetOptions::read for family, MAC and wait, then the command's own
 * checks, and TargetOptions::readCredentials last. The first failing step ends the parse, so only
 * one usage error is reported at a time. SetOptions' readers each fill one part of a SetRequest,
 * and pageWithChanges later lays those values over the camera's own page values.
 */
#include "app/CommandLine.h"

#include "core/AddressText.h"
#include "core/DeviceFamily.h"
#include "core/Outcome.h"
#include "search/Language.h"
#include "search/OutcomeText.h"
#include "search/SearchSession.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

// The command is named in every message, so `usageError("set", "--dns must be auto or custom")`
// yields "camfinder set: --dns must be auto or custom" with status kUsageError.
CommandStop usageError(const QString &command, const QString &message)
{
    return {kUsageError, QStringLiteral("camfinder %1: %2").arg(command, message)};
}

// The credential presets of every family, for the help texts.
QString presetsText(bool information)
{
    // With information set, one shared preset covers every family; otherwise each family's apply
    // preset is listed in deviceFamilies() order.
    if (information) {
        const Credentials c = informationPreset();
        return QStringLiteral("user %1, password %2 for every family")
            .arg(QString::fromStdString(c.user), QString::fromStdString(c.password));
    }
    QStringList parts;
    for (const DeviceFamily &f : deviceFamilies()) {
        // Built from the name's data pointer and size, so exactly size() characters are copied.
        const QString name = QString::fromLatin1(f.name.data(), static_cast<qsizetype>(f.name.size()));
        // A family that asks no credentials is listed as none, and an empty preset password is
        // written as the word "empty" so the help never shows a blank.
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

// An option that takes a value; name, help and value name are read as Latin-1.
QCommandLineOption valueOption(const char *name, const char *help, const char *value)
{
    return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help),
                              QString::fromLatin1(value));
}

// Options shared by the commands that address one camera.
struct TargetOptions {
    // The defaults of a CameraTarget stay in place for any option that is not given, because the
    // readers below only write what was set.
    QCommandLineOption family = valueOption("family", "Camera family: V, R3, V3 or R6.", "FAMILY");
    QCommandLineOption mac = valueOption("mac",
                                         "The camera's MAC, as listed (':', '-' or no separators, "
                                         "any case).",
                                         "MAC");
    QCommandLineOption wait = valueOption("wait-ms",
                                          "How long to wait for the camera to answer discovery "
                                          "(default 3000).",
                                          "MS");
    QCommandLineOption user = valueOption("user", "Camera user name (default admin).", "U");
    // A flag with no value; the password never arrives through argv.
    QCommandLineOption passwordStdin{QStringLiteral("password-stdin"),
                                     QStringLiteral("Read the camera password from standard input "
                                                    "(at a terminal: prompted, not echoed).")};
    QCommandLineOption json{QStringLiteral("json"),
                            QStringLiteral("Print JSON (plain names, no secrets; see camfinder(1)).")};

    // Must run before parseOptions, so that these names are known when the arguments are parsed.
    void addTo(QCommandLineParser &parser) const
    {
        parser.addOptions({family, mac, wait, user, passwordStdin, json});
    }

    // The parsed options into target, or the first usage error.
    std::optional<CommandStop> read(const QCommandLineParser &parser, const QString &command,
                                    CameraTarget &target) const
    {
        // Both are required and are checked before either value, so a missing --mac is reported
        // even when --family is misspelled.
        if (!parser.isSet(family) || !parser.isSet(mac))
            return usageError(command, QStringLiteral("--family and --mac are required"));
        // An unknown family name is echoed back as typed in the error.
        const DeviceFamily *f = familyNamed(parser.value(family).toStdString());
        if (!f)
            return usageError(command, QStringLiteral("unknown family '%1' (V, R3, V3 or R6)")
                                           .arg(parser.value(family)));
        target.kind = f->kind;
        target.macText = parser.value(mac);
        // Blanks and anything that does not come down to six hexadecimal pairs give no bytes, so
        // the error names the MAC as typed.
        const auto bytes = macFromTypedText(target.macText);
        if (!bytes)
            return usageError(command, QStringLiteral("--mac '%1' is not a MAC address (six "
                                                      "hexadecimal pairs, with ':', '-' or nothing "
                                                      "between)")
                                           .arg(target.macText));
        target.mac = *bytes;
        // 0 is accepted, and an absent --wait-ms leaves the 3000 default from CameraTarget.
        if (auto stop = readInt(parser, wait, command, 0, 86400000, target.waitMs))
            return stop;
        return std::nullopt;
    }

    // The credential options; the password itself is read by the command.
    std::optional<CommandStop> readCredentials(const QCommandLineParser &parser,
                                               const QString &command, CameraTarget &target) const
    {
        // Without --user the optional stays empty, and the command later falls back to the
        // preset's user.
        if (parser.isSet(user)) {
            target.user = parser.value(user).toStdString();
            if (auto stop = credentialTooLong(command, QStringLiteral("--user"), *target.user))
                return stop;
        }
        // Only records that --password-stdin was given; reading the password is left to the
        // command.
        target.passwordStdin = parser.isSet(passwordStdin);
        target.json = parser.isSet(json);
        return std::nullopt;
    }
};

// The options only `set` has.
struct SetOptions {
    QCommandLineOption name = valueOption("name", "New camera name.", "TEXT");
    QCommandLineOption port = valueOption("port", "New HTTP port (1 to 65535).", "N");
    QCommandLineOption network = valueOption("network", "Address assignment: pppoe, dhcp or fixed.", "TYPE");
    QCommandLineOption ip = valueOption("ip", "New IP address.", "A");
    QCommandLineOption mask = valueOption("mask", "New subnet mask.", "A");
    QCommandLineOption gateway = valueOption("gateway", "New gateway.", "A");
    QCommandLineOption dns1 = valueOption("dns1", "New primary DNS server.", "A");
    QCommandLineOption dns2 = valueOption("dns2", "New secondary DNS server (may be empty).", "A");
    QCommandLineOption dns = valueOption("dns", "DNS servers: auto or custom.", "MODE");
    QCommandLineOption confirmMs =
        valueOption("confirm-ms",
                    "How long to watch the camera's answers for the new values (default 10000; "
                    "60000 for V3, which restarts to apply them).",
                    "MS");
    QCommandLineOption noConfirm{QStringLiteral("no-confirm"),
                                 QStringLiteral("Done once sent: do not watch for the new values.")};

    void addTo(QCommandLineParser &parser) const
    {
        parser.addOptions({name, port, network, ip, mask, gateway, dns1, dns2, dns, confirmMs, noConfirm});
    }

    // Tells "not given" (nullopt) apart from "given empty" (an empty string), which readAddresses
    // needs for --dns2.
    std::optional<std::string> valueOf(const QCommandLineParser &parser, const QCommandLineOption &option) const
    {
        if (!parser.isSet(option))
            return std::nullopt;
        return parser.value(option).toStdString();
    }

    std::optional<CommandStop> readNetworkType(const QCommandLineParser &parser, SetRequest &request) const
    {
        if (!parser.isSet(network))
            return std::nullopt;
        // Lower-cased first, so "DHCP" and "Fixed" match.
        const QString type = parser.value(network).toLower();
        for (const auto &[word, value] : {std::pair{"pppoe", NetworkType::PPPoE},
                                          std::pair{"dhcp", NetworkType::Dynamic},
                                          std::pair{"fixed", NetworkType::Fixed}}) {
            if (type == QLatin1String(word)) {
                request.netType = value;
                return std::nullopt;
            }
        }
        // Reached only when --network was given and none of the three words matched.
        return usageError(QStringLiteral("set"), QStringLiteral("--network must be pppoe, dhcp or fixed"));
    }

    std::optional<CommandStop> readDnsMode(const QCommandLineParser &parser, SetRequest &request) const
    {
        if (!parser.isSet(dns))
            return std::nullopt;
        const QString mode = parser.value(dns).toLower();
        if (mode != QLatin1String("auto") && mode != QLatin1String("custom"))
            return usageError(QStringLiteral("set"), QStringLiteral("--dns must be auto or custom"));
        // dnsAuto stays nullopt when --dns is absent, so the camera keeps its own mode.
        request.dnsAuto = mode == QLatin1String("auto");
        return std::nullopt;
    }

    std::optional<CommandStop> readPort(const QCommandLineParser &parser, SetRequest &request) const
    {
        // The typed text is stored before it is checked, untrimmed: " 80 " is kept as " 80 " while
        // the check below reads "80".
        request.port = valueOf(parser, port);
        if (!request.port)
            return std::nullopt;
        const QString text = parser.value(port).trimmed();
        // A blank or all-whitespace --port is refused apart from a non-number, with its own
        // message.
        if (text.isEmpty())
            return usageError(QStringLiteral("set"),
                              QStringLiteral("--port must not be empty (Please input HTTP port.)"));
        // Port 0 would leave the camera without a reachable web page.
        bool ok = false;
        // toInt fails on text such as "80a" or "0x50", leaving ok false.
        const int value = text.toInt(&ok);
        if (!ok || value < 1 || value > 65535)
            return usageError(QStringLiteral("set"), QStringLiteral("--port must be a number from 1 to 65535"));
        return std::nullopt;
    }

    // Typed addresses are checked before anything is sent or awaited; only the second DNS
    // server may be empty.
    std::optional<CommandStop> readAddresses(const QCommandLineParser &parser, SetRequest &request) const
    {
        // Each tuple holds the option, the field name used in the error text, and the request
        // member to fill.
        for (const auto &[option, field, value] :
             {std::tuple{&ip, "szIP", &request.ip}, std::tuple{&mask, "szSubMask", &request.mask},
              std::tuple{&gateway, "szGateway", &request.gateway},
              std::tuple{&dns1, "szDnsServer", &request.dns1},
              std::tuple{&dns2, "szDnsServer2", &request.dns2}}) {
            *value = valueOf(parser, *option);
            if (!*value)
                continue;
            // An empty value is an error for every address except --dns2; a non-empty one must
            // parse with bytesFromDotted, so --dns2 "" passes while --ip "" fails.
            if ((*value)->empty() ? option != &dns2 : !bytesFromDotted(**value))
                return usageError(QStringLiteral("set"),
                                  QStringLiteral("--%1: ").arg(option->names().constFirst()) +
                                      outcomeText(Outcome::badField(field, **value), Language::English));
        }
        return std::nullopt;
    }
};

} // namespace

std::optional<std::array<std::uint8_t, 6>> macFromTypedText(const QString &text)
{
    // The display form reads a blank as '0', as V cameras pad their MACs; a user's blank is
    // no digit.
    if (text.contains(QLatin1Char(' ')))
        return std::nullopt;
    // Compared as the list shows MACs: separators dropped wherever they stand, any case.
    return macBytesFromText(macDisplayForm(text.toStdString()));
}

// The length is counted after converting from UTF-8, so 13 accented letters (26 bytes) still pass
// and a 14th character fails.
std::optional<CommandStop> credentialTooLong(const QString &command, const QString &what,
                                             const std::string &value)
{
    if (QString::fromStdString(value).size() <= kCredentialLimit)
        return std::nullopt;
    return usageError(command, QStringLiteral("%1 is longer than %2 characters").arg(what).arg(kCredentialLimit));
}

std::optional<CommandStop> parseOptions(QCommandLineParser &parser, const QString &command,
                                        const QStringList &args, const QString &epilogue)
{
    // Added here, so every command gets -h and --help without declaring them.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    // parse() takes the first element as the program name, so "camfinder <command>" is put in
    // front of the arguments that follow the command.
    if (!parser.parse(QStringList{QStringLiteral("camfinder ") + command} + args)) {
        QString error = parser.errorText();
        // A password on the command line would sit in the shell's history and the process list.
        const QStringList unknown = parser.unknownOptionNames();
        // Any unknown option starting with "pass" in any case, such as --password or --PASSWD,
        // gets the hint about --password-stdin appended.
        if (std::any_of(unknown.begin(), unknown.end(), [](const QString &name) {
                return name.startsWith(QLatin1String("pass"), Qt::CaseInsensitive);
            }))
            error += QStringLiteral(" The password is never taken from the command line: give "
                                    "--password-stdin and write it to standard input.");
        return usageError(command, error);
    }
    // Help is checked before positional arguments, so `-h extra` still prints help with status 0.
    if (parser.isSet(help)) {
        // Qt's first line names the binary by its full path; ours names the command.
        QString text = parser.helpText();
        // Drops Qt's first line; with no newline, indexOf gives -1, the cut starts at 0, and the
        // whole text is kept.
        text = text.mid(text.indexOf(QLatin1Char('\n')) + 1);
        return CommandStop{0, QStringLiteral("Usage: camfinder %1 [options]\n").arg(command) + text + epilogue};
    }
    // Only the first stray argument is named.
    if (!parser.positionalArguments().isEmpty())
        return usageError(command, QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    return std::nullopt;
}

std::optional<CommandStop> readInt(const QCommandLineParser &parser, const QCommandLineOption &option,
                                   const QString &command, int min, int max, int &value)
{
    if (!parser.isSet(option))
        return std::nullopt;
    bool ok = false;
    // toInt rejects empty text, non-digits and values outside int, and each of these leaves ok
    // false.
    const int read = parser.value(option).toInt(&ok);
    // Both bounds are inclusive: with min 1 and max 3600000, "0" fails and "3600000" passes.
    if (!ok || read < min || read > max)
        return usageError(command, QStringLiteral("--%1 must be a whole number from %2 to %3")
                                       .arg(option.names().constLast())
                                       .arg(min)
                                       .arg(max));
    // value is written only on success, so an absent or bad option leaves the caller's default in
    // place.
    value = read;
    return std::nullopt;
}

QString exitStatusText(const QString &failures)
{
    // With no failures given, the line skips status 1 entirely.
    return failures.isEmpty() ? QStringLiteral("\nExit status: 0 done, 2 usage error.\n")
                              : QStringLiteral("\nExit status: 0 done, 1 %1, 2 usage error.\n").arg(failures);
}

std::variant<InfoRequest, CommandStop> parseInfo(const QStringList &args)
{
    const QString cmd = QStringLiteral("info");
    QCommandLineParser parser;
    TargetOptions target;
    // Not const, unlike in parseSet, because info's --wait-ms also bounds the R6 query answers and
    // its help says so.
    target.wait.setDescription(QStringLiteral("How long to wait for the camera to answer discovery "
                                              "(default 3000); for R6 also for its query answers."));
    target.addTo(parser);
    const QCommandLineOption raw(QStringLiteral("raw"),
                                 QStringLiteral("Print the record's own fields as JSON instead, for "
                                                "debugging (still no secrets)."));
    parser.addOption(raw);
    // Built before parsing because --help prints it with the option list.
    const QString epilogue =
        QStringLiteral("\nDefault credentials: %1.").arg(presetsText(true)) +
        exitStatusText(QStringLiteral("camera not found, refused or no answer, or the UID not read"));
    InfoRequest request;
    if (auto stop = parseOptions(parser, cmd, args, epilogue))
        return *stop;
    // The target is read before the credentials, so a missing --family is reported ahead of a
    // --user that is too long.
    if (auto stop = target.read(parser, cmd, request.target))
        return *stop;
    if (auto stop = target.readCredentials(parser, cmd, request.target))
        return *stop;
    // --raw is only stored; the output it selects is chosen by the command.
    request.raw = parser.isSet(raw);
    return request;
}

std::variant<SetRequest, CommandStop> parseSet(const QStringList &args)
{
    const QString cmd = QStringLiteral("set");
    QCommandLineParser parser;
    const TargetOptions target;
    target.addTo(parser);
    const SetOptions set;
    set.addTo(parser);
    // set's help lists the apply preset of each family, not the single information preset that
    // info shows.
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
    SetRequest request;
    if (auto stop = parseOptions(parser, cmd, args, epilogue))
        return *stop;
    if (auto stop = target.read(parser, cmd, request.target))
        return *stop;
    request.name = set.valueOf(parser, set.name);
    // The family's default is chosen before readInt below, so --confirm-ms overrides it; this
    // needs request.target.kind, which target.read has just set.
    request.confirmMs = request.target.kind == KindV3 ? SearchSession::kConfirmRebootMs : SearchSession::kConfirmMs;
    // confirmMs is still parsed with --no-confirm; only the confirm flag changes.
    request.confirm = !parser.isSet(set.noConfirm);
    // Member-function pointers are called in this order on the same request, and the first error
    // returned ends the parse.
    for (const auto step : {&SetOptions::readNetworkType, &SetOptions::readDnsMode, &SetOptions::readPort,
                            &SetOptions::readAddresses}) {
        if (auto stop = (set.*step)(parser, request))
            return *stop;
    }
    // Unlike --wait-ms, 0 is refused here; turning the watch off is --no-confirm's job.
    if (auto stop = readInt(parser, set.confirmMs, cmd, 1, 3600000, request.confirmMs))
        return *stop;
    // Credentials come last, so every other usage error is reported before the length of --user.
    if (auto stop = target.readCredentials(parser, cmd, request.target))
        return *stop;
    return request;
}

// page is taken by value and returned with the request's values over it, so the caller's copy
// stays untouched.
PageValues pageWithChanges(const SetRequest &request, PageValues page)
{
    for (const auto &[value, field] :
         {std::pair{&request.name, &page.name}, std::pair{&request.port, &page.port},
          std::pair{&request.ip, &page.ip}, std::pair{&request.mask, &page.mask},
          std::pair{&request.gateway, &page.gateway}, std::pair{&request.dns1, &page.dns1},
          std::pair{&request.dns2, &page.dns2}}) {
        // Only the values that were given overwrite the page; a value given empty still counts, so
        // --dns2 "" clears the second DNS server.
        if (*value)
            *field = **value;
    }
    // The network type and the DNS mode are written only when given, as for the text fields.
    if (request.netType)
        page.netType = *request.netType;
    if (request.dnsAuto)
        page.dnsAuto = *request.dnsAuto;
    return page;
}
