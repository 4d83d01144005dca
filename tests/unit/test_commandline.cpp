/*
 * Tests the command-line parsing of the camfinder set and info commands, the MAC reader and the
 * merge of requested changes into a camera's page values. parseSet and parseInfo each return
 * either a request or a CommandStop. Good cases build the expected request from plainSet() and
 * apply a per-case edit, then compare the whole struct. Bad cases go through expectUsageErrors,
 * which wants status 2 and the exact one-line message. Help cases want status 0 and look for
 * substrings, and the PrintTo overloads let gtest print readable requests when a comparison fails.
 */
#include "app/CommandLine.h"
#include "core/DeviceFamily.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

// Failed comparisons name the fields that matter instead of dumping bytes.
void PrintTo(const CameraTarget &t, std::ostream *os)
{
    *os << "{kind " << t.kind << ", mac '" << t.macText.toStdString() << "', wait " << t.waitMs
        << ", user " << (t.user ? *t.user : "(preset)") << ", stdin " << t.passwordStdin << ", json "
        << t.json << "}";
}

// Prints the target first, then each setting. An absent optional string prints as -, while a
// present one is quoted, so an empty value shows as ''. An absent netType prints -9, and dnsAuto
// prints -1 when absent, else 0 or 1.
void PrintTo(const SetRequest &r, std::ostream *os)
{
    PrintTo(r.target, os);
    // The quoting matters to cases such as --name "" and --dns2 "", where an empty string must
    // differ visibly from a value left out.
    const auto text = [](const std::optional<std::string> &v) { return v ? "'" + *v + "'" : "-"; };
    *os << " name " << text(r.name) << " port " << text(r.port) << " ip " << text(r.ip) << " mask "
        << text(r.mask) << " gateway " << text(r.gateway) << " dns1 " << text(r.dns1) << " dns2 "
        << text(r.dns2) << " net " << (r.netType ? static_cast<int>(*r.netType) : -9) << " dnsAuto "
        << (r.dnsAuto ? int(*r.dnsAuto) : -1) << " confirm " << r.confirm << " " << r.confirmMs;
}

