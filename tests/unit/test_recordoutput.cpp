/*
 * Tests that turn DeviceRecord values into JSON, CSV and terminal text, and read the results back
 * to check them. `fixture` builds one fully filled record per family, with both secret passwords
 * set. The document tests then search every output for those secrets. The schema test reads
 * docs/json.md at run time from CAMFINDER_SOURCE_DIR, so editing that file's tables changes what
 * the tests demand. Writers that take a FILE* are captured through `written`. Their JSON and CSV
 * are parsed back with Qt's reader and with `readCsv`.
 */
#include "app/RecordOutput.h"
#include "core/CameraFacts.h"
#include "core/DeviceFamily.h"
#include "core/DeviceListModel.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Secrets the fixtures carry; no output may show them.
constexpr const char *kDdnsSecret = "ddns-secret-31";
// The secret-absence checks search raw output bytes for these exact strings, so each must be text
// that no other field or label could produce by chance.
constexpr const char *kPppoeSecret = "pppoe-secret-47";

// One camera of each family as its engine fills the record, every field set.
DeviceRecord fixture(std::int32_t kind)
{
    DeviceRecord r;
    r.nDevType = kind;
    r.szName = "cam";
    r.szIP = "192.168.1.50";
    r.szSubMask = "255.255.255.0";
    r.szGateway = "192.168.1.1";
    r.szDnsServer = "192.168.1.1";
    r.Port = 80;
    r.szDDnsPwd = kDdnsSecret;
    r.szPPPoePwd = kPppoeSecret;
    r.szDDnsUser = "ddnsuser";
    r.nCnt = 5;
    // Each family keeps some facts in fields named for something else, and the expectations table
    // below reads them from there. R3 keeps its device id in szMultiIP and its model in szAcc. R6
    // keeps its web version in szPwd and its serial in szSN. V3's szSN is copied into DeviceID,
    // which must still come out as a null deviceId.
    switch (kind) {
    case KindV:
        r.szMac = "00A1B2C3D4E5";
        r.szFmtMac = "00A1B2C3D4E5";
        r.szVersion = "1.2.3.4:5.6.7.8";
        r.IpAss = 2; // this V does not say
        break;
    case KindR3:
        r.szMac = "00-11-22-33-44-55";
        r.szMultiIP = "R3-DEVICE-9";
        r.szAcc = "MODEL-R3";
        r.szVersion = "3.0.1";
        r.nCHCount = 1;
        // IpAss 1 comes out as dhcp true. R6's 0 comes out as false and V's 2 as null, as the
        // expectations table below requires.
        r.IpAss = 1;
        r.bDnsServerAuto = true;
        r.nLoginDDNSInterval = 1;
        r.szPPPoeUser = "1";
        break;
    case KindR6:
        r.szMac = "02:00:00:00:00:07";
        r.szSN = "0102030405060a";
        r.szVersion = "SW-1.2.3";
        r.szPwd = "WEB-4.5";
        r.szMultiIP = "r6-block-text";
        r.szAcc = "ACC01";
        r.szPPPoeUser = "\x01";
        r.IpAss = 0;
        r.DataPort = 5000;
        break;
    case KindV3:
        r.szMac = "aa:bb:cc:00:11:22";
        r.szSN = "VSIM-000042-ABCDEFGH";
        r.DeviceID = r.szSN;
        r.szDnsServer2 = "8.8.4.4";
        break;
    }
    return r;
}

// A parse failure is recorded as non-fatal, with the full text shown. The possibly empty document
// is still returned, so the caller's later checks run and report too.
QJsonDocument parsed(const std::string &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << json;
    return doc;
}

