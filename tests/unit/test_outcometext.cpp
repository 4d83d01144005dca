/*
 * Checks how Outcome values become user-facing sentences and how field names become labels in each
 * language. The helpers fill in the value, detail, count, field, kind and not-carried list where
 * the Outcome factories do not. One table pins the exact English sentences. A sample list with one
 * outcome per form is then used to check three things: every code has a sample, every language
 * shows the sample's arguments and labels, and no other language gives back the English text. Two
 * label tests check the per-language labels, and check that a refused field is named by its label
 * at the start of the sentence.
 */
#include "tests/unit/TestSupport.h"
#include "core/DeviceFamily.h"
#include "core/Outcome.h"
#include "search/OutcomeText.h"

#include <gtest/gtest.h>


#include <string>
#include <vector>

namespace {

// Converts the QString to a UTF-8 std::string so that EXPECT_EQ can compare it with the UTF-8
// literals in the tables and print a readable difference on failure.
std::string textOf(const Outcome &outcome, Language language)
{
    return outcomeText(outcome, language).toStdString();
}

std::string labelOf(const std::string &field, Language language)
{
    return fieldLabel(field, language).toStdString();
}

// Outcomes with the arguments the factories of Outcome do not cover.
Outcome make(OutcomeCode code, std::string value, std::string detail = {}, int count = 0)
{
    // Starts from Outcome::of so whatever that factory sets stays in place, then overwrites only
    // value, detail and count; by default detail is empty and count is zero.
    Outcome o = Outcome::of(code);
    o.value = std::move(value);
    o.detail = std::move(detail);
    o.count = count;
    return o;
}

Outcome counted(OutcomeCode code, int count)
{
    // Puts the number in count with empty value and detail, the form AnswerTooLarge (65536 bytes)
    // and ListFull (2500) are read from.
    return make(code, {}, {}, count);
}

Outcome missing(std::string field)
{
    // The name goes into field, not value; the English table expects it shown raw, as in "holds no
    // P2PUID".
    Outcome o = Outcome::of(OutcomeCode::ValueMissing);
    o.field = std::move(field);
    return o;
}

Outcome unavailable(std::int32_t kind)
{
    // Only kind is set; the text names the family from this kind alone.
    Outcome o = Outcome::of(OutcomeCode::FamilyUnavailable);
    o.kind = kind;
    return o;
}

Outcome withNotCarried(Outcome outcome, std::int32_t kind, std::vector<std::string> fields)
{
    // The expected texts append one "; <label> not carried by <family> cameras" clause per listed
    // field, in list order: szName then IpAss gives the Name clause then the Network clause.
    outcome.kind = kind;
    outcome.notCarried = std::move(fields);
    return outcome;
}

TEST(OutcomeText, EnglishLines)
{
    struct Case {
        Outcome outcome;
        std::string text;
    };
    // sent(1) takes the singular sentence while sent(0) and sent(3) both take the plural. Address
    // fields add the hint about four numbers, Port gets its label but the plain "not a valid
    // value", and szDDnsUser, which has no label, appears under its own name.
    const Case cases[] = {
        {Outcome::sent(1), "the setting command was sent"},
        {Outcome::sent(3), "3 setting commands were sent"},
        {Outcome::sent(0), "0 setting commands were sent"},
        {Outcome::of(OutcomeCode::Accepted), "the camera accepted the settings"},
        {Outcome::of(OutcomeCode::InformationRead), "the information was read"},
        {Outcome::of(OutcomeCode::NothingToChange), "nothing changed, nothing was sent"},
        {Outcome::badField("szIP", "192.168.1.300"),
         "IP \"192.168.1.300\" is not a valid address (four numbers from 0 to 255 separated by "
         "dots); nothing was sent"},
        {Outcome::badField("szDnsServer2", "8.8.8"),
         "Secondary DNS \"8.8.8\" is not a valid address (four numbers from 0 to 255 separated "
         "by dots); nothing was sent"},
        {Outcome::badField("Port", "70000"),
         "HTTP Port \"70000\" is not a valid value; nothing was sent"},
        {Outcome::badField("szDDnsUser", "x y"),
         "szDDnsUser \"x y\" is not a valid value; nothing was sent"},
        {make(OutcomeCode::BadCameraAddress, "10.0.0"),
         "the camera's address \"10.0.0\" is not a valid IPv4 address"},
        {Outcome::of(OutcomeCode::CameraRefused),
         "the camera did not accept the settings: its answer did not say ok"},
        {Outcome::of(OutcomeCode::CredentialsRefused),
         "the camera refused the user name or password"},
        {Outcome::httpStatus(401), "the camera answered HTTP 401"},
        // NoConnection: the wait wins over a reason; without either only the place is left.
        {make(OutcomeCode::NoConnection, "10.0.0.5:80", {}, 5),
         "no connection to 10.0.0.5:80 within 5 s"},
        {make(OutcomeCode::NoConnection, "10.0.0.5:80", "Connection refused", 5),
         "no connection to 10.0.0.5:80 within 5 s"},
        {Outcome::noConnection("10.0.0.5:80", "Connection refused"),
         "no connection to 10.0.0.5:80: Connection refused"},
        {Outcome::noConnection("10.0.0.5:80"), "no connection to 10.0.0.5:80"},
        {Outcome::timedOut(4), "the camera did not answer within 4 s"},
        {make(OutcomeCode::TimedOut, "10.0.0.5", {}, 4),
         "the camera at 10.0.0.5 did not answer within 4 s"},
        {Outcome::of(OutcomeCode::NoAnswer), "the camera did not answer"},
        {make(OutcomeCode::NoAnswer, "10.0.0.5"),
         "the camera at 10.0.0.5 closed the connection without answering"},
        {counted(OutcomeCode::AnswerTooLarge, 65536),
         "the camera's answer is larger than 65536 bytes"},
        {Outcome::of(OutcomeCode::TruncatedAnswer), "the camera's answer ended too early"},
        {Outcome::malformed("no status line"), "the camera's answer is malformed: no status line"},
        // The camera's own line goes in as it came, "%" signs included.
        {Outcome::malformed("status line `HTTP/1.1 %1 %2`"),
         "the camera's answer is malformed: status line `HTTP/1.1 %1 %2`"},
        {missing("P2PUID"),
         "the camera's answer holds no P2PUID"},
        {make(OutcomeCode::SendFailed, {}, "Network is unreachable"),
         "the command could not be sent: Network is unreachable"},
        {Outcome::of(OutcomeCode::SendFailed), "the command could not be sent"},
        {Outcome::of(OutcomeCode::NotFound), "the camera is no longer in the list"},
        {Outcome::of(OutcomeCode::Busy), "another camera operation is still running"},
        // The family's name as typed, not its list caption (" V3", "Q6").
        {unavailable(KindR6),
         "the R6 search is not running"},
        {unavailable(KindV3),
         "the V3 search is not running"},
        {withNotCarried(Outcome::of(OutcomeCode::NothingToChange), KindV3, {"szName"}),
         "nothing changed, nothing was sent; Name not carried by V3 cameras"},
        {withNotCarried(Outcome::sent(1), KindV, {"szName", "IpAss"}),
         "the setting command was sent; Name not carried by V cameras; Network not carried by V "
         "cameras"},
        // Texts from the camera or the system go in as they are, "%" signs included.
        {Outcome::badField("szGateway", "%2.1.%1"),
         "Gateway \"%2.1.%1\" is not a valid address (four numbers from 0 to 255 separated by "
         "dots); nothing was sent"},
        {Outcome::noConnection("cam:80", "error %1 %2"), "no connection to cam:80: error %1 %2"},
    };
    // Each row is traced by its expected sentence, so a failure points straight at the row that
    // broke.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textOf(c.outcome, Language::English), c.text);
    }
}