namespace {

// The MAC as typed on the command line; kMacBytes is the six bytes every accepted spelling of it
// must parse to.
const char *const kMac = "00:a1:b2:c3:d4:e5";
constexpr std::array<std::uint8_t, 6> kMacBytes{0x00, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5};

// QString::fromStdString reads the bytes as UTF-8, so the 13 "é" of the user cases arrive as 13
// characters, not 26 bytes.
QStringList argsOf(const std::vector<std::string> &words)
{
    QStringList args;
    for (const std::string &word : words)
        args << QString::fromStdString(word);
    return args;
}

// The camera options every good case starts with, then the case's own.
std::vector<std::string> forV(std::vector<std::string> more)
{
    // more is taken by value, so the prepend edits a copy. The family and MAC always come before
    // the case's own words; the one ordering case that needs --wait-ms first builds its list by
    // hand.
    more.insert(more.begin(), {"--family", "V", "--mac", kMac});
    return more;
}

// What `set --family V --mac kMac` asks for: nothing changed, the waits' defaults.
SetRequest plainSet()
{
    // These are the values a parse yields when only --family V and --mac are given: waitMs 3000
    // and confirmMs 10000. Every optional setting stays unset, and the user stays unset too, which
    // PrintTo shows as "(preset)".
    SetRequest r;
    r.target.kind = KindV;
    r.target.macText = QString::fromLatin1(kMac);
    r.target.mac = kMacBytes;
    r.target.waitMs = 3000;
    r.confirmMs = 10000;
    return r;
}

// One accepted command line. expect edits a copy of plainSet() into the request the parse must
// produce, so each case states only what differs.
struct GoodSet {
    const char *name;
    std::vector<std::string> args;
    std::function<void(SetRequest &)> expect; // the changes from plainSet()
};

TEST(ParseSet, GoodOptionsBecomeTheRequest)
{
    // Worked examples from the table: V3 alone raises confirmMs from 10000 to 60000, but an
    // explicit --confirm-ms 5000 wins over that. "r3" maps to KindR3 regardless of case, and "q6"
    // maps to KindR6. The range edges are covered as accepted values: wait-ms 0 and 86400000,
    // confirm-ms 1 and 3600000, port 1 and 65535.
    const GoodSet cases[] = {
        {"defaults", forV({}), [](SetRequest &) {}},
        {"V3 waits longer for its restart", {"--family", "V3", "--mac", kMac},
         [](SetRequest &r) { r.target.kind = KindV3; r.confirmMs = 60000; }},
        {"family in any case", {"--family", "r3", "--mac", kMac}, [](SetRequest &r) { r.target.kind = KindR3; }},
        {"family by its list caption", {"--family", "q6", "--mac", kMac},
         [](SetRequest &r) { r.target.kind = KindR6; }},
        {"wait-ms lowest", forV({"--wait-ms", "0"}), [](SetRequest &r) { r.target.waitMs = 0; }},
        {"wait-ms highest", forV({"--wait-ms", "86400000"}), [](SetRequest &r) { r.target.waitMs = 86400000; }},
        {"confirm-ms lowest", forV({"--confirm-ms", "1"}), [](SetRequest &r) { r.confirmMs = 1; }},
        {"confirm-ms highest", forV({"--confirm-ms", "3600000"}), [](SetRequest &r) { r.confirmMs = 3600000; }},
        {"confirm-ms over V3's default", {"--family", "V3", "--mac", kMac, "--confirm-ms", "5000"},
         [](SetRequest &r) { r.target.kind = KindV3; r.confirmMs = 5000; }},
        {"no-confirm keeps the watch's length for the session", forV({"--no-confirm"}),
         [](SetRequest &r) { r.confirm = false; }},
        {"name, even empty", forV({"--name", ""}), [](SetRequest &r) { r.name = ""; }},
        {"port lowest", forV({"--port", "1"}), [](SetRequest &r) { r.port = "1"; }},
        {"port highest", forV({"--port", "65535"}), [](SetRequest &r) { r.port = "65535"; }},
        // Blanks around a port are the page's to trim; the value goes on as typed.
        {"port with blanks", forV({"--port", " 80 "}), [](SetRequest &r) { r.port = " 80 "; }},
        {"network pppoe", forV({"--network", "pppoe"}), [](SetRequest &r) { r.netType = NetworkType::PPPoE; }},
        {"network DHCP", forV({"--network", "DHCP"}), [](SetRequest &r) { r.netType = NetworkType::Dynamic; }},
        {"network Fixed", forV({"--network", "Fixed"}), [](SetRequest &r) { r.netType = NetworkType::Fixed; }},
        {"dns AUTO", forV({"--dns", "AUTO"}), [](SetRequest &r) { r.dnsAuto = true; }},
        {"dns custom", forV({"--dns", "custom"}), [](SetRequest &r) { r.dnsAuto = false; }},
        {"every address", forV({"--ip", "192.168.1.20", "--mask", "255.255.255.0", "--gateway", "192.168.1.1",
                                "--dns1", "8.8.8.8", "--dns2", "0.0.0.0"}),
         [](SetRequest &r) {
             r.ip = "192.168.1.20";
             r.mask = "255.255.255.0";
             r.gateway = "192.168.1.1";
             r.dns1 = "8.8.8.8";
             r.dns2 = "0.0.0.0";
         }},
        {"only the second DNS server may be empty", forV({"--dns2", ""}), [](SetRequest &r) { r.dns2 = ""; }},
        {"user at the limit", forV({"--user", "abcdefghijklm"}), [](SetRequest &r) { r.target.user = "abcdefghijklm"; }},
        // The limit counts characters, not UTF-8 bytes.
        {"user of 13 non-ASCII characters", forV({"--user", "ééééééééééééé"}),
         [](SetRequest &r) { r.target.user = "ééééééééééééé"; }},
        {"password from standard input", forV({"--password-stdin"}), [](SetRequest &r) { r.target.passwordStdin = true; }},
        {"json", forV({"--json"}), [](SetRequest &r) { r.target.json = true; }},
        {"option=value", forV({"--port=8080", "--wait-ms=10"}),
         [](SetRequest &r) {
             // Both options use the option=value form, and the number after = is read just as a
             // separate word would be.
             r.port = "8080";
             r.target.waitMs = 10;
         }},
    };
    for (const GoodSet &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs on its own argument list, so nothing carries over between cases.
        const auto parsed = parseSet(argsOf(c.args));
        const SetRequest *request = std::get_if<SetRequest>(&parsed);
        // gtest evaluates the streamed text only when the assertion fails, so
        // std::get<CommandStop> runs only when the parse did not make a request. It then shows the
        // parser's own message.
        ASSERT_NE(request, nullptr) << std::get<CommandStop>(parsed).text.toStdString();
        SetRequest want = plainSet();
        // want starts as the defaults and the case's lambda applies its differences before the
        // whole-struct comparison.
        c.expect(want);
        EXPECT_EQ(*request, want);
    }
}

// Each spelling must yield the same six bytes. The separators may be mixed, misplaced or doubled,
// as in "0:0a1b2c3d4e5" and "::00a1b2c3d4e5--".
TEST(ParseSet, AnyCommonMacSpellingIsTheSameCamera)
{
    // The last two are accepted today: separators are dropped wherever they stand.
    for (const char *mac : {"00:a1:b2:c3:d4:e5", "00-A1-B2-C3-D4-E5", "00a1b2c3d4e5", "00:A1-b2:C3-d4:E5",
                            "0:0a1b2c3d4e5", "::00a1b2c3d4e5--"}) {
        SCOPED_TRACE(mac);
        const auto parsed = parseSet(argsOf({"--family", "V", "--mac", mac}));
        const SetRequest *request = std::get_if<SetRequest>(&parsed);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(request->target.mac, kMacBytes);
        // macText keeps the exact typed text rather than a normalized form. For example,
        // "00-A1-B2-C3-D4-E5" stays upper case with dashes.
        EXPECT_EQ(request->target.macText, QString::fromUtf8(mac)); // named in messages as typed
    }
}

// One refused command line and the exact text its CommandStop must carry.
struct BadArgs {
    std::vector<std::string> args;
    std::string message; // the one line on standard error
};

// The stop a parse ended with; status -1 when it made a request instead.
template <typename Request>
CommandStop stopOf(const std::variant<Request, CommandStop> &parsed)
{
    // A real stop is returned unchanged so its status and text can be compared.
    if (const auto *stop = std::get_if<CommandStop>(&parsed))
        return *stop;
    // The -1 status is never 0 or 2, so a parse that wrongly accepted its input fails both the
    // usage-error and the help checks, with this text in the report.
    return CommandStop{-1, QStringLiteral("parsed as a request")};
}

// Request is deduced from the parser's return type, so the same helper serves parseSet and
// parseInfo. Each case gets its own trace line of the space-joined arguments.
template <typename Request>
void expectUsageErrors(std::variant<Request, CommandStop> (*parse)(const QStringList &),
                       std::initializer_list<BadArgs> cases)
{
    for (const BadArgs &c : cases) {
        const QStringList args = argsOf(c.args);
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const CommandStop stop = stopOf(parse(args));
        // 2 is the usage-error exit status that the help text also lists.
        EXPECT_EQ(stop.status, 2);
        EXPECT_EQ(stop.text.toStdString(), c.message);
    }
}


// The exact refusal for a bad --mac, with the value quoted as typed. For example, "zz" yields
// "camfinder set: --mac 'zz' is not a MAC address (...)".
std::string notAMac(const std::string &mac)
{
    return "camfinder set: --mac '" + mac +
           "' is not a MAC address (six hexadecimal pairs, with ':', '-' or nothing between)";
}

std::string badAddress(const std::string &option, const std::string &label, const std::string &value)
{
    return "camfinder set: --" + option + ": " + label + " \"" + value +
           "\" is not a valid address (four numbers from 0 to 255 separated by dots); nothing was sent";
}

// Appended after "Unknown option '...'." for password-like options; the leading space separates
// the two sentences.
const char *const kPasswordPointer = " The password is never taken from the command line: give "
                                     "--password-stdin and write it to standard input.";

TEST(ParseSet, TheCameraOptionsAreRequiredAndChecked)
{
    // The same message covers a missing family, a missing MAC or both.
    const char *required = "camfinder set: --family and --mac are required";
    // The refused inputs are: too few or too many pairs, 11 or 13 digits, a non-hex letter, dots
    // as separators, a non-ASCII letter, and blanks.
    const std::string macs[] = {"zz:zz", "", "00:11:22:33:44:55:66", "00a1b2c3d4e", "00a1b2c3d4e5f",
                                "g0a1b2c3d4e5", "00.a1.b2.c3.d4.e5", "00a1b2c3d4é5",
                                // The list reads a camera's blank as '0'; a typed one is no digit.
                                "00 a1 b2 c3 d4 e5", " 0a1b2c3d4e5"};
    // Each MAC gets its own call so a failure names the offending spelling.
    for (const std::string &mac : macs)
        expectUsageErrors(parseSet, {{{"--family", "V", "--mac", mac}, notAMac(mac)}});
    // An empty family is quoted as ''. wait-ms refuses -1, 86400001, the fraction 1.5 and an empty
    // value with one shared message.
    expectUsageErrors(parseSet, {
        {{}, required},
        {{"--family", "V"}, required},
        {{"--mac", kMac}, required},
        {{"--family", "X", "--mac", kMac}, "camfinder set: unknown family 'X' (V, R3, V3 or R6)"},
        {{"--family", "", "--mac", kMac}, "camfinder set: unknown family '' (V, R3, V3 or R6)"},
        {forV({"--wait-ms", "-1"}), "camfinder set: --wait-ms must be a whole number from 0 to 86400000"},
        {forV({"--wait-ms", "86400001"}), "camfinder set: --wait-ms must be a whole number from 0 to 86400000"},
        {forV({"--wait-ms", "1.5"}), "camfinder set: --wait-ms must be a whole number from 0 to 86400000"},
        {forV({"--wait-ms", ""}), "camfinder set: --wait-ms must be a whole number from 0 to 86400000"},
    });
}

TEST(ParseSet, BadValuesAreUsageErrors)
{
    // The empty-port text carries a separate hint in parentheses. Blanks alone count as empty,
    // while " 80 " was accepted above.
    const char *badPort = "camfinder set: --port must be a number from 1 to 65535";
    const char *emptyPort = "camfinder set: --port must not be empty (Please input HTTP port.)";
    const char *badConfirm = "camfinder set: --confirm-ms must be a whole number from 1 to 3600000";
    // "80x" and "0x50" are refused, so neither trailing text nor hex notation is read as a port.
    // confirm-ms refuses 0, unlike wait-ms, whose lowest value is 0. A user of 14 characters is
    // refused whether ASCII or "é".
    expectUsageErrors(parseSet, {
        {forV({"--port", ""}), emptyPort},
        {forV({"--port", "  "}), emptyPort},
        {forV({"--port", "0"}), badPort},
        {forV({"--port", "65536"}), badPort},
        {forV({"--port", "-5"}), badPort},
        {forV({"--port", "abc"}), badPort},
        {forV({"--port", "80x"}), badPort},
        {forV({"--port", "0x50"}), badPort},
        {forV({"--network", "static"}), "camfinder set: --network must be pppoe, dhcp or fixed"},
        {forV({"--network", ""}), "camfinder set: --network must be pppoe, dhcp or fixed"},
        {forV({"--dns", "manual"}), "camfinder set: --dns must be auto or custom"},
        {forV({"--dns", ""}), "camfinder set: --dns must be auto or custom"},
        {forV({"--confirm-ms", "0"}), badConfirm},
        {forV({"--confirm-ms", "3600001"}), badConfirm},
        {forV({"--confirm-ms", "soon"}), badConfirm},
        {forV({"--user", "abcdefghijklmn"}), "camfinder set: --user is longer than 13 characters"},
        {forV({"--user", "éééééééééééééé"}), "camfinder set: --user is longer than 13 characters"},
    });
}

TEST(ParseSet, EachAddressOptionNamesItsFieldAndTheTypedValue)
{
    // Each pair is the option name and the label that its message gives the field.
    const std::pair<const char *, const char *> options[] = {
        {"ip", "IP"}, {"mask", "Sub Mask"}, {"gateway", "Gateway"}, {"dns1", "Primary DNS"}, {"dns2", "Secondary DNS"}};
    // Every option is tried with every bad value, 35 cases in all. Each must name its own option
    // and label and echo the value unchanged, blanks included.
    for (const auto &[option, label] : options) {
        // Leading zeros and blanks are refused: readers disagree on what they mean.
        for (const std::string value : {"300.1.1.1", "255.255.0", "1.2.3.04", " 1.2.3.4", "1.2.3.4 ", "a.b.c.d",
                                        "1.2.3.4.5"}) {
            expectUsageErrors(parseSet, {{forV({std::string("--") + option, value}), badAddress(option, label, value)}});
        }
    }
    // dns2 is left out here because an empty second DNS server is accepted; the other four refuse
    // an empty value.
    for (const auto &[option, label] : {options[0], options[1], options[2], options[3]})
        expectUsageErrors(parseSet, {{forV({std::string("--") + option, ""}), badAddress(option, label, "")}});
}

TEST(ParseSet, UnknownOptionsAndStrayWordsAreRefused)
{
    // Held as std::string so the literal messages can be joined to it with +.
    const std::string pointer = kPasswordPointer;
    // --raw is refused by set although info accepts it. Every password-like spelling, including
    // --pass and the capitalised --Password, also gets the pointer to --password-stdin.
    expectUsageErrors(parseSet, {
        {forV({"--bogus"}), "camfinder set: Unknown option 'bogus'."},
        {forV({"--raw"}), "camfinder set: Unknown option 'raw'."},
        {forV({"extra"}), "camfinder set: unexpected argument 'extra'"},
        {forV({"--port"}), "camfinder set: Missing value after '--port'."},
        // A password typed on the command line would sit in the shell's history.
        {forV({"--password", "admin"}), "camfinder set: Unknown option 'password'." + pointer},
        {forV({"--password=admin"}), "camfinder set: Unknown option 'password'." + pointer},
        {forV({"--pass", "x"}), "camfinder set: Unknown option 'pass'." + pointer},
        {forV({"--Password", "x"}), "camfinder set: Unknown option 'Password'." + pointer},
    });
}

TEST(ParseSet, TheFirstBadOptionIsTheOneNamed)
{
    // The camera options first, then network, DNS mode, port, addresses, confirm-ms, user.
    expectUsageErrors(parseSet, {
        {{"--family", "V", "--mac", "zz", "--port", "0"}, notAMac("zz")},
        {{"--family", "X", "--mac", "zz"}, "camfinder set: unknown family 'X' (V, R3, V3 or R6)"},
        {forV({"--ip", "300.1.1.1", "--port", "0", "--dns", "x", "--network", "x"}),
         "camfinder set: --network must be pppoe, dhcp or fixed"},
        {forV({"--ip", "300.1.1.1", "--port", "0", "--dns", "x"}), "camfinder set: --dns must be auto or custom"},
        {forV({"--ip", "300.1.1.1", "--port", "0"}), "camfinder set: --port must be a number from 1 to 65535"},
        {forV({"--dns2", "x", "--ip", "300.1.1.1"}), badAddress("ip", "IP", "300.1.1.1")},
        {forV({"--user", "abcdefghijklmn", "--confirm-ms", "0", "--ip", "x"}), badAddress("ip", "IP", "x")},
        {forV({"--user", "abcdefghijklmn", "--confirm-ms", "0"}),
         "camfinder set: --confirm-ms must be a whole number from 1 to 3600000"},
        {{"--wait-ms", "x", "--family", "V", "--mac", kMac, "--port", "0"},
         "camfinder set: --wait-ms must be a whole number from 0 to 86400000"},
        // Qt's own errors come before any value is looked at.
        {forV({"--port", "0", "--bogus"}), "camfinder set: Unknown option 'bogus'."},
    });
}

TEST(ParseInfo, GoodOptionsBecomeTheRequest)
{
    // Info cases carry no name; the trace shows the joined arguments instead.
    struct Case {
        std::vector<std::string> args;
        std::function<void(InfoRequest &)> expect;
    };
    // The last case shows a caption family, "Q6", giving KindR6, and the bare-digit MAC kept as
    // typed in macText.
    const Case cases[] = {
        {forV({}), [](InfoRequest &) {}},
        {forV({"--raw"}), [](InfoRequest &r) { r.raw = true; }},
        {forV({"--json", "--wait-ms", "250"}),
         [](InfoRequest &r) {
             r.target.json = true;
             r.target.waitMs = 250;
         }},
        {forV({"--user", "operator", "--password-stdin"}),
         [](InfoRequest &r) {
             r.target.user = "operator";
             r.target.passwordStdin = true;
         }},
        {{"--family", "Q6", "--mac", "00A1B2C3D4E5"},
         [](InfoRequest &r) {
             r.target.kind = KindR6;
             r.target.macText = QStringLiteral("00A1B2C3D4E5");
         }},
    };
    for (const Case &c : cases) {
        const QStringList args = argsOf(c.args);
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const auto parsed = parseInfo(args);
        const InfoRequest *request = std::get_if<InfoRequest>(&parsed);
        ASSERT_NE(request, nullptr) << std::get<CommandStop>(parsed).text.toStdString();
        InfoRequest want;
        // info shares set's target defaults, waitMs 3000 included. raw is left as InfoRequest's
        // own default, which only the --raw case changes.
        want.target = plainSet().target;
        c.expect(want);
        EXPECT_EQ(*request, want);
    }
}

// The same checks as set, except that the messages begin "camfinder info". Options that belong
// only to set count as unknown to info.
TEST(ParseInfo, UsageErrorsNameInfo)
{
    const std::string pointer = kPasswordPointer;
    expectUsageErrors(parseInfo, {
        {{}, "camfinder info: --family and --mac are required"},
        {{"--family", "V", "--mac", "zz"},
         "camfinder info: --mac 'zz' is not a MAC address (six hexadecimal pairs, with ':', '-' or "
         "nothing between)"},
        {{"--family", "W", "--mac", kMac}, "camfinder info: unknown family 'W' (V, R3, V3 or R6)"},
        {forV({"--wait-ms", "-1"}), "camfinder info: --wait-ms must be a whole number from 0 to 86400000"},
        {forV({"--user", "abcdefghijklmn"}), "camfinder info: --user is longer than 13 characters"},
        // Settings are set's: info does not take them.
        {forV({"--port", "80"}), "camfinder info: Unknown option 'port'."},
        {forV({"--no-confirm"}), "camfinder info: Unknown option 'no-confirm'."},
        {forV({"--password=admin"}), "camfinder info: Unknown option 'password'." + pointer},
        {forV({"extra"}), "camfinder info: unexpected argument 'extra'"},
    });
}

TEST(CommandHelp, NamesTheOptionsDefaultsAndExitStatus)
{
    struct Case {
        const char *name;
        CommandStop stop;
        std::vector<const char *> contains;
        std::vector<const char *> lacks;
    };
    // The set help must list these options, the credential presets per family, and the three exit
    // statuses.
    const std::vector<const char *> setTexts = {
        "Usage: camfinder set [options]\n", "--confirm-ms <MS>", "--no-confirm", "--dns2 <A>",
        "--password-stdin", "R3 user admin, password korvo", "V user admin, password empty",
        "R6 none (its settings carry no credentials)", "Exit status: 0 done, 1 the camera did not take the setting",
        "camera not found", ", 2 usage error.\n"};
    // Each stop comes through stopOf, so a help request wrongly parsed as a request shows up as
    // status -1. --help after a bad --port still gives help, and set's help must not mention
    // info's --raw.
    const Case cases[] = {
        {"set --help", stopOf(parseSet(argsOf({"--help"}))), setTexts, {"query answers", "--raw"}},
        {"set -h", stopOf(parseSet(argsOf({"-h"}))), setTexts, {}},
        // Help is asked for before any value is checked.
        {"set --help with bad values", stopOf(parseSet(argsOf(forV({"--port", "0", "--help"})))), setTexts, {}},
        {"info --help", stopOf(parseInfo(argsOf({"--help"}))),
         {"Usage: camfinder info [options]\n", "--raw", "for R6 also for its query answers",
          "user admin, password korvo for every family",
          "Exit status: 0 done, 1 camera not found, refused or no answer, or the UID not read, 2 usage error.\n"},
         {"--port", "--no-confirm"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Help ends with status 0, unlike the usage errors' 2.
        EXPECT_EQ(c.stop.status, 0) << c.stop.text.toStdString();
        const std::string text = c.stop.text.toStdString();
        for (const char *part : c.contains)
            EXPECT_NE(text.find(part), std::string::npos) << "missing: " << part << "\n" << text;
        for (const char *part : c.lacks)
            EXPECT_EQ(text.find(part), std::string::npos) << "unexpected: " << part;
    }
}

TEST(MacFromTypedText, ReadsCommonSpellingsAndNothingElse)
{
    // nullopt stands for "not a MAC". Upper, lower and mixed case digits are all read, and
    // ff:ff:ff:ff:ff:ff gives six 0xFF bytes.
    const std::pair<const char *, std::optional<std::array<std::uint8_t, 6>>> cases[] = {
        {"00:a1:b2:c3:d4:e5", kMacBytes},
        {"00-A1-B2-C3-D4-E5", kMacBytes},
        {"00a1b2c3d4e5", kMacBytes},
        {"00:a1-B2:c3-D4:e5", kMacBytes},
        {"ff:ff:ff:ff:ff:ff", std::array<std::uint8_t, 6>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"", std::nullopt},
        {"00:a1:b2:c3:d4", std::nullopt},
        {"00:a1:b2:c3:d4:e5:f6", std::nullopt},
        {"00 a1 b2 c3 d4 e5", std::nullopt},
        {" 0a1b2c3d4e5", std::nullopt},
        {"00.a1.b2.c3.d4.e5", std::nullopt},
        {"00:a1:b2:c3:d4:eg", std::nullopt},
    };
    for (const auto &[text, want] : cases) {
        SCOPED_TRACE(text);
        // The text is read as Latin-1, and every case here is ASCII.
        EXPECT_EQ(macFromTypedText(QString::fromLatin1(text)), want);
    }
}

TEST(PageWithChanges, OnlyTheGivenValuesReplaceTheCamerasOwn)
{
    // The values read back from the camera, which the merge keeps wherever the request leaves a
    // setting unset.
    const PageValues camera{.name = "hall", .port = "80", .netType = NetworkType::Fixed, .ip = "192.168.1.10",
                            .mask = "255.255.255.0", .gateway = "192.168.1.1", .dnsAuto = true,
                            .dns1 = "192.168.1.1", .dns2 = "8.8.4.4"};
    // std::tie gives tuples that compare field by field, so the test compares the nine page fields
    // without needing an operator== on PageValues.
    const auto fields = [](const PageValues &p) {
        return std::tie(p.name, p.port, p.netType, p.ip, p.mask, p.gateway, p.dnsAuto, p.dns1, p.dns2);
    };
    // plainSet() changes nothing, so the merge must return the camera's values as they are.
    EXPECT_EQ(fields(pageWithChanges(plainSet(), camera)), fields(camera));

    // Every setting is given, so every page field must come from the request. This includes
    // dnsAuto false replacing the camera's true.
    const SetRequest every{.target = plainSet().target, .name = "yard", .port = "8080", .ip = "10.0.0.5",
                           .mask = "255.0.0.0", .gateway = "10.0.0.1", .dns1 = "10.0.0.2", .dns2 = "",
                           .netType = NetworkType::Dynamic, .dnsAuto = false};
    const PageValues changed{.name = "yard", .port = "8080", .netType = NetworkType::Dynamic, .ip = "10.0.0.5",
                             .mask = "255.0.0.0", .gateway = "10.0.0.1", .dnsAuto = false, .dns1 = "10.0.0.2",
                             .dns2 = ""};
    EXPECT_EQ(fields(pageWithChanges(every, camera)), fields(changed));

    // An empty second DNS server is a change, not a value left out.
    SetRequest clearDns2 = plainSet();
    clearDns2.dns2 = "";
    PageValues want = camera;
    want.dns2 = "";
    EXPECT_EQ(fields(pageWithChanges(clearDns2, camera)), fields(want));
}

} // namespace