// Characters that act on a terminal must never reach the output raw, in JSON or in text; what
// a JSON reader gets back is still the camera's text.
TEST(RecordOutput, JsonEscapesWhatDrivesATerminalAndKeepsTheText)
{
    struct Case {
        const char *what;
        std::string name;       // as the camera sent it (UTF-8)
        std::string escaped;    // must appear in the JSON
        QString readBack;       // what a JSON reader gets
    };
    // Each escaped form must appear byte for byte in the JSON. The last two cases show that
    // ordinary non-ASCII UTF-8 passes through unescaped, and that an invalid byte becomes the
    // replacement character U+FFFD.
    const Case cases[] = {
        {"C1 CSI", "a\xC2\x9B" "31mb", "a\\u009b31mb", QStringLiteral("a\u009B31mb")},
        {"C1 NEL", "x\xC2\x85y", "x\\u0085y", QStringLiteral("x\u0085y")},
        {"bidi override", "\xE2\x80\xAE" "gpj.exe", "\\u202egpj.exe", QStringLiteral("\u202Egpj.exe")},
        {"bidi isolate", "\xE2\x81\xA6" "z", "\\u2066z", QStringLiteral("\u2066z")},
        {"line separator", "l\xE2\x80\xA8m", "l\\u2028m", QStringLiteral("l\u2028m")},
        {"C0 escape and DEL", "\x1b[2J\x7f", "\\u001b[2J\\u007f", QStringLiteral("\u001B[2J\u007F")},
        {"quote and backslash", "a\"b\\c", "a\\\"b\\\\c", QStringLiteral("a\"b\\c")},
        {"plain non-ASCII stays as UTF-8", "Câmera 東", "Câmera 東", QStringLiteral("Câmera 東")},
        {"invalid byte", "ok\xFF", "ok\xEF\xBF\xBD", QStringLiteral("ok\uFFFD")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRecord r = fixture(KindV);
        r.szName = c.name;
        // Both the plain camera object and the raw record, which keeps the record's field names,
        // must escape the name the same way.
        for (const std::string &json : {cameraJson(r, {}), rawRecordJson(r, "V")}) {
            EXPECT_NE(json.find(c.escaped), std::string::npos) << json;
            // None of these raw sequences may appear unescaped anywhere in either document.
            for (const std::string_view raw : {"\xC2\x9B", "\xC2\x85", "\xE2\x80\xAE", "\xE2\x81\xA6", "\xE2\x80\xA8", "\x1b"})
                EXPECT_EQ(json.find(raw), std::string::npos);
        }
        // Reading back through Qt's parser proves that each escape reverses exactly to the
        // camera's original text.
        EXPECT_EQ(parsed(cameraJson(r, {})).object().value(u"name").toString(), c.readBack);
        EXPECT_EQ(parsed(rawRecordJson(r, "V")).object().value(u"szName").toString(), c.readBack);
    }
}

TEST(RecordOutput, TerminalTextShowsControlsAsEscapes)
{
    EXPECT_EQ(terminalSafe(QStringLiteral("a\u009B31m\u0085b\u202Ec\u001B")),
              QStringLiteral("a\\x9b31m\\x85b\\u202ec\\x1b"));
    EXPECT_EQ(terminalSafe(QStringLiteral("Câmera 東")), QStringLiteral("Câmera 東"));
}

// Each family keeps some facts in fields named for something else; the plain names must carry
// the fact, and facts a family does not report must be null rather than a placeholder.
TEST(RecordOutput, PlainNamesCarryWhatTheySayForEveryFamily)
{
    // Each QJsonValue is the member's wanted value; null means the family does not report that
    // fact.
    struct Expect {
        std::int32_t kind;
        const char *family, *mac;
        QJsonValue dhcp, dnsAuto, firmware, webVersion, uid, deviceId, serial, model;
    };
    const QJsonValue null(QJsonValue::Null);
    // Three MAC spellings (bare hex, dash-separated and colon-separated) all come out as
    // lowercase, colon-separated text.
    const Expect cases[] = {
        {KindV, "V", "00:a1:b2:c3:d4:e5", null, null, "1.2.3.4:5.6.7.8", null, null, null, null, null},
        {KindR3, "R3", "00:11:22:33:44:55", true, true, "3.0.1", null, null, "R3-DEVICE-9", null, "MODEL-R3"},
        {KindR6, "R6", "02:00:00:00:00:07", false, null, "SW-1.2.3", "WEB-4.5", null, null, "0102030405060a", null},
        {KindV3, "V3", "aa:bb:cc:00:11:22", null, null, null, null, "VSIM-000042-ABCDEFGH", null, null, null},
    };
    for (const Expect &e : cases) {
        SCOPED_TRACE(e.family);
        const QJsonObject o = parsed(cameraJson(fixture(e.kind), {})).object();
        EXPECT_EQ(o[u"family"].toString(), QLatin1String(e.family));
        EXPECT_EQ(o[u"mac"].toString(), QLatin1String(e.mac));
        EXPECT_EQ(o[u"httpPort"], QJsonValue(80));
        const std::pair<const char16_t *, QJsonValue> members[] = {
            {u"dhcp", e.dhcp},         {u"dnsAuto", e.dnsAuto}, {u"firmware", e.firmware},
            {u"webVersion", e.webVersion}, {u"uid", e.uid},  {u"deviceId", e.deviceId},
            {u"serial", e.serial},     {u"model", e.model},
        };
        // `o[...]` yields Undefined for a missing key, which does not equal Null. So a member left
        // out fails here just as a wrong value does.
        for (const auto &[name, want] : members)
            EXPECT_EQ(o[QStringView(name)], want) << QString::fromUtf16(name).toStdString();
    }
    // What info reads replaces what discovery said, and the V3 device id copy of the UID
    // stops standing in for a device id once the camera has told its own.
    DeviceRecord v3 = fixture(KindV3);
    v3.Uid = "P2P-READ-1";
    v3.DeviceID = "dev-77";
    v3.szVersion = "48.1.2";
    v3.szWifiMac = "AA-BB-CC-00-11-23";
    // Uid, DeviceID, szVersion and szWifiMac set after discovery take over uid, deviceId, firmware
    // and wifiMac. The Wi-Fi MAC is normalised like the main one.
    const QJsonObject read = parsed(cameraJson(v3, {})).object();
    EXPECT_EQ(read[u"uid"].toString(), u"P2P-READ-1");
    EXPECT_EQ(read[u"deviceId"].toString(), u"dev-77");
    EXPECT_EQ(read[u"firmware"].toString(), u"48.1.2");
    EXPECT_EQ(read[u"wifiMac"].toString(), u"aa:bb:cc:00:11:23");
    // MAC text that is no MAC is not passed off as one.
    for (const char *bad : {"", "zz:zz", "00:11:22:33:44", "00:11:22:33:44:55:66"}) {
        // The empty, non-hex, five-group and seven-group texts must each give a null mac.
        DeviceRecord r = fixture(KindV3);
        r.szMac = bad;
        EXPECT_TRUE(parsed(cameraJson(r, {})).object()[u"mac"].isNull()) << bad;
    }
    // V pads a short MAC text with blanks that stand for '0', as the window shows it.
    DeviceRecord v = fixture(KindV);
    // The trailing blank counts as '0', so "00A1B2C3D4E " becomes 00:a1:b2:c3:d4:e0.
    v.szMac = "00A1B2C3D4E ";
    EXPECT_EQ(parsed(cameraJson(v, {})).object()[u"mac"].toString(), u"00:a1:b2:c3:d4:e0");
}

// docs/json.md: per object, its members and their types, from the tables under its heading.
using Members = std::map<QString, QString>;
// Each "## " heading opens a section. Each table row that begins with a backticked name maps that
// name to its type text. Rows before any heading go under an empty section name, and a name
// repeated within a section keeps its last type.
std::map<QString, Members> documentedObjects()
{
    // If the file cannot be opened, a failure is recorded and readAll gives nothing. The map then
    // comes back empty, which the schema test's first assertion catches.
    QFile file(QStringLiteral(CAMFINDER_SOURCE_DIR "/docs/json.md"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "docs/json.md";
    std::map<QString, Members> out;
    QString section;
    static const QRegularExpression row(QStringLiteral("^\\| `([A-Za-z0-9]+)` \\| ([^|]+) \\|"));
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("## ")))
            section = line.mid(3).trimmed();
        else if (const auto m = row.match(line); m.hasMatch())
            out[section][m.captured(1)] = m.captured(2).trimmed();
    }
    return out;
}