// One outcome of each form, with the arguments that must show in its text in every language.
struct Sample {
    Outcome outcome;
    std::vector<std::string> shown;          // argument texts, as given
    std::vector<std::string> labelledFields; // fields whose label in the language must show
};

// The port travels in count and the reason in detail; its sample expects the family name, 3565 and
// "Address in use" all to appear.
Outcome portUnavailable(std::int32_t kind, int port, std::string why)
{
    Outcome o = Outcome::of(OutcomeCode::PortUnavailable);
    o.kind = kind;
    o.count = port;
    o.detail = std::move(why);
    return o;
}

Outcome cameraField(std::string field, std::string value)
{
    // Built through badField so field and value are filled as for a refused edit, then the code is
    // switched to BadCameraField; its sample value is an escape sequence, which must still appear
    // as given.
    Outcome o = Outcome::badField(std::move(field), std::move(value));
    o.code = OutcomeCode::BadCameraField;
    return o;
}

std::vector<Sample> samples()
{
    // Codes with variants appear once per variant (with or without value, detail or count).
    // PartlyApplied shows no raw argument: its comma list "szIP,Port" must come out as the labels
    // of both fields. Flooded from many senders shows only the count.
    return {
        {Outcome::sent(1), {}, {}},
        {Outcome::sent(7), {"7"}, {}},
        {Outcome::of(OutcomeCode::Accepted), {}, {}},
        {Outcome::of(OutcomeCode::InformationRead), {}, {}},
        {Outcome::of(OutcomeCode::NothingToChange), {}, {}},
        {Outcome::badField("szSubMask", "255.255.0"), {"255.255.0"}, {"szSubMask"}},
        {Outcome::badField("Port", "99999"), {"99999"}, {"Port"}},
        {make(OutcomeCode::BadCameraAddress, "10.1.2"), {"10.1.2"}, {}},
        {cameraField("szGateway", "\x1b[31m"), {"\x1b[31m"}, {"szGateway"}},
        {Outcome::of(OutcomeCode::CameraRefused), {}, {}},
        {Outcome::of(OutcomeCode::CredentialsRefused), {}, {}},
        {Outcome::httpStatus(404), {"404"}, {}},
        {make(OutcomeCode::NoConnection, "10.0.0.9:8600", {}, 9),
         {"10.0.0.9:8600", "9"},
         {}},
        {Outcome::noConnection("10.0.0.9:8600", "Host unreachable"),
         {"10.0.0.9:8600", "Host unreachable"},
         {}},
        {Outcome::noConnection("10.0.0.9:8600"), {"10.0.0.9:8600"}, {}},
        {Outcome::timedOut(6), {"6"}, {}},
        {make(OutcomeCode::TimedOut, "10.0.0.8", {}, 6),
         {"10.0.0.8", "6"},
         {}},
        {Outcome::of(OutcomeCode::NoAnswer), {}, {}},
        {make(OutcomeCode::NoAnswer, "10.0.0.8"), {"10.0.0.8"}, {}},
        {counted(OutcomeCode::AnswerTooLarge, 12345), {"12345"}, {}},
        {Outcome::of(OutcomeCode::TruncatedAnswer), {}, {}},
        {Outcome::malformed("Content-Length -1"), {"Content-Length -1"}, {}},
        {missing("P2PUID"), {"P2PUID"}, {}},
        {make(OutcomeCode::SendFailed, {}, "No route"), {"No route"}, {}},
        {Outcome::of(OutcomeCode::SendFailed), {}, {}},
        {Outcome::of(OutcomeCode::NotFound), {}, {}},
        {make(OutcomeCode::AmbiguousCamera, "aa:bb:cc:dd:ee:ff", "eth0, eth1"), {"aa:bb:cc:dd:ee:ff", "eth0, eth1"}, {}},
        {Outcome::of(OutcomeCode::Busy), {}, {}},
        {unavailable(KindR3), {"R3"}, {}},
        {portUnavailable(KindV, 3565, "Address in use"), {"V", "3565", "Address in use"}, {}},
        {make(OutcomeCode::Flooded, "10.9.9.9 (41000)", {}, 52000), {"52000", "10.9.9.9 (41000)"}, {}},
        {make(OutcomeCode::Flooded, {}, {}, 295721), {"295721"}, {}}, // from many senders: none named
        {counted(OutcomeCode::ListFull, 2500), {"2500"}, {}},
        {make(OutcomeCode::NoAnswerAtAll, "sudo ufw allow camfinder"), {"sudo ufw allow camfinder"}, {}},
        {make(OutcomeCode::ReceiveBufferSmall, "sysctl -w net.core.rmem_max=4194304", {}, 416),
         {"416", "sysctl -w net.core.rmem_max=4194304"}, {}},
        {Outcome::of(OutcomeCode::Confirmed), {}, {}},
        {Outcome::of(OutcomeCode::NotApplied), {}, {}},
        {make(OutcomeCode::PartlyApplied, "szIP,Port"), {}, {"szIP", "Port"}},
        {make(OutcomeCode::NotSeen, "192.168.5.20", "reachable", 10), {"10", "192.168.5.20"}, {}},
        {make(OutcomeCode::NotSeen, "10.77.0.20", {}, 60), {"60", "10.77.0.20"}, {}},
        {withNotCarried(Outcome::httpStatus(500), KindR6, {"szName", "szDnsServer"}),
         {"500", "R6"},
         {"szName", "szDnsServer"}},
    };
}