// Faults are collected rather than failed at once, so one run lists every mismatch. Tables are
// looked up by document name ("scan", "set") at the top level and by "... object" headings when
// nested.
struct SchemaCheck {
    std::map<QString, Members> objects = documentedObjects();
    std::vector<std::string> faults;

    void object(const QJsonObject &o, const QString &name, const std::string &where)
    {
        const auto doc = objects.find(name);
        if (doc == objects.end()) {
            faults.push_back(where + ": no table for " + name.toStdString());
            return;
        }
        // The check runs both ways: undocumented members in the output, and documented members
        // absent from it.
        for (const QString &key : o.keys())
            if (!doc->second.count(key))
                faults.push_back(where + ": member " + key.toStdString() + " is not documented");
        for (const auto &[member, type] : doc->second) {
            if (!o.contains(member))
                faults.push_back(where + ": documented member " + member.toStdString() + " missing");
            else if (!value(o[member], type, where + "." + member.toStdString()))
                faults.push_back(where + "." + member.toStdString() + ": not " + type.toStdString());
        }
    }

    // Type text such as "string or null", "array of strings" or "array of Camera objects" is split
    // on " or ". The first alternative that fits wins. A number must be integral: 80 passes, but
    // 1.5 fails because toInteger gives 0 for a non-integral double.
    bool value(const QJsonValue &v, const QString &type, const std::string &where)
    {
        for (const QString &alternative : type.split(QStringLiteral(" or "))) {
            if ((alternative == u"string" && v.isString()) || (alternative == u"boolean" && v.isBool()) ||
                (alternative == u"null" && v.isNull()) ||
                (alternative == u"number" && v.isDouble() && v.toDouble() == v.toInteger()))
                return true;
            if (alternative.startsWith(u"array of ") && v.isArray()) {
                // mid(9) drops the "array of " prefix.
                const QString element = alternative.mid(9);
                bool all = true;
                for (const QJsonValue &e : v.toArray())
                    all = all && (element == u"strings" ? e.isString()
                                                        : element.endsWith(u" objects") && e.isObject());
                // chopped(8) turns "Camera objects" into "Camera", and " object" is added back to
                // name the table. An empty array passes every element type.
                if (all && element.endsWith(u" objects"))
                    for (const QJsonValue &e : v.toArray())
                        object(e.toObject(), element.chopped(8) + QStringLiteral(" object"), where + "[]");
                if (all)
                    return true;
            }
            // Faults inside a nested object go into `faults` directly. Returning true here keeps
            // an extra "not <type>" fault from being added for the same member.
            if (alternative.endsWith(u" object") && v.isObject()) {
                object(v.toObject(), alternative, where);
                return true;
            }
        }
        return false;
    }
};

// open_memstream collects everything written into a malloc'd buffer. Only fclose flushes it and
// fixes buffer and size, so the copy must come after it, and the buffer must then be freed.
std::string written(const std::function<void(std::FILE *)> &write)
{
    char *buffer = nullptr;
    std::size_t size = 0;
    std::FILE *memory = open_memstream(&buffer, &size);
    write(memory);
    std::fclose(memory);
    std::string out(buffer, size);
    std::free(buffer);
    return out;
}

const std::vector<LocalAdapter> kAdapters = {
    {QStringLiteral("eth0"), 2, QStringLiteral("192.168.1.10"), QStringLiteral("255.255.255.0"),
     QStringLiteral("192.168.1.1"), QStringLiteral("192.168.1.1"), QString(), true},
    {QStringLiteral("lab"), 5, QStringLiteral("10.0.0.1"), QStringLiteral("255.255.0.0"), QString(),
     QString(), QString(), std::nullopt},
};

// Every family, one in the adapter's subnet, one outside it (so with a suggestion), two with
// one address, and one heard on an interface the PC no longer lists.
void fillList(DeviceListModel &list)
{
    int n = 0;
    for (const std::int32_t kind : {KindV, KindR3, KindR6, KindV3}) {
        DeviceRecord r = fixture(kind);
        r.szIP = "192.168.1." + std::to_string(50 + n++);
        list.addSighting(r, Arrival{2, 0, 1, 3});
    }
    DeviceRecord away = fixture(KindV3);
    away.szMac = "aa:bb:cc:00:11:99";
    away.szIP = "172.16.0.9";
    list.addSighting(away, Arrival{2, 0, 1, 3});
    DeviceRecord twin = fixture(KindV3);
    twin.szMac = "aa:bb:cc:00:11:98";
    twin.szIP = "192.168.1.53";
    list.addSighting(twin, Arrival{999, 0, 1, 3});
}