TEST(OutcomeText, EveryCodeInEveryLanguageCarriesItsArguments)
{
    const std::vector<Sample> all = samples();
    // Every code has a sample, so a new code cannot go without a text unnoticed.
    for (int code = 0; code <= static_cast<int>(kLastOutcomeCode); ++code) {
        // Walks every integer from 0 to kLastOutcomeCode, so the codes are taken as one unbroken
        // range starting at 0; a code counts as sampled if any sample carries it.
        bool sampled = false;
        for (const Sample &s : all)
            sampled = sampled || static_cast<int>(s.outcome.code) == code;
        EXPECT_TRUE(sampled) << "no sample for code " << code;
    }

    for (const Sample &s : all) {
        // kLanguages includes English, so the English text is checked for its arguments here as
        // well.
        for (Language language : kLanguages) {
            const QString text = outcomeText(s.outcome, language);
            const std::string utf8 = text.toStdString();
            SCOPED_TRACE(codeOfLanguage(language).toStdString() + ": " + utf8);
            // The arguments are matched against the QString itself; labels below are matched in
            // the UTF-8 copy.
            expectShown(text, s.shown);
            // The label is looked up in the same language as the text, so a text that shows the
            // raw field name instead of its translation fails here.
            for (const std::string &field : s.labelledFields)
                EXPECT_NE(utf8.find(labelOf(field, language)), std::string::npos)
                    << "missing label of " << field;
        }
    }
}