// The JSON of every subcommand has exactly the members docs/json.md lists, with their types,
// and no secret anywhere, not even in the raw records.
TEST(RecordOutput, EveryDocumentHasExactlyTheDocumentedMembersAndNoSecret)
{
    SchemaCheck check;
    // This stops a missing or renamed docs file from passing quietly. Without it, every document
    // would only add "no table" faults.
    ASSERT_FALSE(check.objects[QStringLiteral("Camera object")].empty());
    DeviceListModel list;
    fillList(list);
    const std::vector<ReachabilityHint> hints = reachabilityOfList(list, kAdapters);
    const std::string scan = written([&](std::FILE *out) { writeListJson(out, list, hints, kAdapters); });
    // An empty list checks that the scan document still carries every documented member when there
    // are no cameras.
    const std::string empty = written([&](std::FILE *out) { writeListJson(out, DeviceListModel(), {}, kAdapters); });

    // This report fills every optional part (seen camera, differing names, partial confirmation),
    // so the set table is checked with none of them null.
    SetReport confirmed;
    confirmed.sent = true;
    confirmed.confirmed = false;
    confirmed.confirmation = Confirmation::PartlyApplied;
    confirmed.differing = {"ip", "httpPort"};
    confirmed.seen = SeenCamera{fixture(KindR6), cameraContext(2, hints[0], kAdapters)};
    const CameraContext context = cameraContext(2, hints[0], kAdapters);
    // The first element of each pair is both the label in fault messages and the docs heading
    // whose table the document must match.
    const std::pair<std::string, std::string> documents[] = {
        {"scan", scan},
        {"scan", empty},
        {"info", infoJson(fixture(KindR6), context)},
        {"set", setJson("sent", "sent", {"szName", "szDnsServer2"}, SetReport{}, fixture(KindV), context)},
        {"set", setJson("sent", "sent", {}, confirmed, fixture(KindR3), context)},
        {"adapters", adaptersJson(kAdapters)},
        {"adapters", adaptersJson({})},
    };
    for (const auto &[name, json] : documents) {
        const QJsonObject o = parsed(json).object();
        EXPECT_EQ(o[u"schema"], QJsonValue(kJsonSchema));
        check.object(o, QString::fromStdString(name), name);
        EXPECT_EQ(json.find(kDdnsSecret), std::string::npos) << json;
        EXPECT_EQ(json.find(kPppoeSecret), std::string::npos) << json;
    }
    for (const std::string &fault : check.faults)
        ADD_FAILURE() << fault;
    // There is one camera object per listed row, including the duplicate-address camera and the
    // one heard on an unknown interface.
    EXPECT_EQ(parsed(scan).object()[u"cameras"].toArray().size(), list.rowCount());

    const std::string raw = written([&](std::FILE *out) { writeListRawJson(out, list); });
    EXPECT_EQ(parsed(raw).array().size(), list.rowCount());
    EXPECT_EQ(raw.find(kDdnsSecret), std::string::npos);
    EXPECT_EQ(raw.find(kPppoeSecret), std::string::npos);
    // The text form is checked only for the DDNS secret.
    const std::string text = cameraText(fixture(KindR3), context);
    EXPECT_EQ(text.find(kDdnsSecret), std::string::npos);
}