TEST(OutcomeText, OtherLanguagesAreTranslated)
{
    // Only checks that each non-English text differs from the English one; it does not check the
    // wording, so an untranslated entry that fell back to English would be caught.
    for (const Sample &s : samples()) {
        const std::string english = textOf(s.outcome, Language::English);
        for (Language language : kLanguages) {
            if (language == Language::English)
                continue;
            SCOPED_TRACE(codeOfLanguage(language).toStdString() + ": " + english);
            EXPECT_NE(textOf(s.outcome, language), english);
        }
    }
}

TEST(OutcomeText, FieldLabels)
{
    struct Case {
        std::string field;
        Language language;
        std::string label;
    };
    // Labels differ per language even for one field: Port is "HTTP Port" in English, "端口" in
    // Simplified and "HTTP端口" in Traditional Chinese. bDnsServerAuto shares the DNS label, and the
    // empty field maps to the empty string.
    const Case cases[] = {
        {"szIP", Language::English, "IP"},
        {"szIP", Language::Korean, "IP주소"},
        {"szSubMask", Language::Portuguese, "Sub-máscara"},
        {"szGateway", Language::Turkish, "Ağ geçidi"},
        {"szDnsServer", Language::ChineseSimplified, "主DNS服务器"},
        {"szDnsServer2", Language::ChineseTraditional, "備用DNS服務器"},
        {"szName", Language::Turkish, "Ad"},
        {"Port", Language::English, "HTTP Port"},
        {"Port", Language::ChineseSimplified, "端口"},
        {"Port", Language::ChineseTraditional, "HTTP端口"},
        {"IpAss", Language::Korean, "연결방식"},
        {"IpAss", Language::Portuguese, "Rede"},
        {"bDnsServerAuto", Language::English, "DNS"},
        // A field the page does not show keeps its own name.
        {"szDDnsServer", Language::Korean, "szDDnsServer"},
        {"", Language::English, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field + " " + codeOfLanguage(c.language).toStdString());
        EXPECT_EQ(labelOf(c.field, c.language), c.label);
    }
}

TEST(OutcomeText, RefusedFieldIsNamedByTheLanguagesLabel)
{
    struct Case {
        Language language;
        std::string start;
    };
    const Case cases[] = {
        {Language::Turkish, "Ağ geçidi \"1.2.3\""},
        {Language::ChineseSimplified, "网关 \"1.2.3\""},
        {Language::Korean, "게이트웨이 \"1.2.3\""},
    };
    for (const Case &c : cases) {
        // The same refused gateway is rendered in each language, and the sentence must open with
        // that language's label followed by the quoted value.
        const std::string text = textOf(Outcome::badField("szGateway", "1.2.3"), c.language);
        // rfind with start position 0 can only match at the very beginning, so a result of 0 is a
        // prefix test.
        EXPECT_EQ(text.rfind(c.start, 0), 0u) << text;
    }
}

} // namespace