// What set says in JSON: the plain names of what was not carried, and the confirmation as
// the report holds it.
TEST(RecordOutput, SetDocumentSpeaksPlainNamesAndCarriesTheReport)
{
    SetReport report;
    report.sent = true;
    report.confirmed = false;
    report.confirmation = Confirmation::NotApplied;
    report.differing = {"ip"};
    report.seen = SeenCamera{fixture(KindV), {}};
    const QJsonObject o =
        parsed(setJson("sent", "sent (1 datagram)", {"szName", "szDnsServer2", "IpAss"}, report, fixture(KindV), {}))
            .object();
    // Record field names become plain names in their given order: szName to name, szDnsServer2 to
    // dns2, IpAss to dhcp.
    EXPECT_EQ(o[u"notCarried"].toArray(), (QJsonArray{u"name"_qs, u"dns2"_qs, u"dhcp"_qs}));
    EXPECT_EQ(o[u"confirmation"].toString(), u"notApplied");
    EXPECT_EQ(o[u"confirmed"], QJsonValue(false));
    EXPECT_EQ(o[u"seen"].toObject()[u"mac"].toString(), u"00:a1:b2:c3:d4:e5");
    EXPECT_EQ(o[u"asked"].toObject()[u"family"].toString(), u"V");
    // A default SetReport gives sent false, null confirmed and seen, and "notAsked".
    const QJsonObject unasked = parsed(setJson("nothingToChange", "", {}, SetReport{}, fixture(KindV), {})).object();
    EXPECT_EQ(unasked[u"sent"], QJsonValue(false));
    EXPECT_TRUE(unasked[u"confirmed"].isNull());
    EXPECT_TRUE(unasked[u"seen"].isNull());
    EXPECT_EQ(unasked[u"confirmation"].toString(), u"notAsked");
}

// A reader of RFC 4180 CSV, to read back what the writer wrote: fields, and records at CRLF.
std::vector<std::vector<std::string>> readCsv(const std::string &text)
{
    // The reader starts with one open row, and each CRLF closes it and opens another. Well-ended
    // text therefore leaves one empty trailing row, which is popped; empty text yields no rows.
    // Inside quotes, "" gives one quote and line breaks are kept. For example, a,"b""c" followed
    // by CRLF reads as the row a | b"c.
    std::vector<std::vector<std::string>> rows(1);
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                cell += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                cell += c;
        } else if (c == '"') {
            // A quote opens quoting only at the start of a cell.
            EXPECT_TRUE(cell.empty()) << "a quote inside an unquoted cell";
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(std::move(cell));
            cell.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rows.back().push_back(std::move(cell));
            cell.clear();
            rows.emplace_back();
            ++i;
        } else {
            EXPECT_TRUE(c != '\r' && c != '\n') << "a bare line break outside quotes";
            cell += c;
        }
    }
    EXPECT_FALSE(quoted);
    // A last line without CRLF leaves text in `cell` or fields in the last row, so this check
    // fails on it.
    EXPECT_TRUE(rows.back().empty() && cell.empty()) << "the last line must end in CRLF";
    rows.pop_back();
    return rows;
}

TEST(RecordOutput, CsvQuotesWhatWouldBreakAColumnAndReadsBackToTheNames)
{
    struct Case {
        const char *what;
        std::string name;      // as the camera sent it
        std::string readBack;  // what a spreadsheet reads
    };
    const Case cases[] = {
        {"comma", "Hall, east", "Hall, east"},
        {"quotes", "the \"big\" one", "the \"big\" one"},
        {"line breaks", "two\r\nlines\nhere", "two\r\nlines\nhere"},
        {"non-ASCII", "Câmera 東 ✓", "Câmera 東 ✓"},
        {"invalid byte", "ok\xFF", "ok\xEF\xBF\xBD"},
        {"formula", "=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"},
        {"plain", "Gate", "Gate"},
    };
    DeviceListModel list;
    // Each case gets its own address and MAC. The row-count assertion expects one row per case
    // plus the header.
    int n = 0;
    for (const Case &c : cases) {
        DeviceRecord r = fixture(KindV3);
        r.szIP = "192.168.1." + std::to_string(60 + n);
        r.szMac = "aa:bb:cc:00:00:0" + std::to_string(n++);
        r.szName = c.name;
        list.addSighting(r);
    }
    const std::vector<ReachabilityHint> hints = reachabilityOfList(list, kAdapters);
    const std::string csv = written([&](std::FILE *out) { writeListCsv(out, list, hints, kAdapters, false); });
    const auto rows = readCsv(csv);
    ASSERT_EQ(rows.size(), std::size(cases) + 1) << csv;
    // The header: the camera object's members in their documented order.
    std::vector<std::string> documented;
    QFile file(QStringLiteral(CAMFINDER_SOURCE_DIR "/docs/json.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString doc = QString::fromUtf8(file.readAll());
    // This takes the text after the "## Camera object" heading up to the next heading. The
    // members' order in that table is the order the CSV header must follow.
    const QString table = doc.section(QStringLiteral("## Camera object"), 1).section(QStringLiteral("\n## "), 0, 0);
    static const QRegularExpression member(QStringLiteral("\\n\\| `([A-Za-z0-9]+)`"));
    for (auto it = member.globalMatch(table); it.hasNext();)
        documented.push_back(it.next().captured(1).toStdString());
    EXPECT_EQ(rows[0], documented);
    const auto column = [&](const char *name) {
        return static_cast<std::size_t>(std::find(rows[0].begin(), rows[0].end(), name) - rows[0].begin());
    };
    std::vector<std::string> names;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), rows[0].size()) << csv;
        names.push_back(rows[i][column("name")]);
        // Null values are written as empty cells. V3's dhcp is null, and every address here lies
        // in eth0's subnet, so all rows are reachable.
        EXPECT_EQ(rows[i][column("dhcp")], "");            // null
        EXPECT_EQ(rows[i][column("reachable")], "true");
        EXPECT_EQ(rows[i][column("httpPort")], "80");
    }
    // Names are looked up rather than indexed, because row order is not asserted.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(std::find(names.begin(), names.end(), c.readBack), names.end()) << csv;
    }
    // Printed to a terminal, camera text cannot drive it.
    DeviceRecord hostile = fixture(KindV3);
    // With the last argument true, writeListCsv writes for a terminal, and the expected text shows
    // controls as \x escapes.
    hostile.szName = "Evil\x1b]0;owned\x07";
    DeviceListModel one;
    one.addSighting(hostile);
    const std::string shown = written([&](std::FILE *out) {
        writeListCsv(out, one, reachabilityOfList(one, kAdapters), kAdapters, true);
    });
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
    EXPECT_NE(shown.find("Evil\\x1b]0;owned\\x07"), std::string::npos);
}

// info's text speaks in labels a person reads, not in record field names.
TEST(RecordOutput, CameraTextUsesReadableLabels)
{
    // Interface index 2 must show up as eth0 under "Heard on:".
    const std::string text = cameraText(fixture(KindR6), cameraContext(2, {}, kAdapters));
    for (const char *label : {"Family:", "IP address:", "Subnet mask:", "HTTP port:", "Web interface version:",
                              "Serial number:", "Heard on:", "Reachable:"})
        EXPECT_NE(text.find(label), std::string::npos) << label << "\n" << text;
    EXPECT_NE(text.find("eth0"), std::string::npos);
    for (const char *field : {"szIP", "szPwd", "IpAss", "nCnt"})
        EXPECT_EQ(text.find(field), std::string::npos) << field << "\n" << text;
}

} // namespace
