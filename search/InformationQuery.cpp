#include "search/InformationQuery.h"

#include "core/AddressText.h"
#include "core/CameraHttp.h"
#include "core/DeviceFamily.h"
#include "core/HttpGetter.h"
#include "core/RawExchange.h"
#include "core/TextFields.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace {

constexpr int kR3AnswerLines = 31;

constexpr std::string_view kR3Accepted = "HTTP/1.1 200 OK";

// The head of a raw answer whose status line is lines[first]: up to the empty line.
HttpHead rawHeadFrom(const std::vector<std::string> &lines, std::size_t first)
{
    std::size_t end = first;
    while (end < lines.size() && !lines[end].empty())
        ++end;
    return readHttpHead(std::span<const std::string>(lines).subspan(first, end - first));
}

// The UID in a V camera's answer `P2PUID= "VSIM-000042-ABCDEFGH";`: after the key, '=', blanks
// and the opening quote, at most 20 characters, ending early at a closing quote or line end.
// Nothing when no "P2PUID" in the answer is followed by '='.
std::optional<std::string> p2pUidOfVAnswer(std::string_view answer)
{
    constexpr std::string_view key = "P2PUID";
    constexpr std::size_t kUidLength = 20;
    for (std::size_t at = answer.find(key); at != std::string_view::npos;
         at = answer.find(key, at + 1)) {
        std::string_view rest = answer.substr(at + key.size());
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        if (rest.empty() || rest.front() != '=')
            continue;
        rest.remove_prefix(1);
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        if (!rest.empty() && rest.front() == '"')
            rest.remove_prefix(1);
        rest = rest.substr(0, std::min(rest.find_first_of("\"\r\n"), kUidLength));
        return std::string(rest);
    }
    return std::nullopt;
}

// A V camera that does not take the user name and password answers with an error text
// instead of the P2PUID line.
bool readsAsRefusal(std::string_view answer)
{
    std::string lower(answer);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const std::string_view word : {"fail", "error", "denied", "unauthori"})
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

} // namespace

InformationQuery::InformationQuery(DeviceListModel *list, HttpGetter *http, QObject *parent)
    : QObject(parent), m_list(list), m_http(http), m_raw(new RawExchange(this))
{
}

void InformationQuery::start(const DeviceRecord &entry, const Credentials &credentials)
{
    m_result = entry;
    m_running = true;
    // The camera's own address must be sound before a request is addressed to it.
    if (!bytesFromDotted(entry.szIP)) {
        Outcome out = Outcome::of(OutcomeCode::BadCameraAddress);
        out.value = entry.szIP;
        return finish(out);
    }
    const Credentials c{trimmed(credentials.user), trimmed(credentials.password)};
    switch (entry.nDevType) {
    case KindV3:
        return queryV3(c);
    case KindR3:
        return queryR3(c);
    case KindV:
        return queryV(c);
    default: {
        Outcome out = Outcome::of(OutcomeCode::FamilyUnavailable);
        out.kind = entry.nDevType;
        return finish(out);
    }
    }
}

void InformationQuery::abort()
{
    m_running = false;
    m_raw->close();
}

void InformationQuery::store(const std::function<void(DeviceRecord &)> &change)
{
    change(m_result);
    m_list->update(m_result.nDevType, m_result.szMac, [&](DeviceRecord &r) {
        change(r);
        return true;
    });
}

void InformationQuery::finish(Outcome outcome)
{
    if (!m_running)
        return;
    m_running = false;
    m_raw->close();
    outcome.kind = m_result.nDevType;
    emit finished(outcome, m_result);
}

void InformationQuery::queryV3(const Credentials &c)
{
    const std::string query = "?user=" + percentEncoded(c.user) + "&pwd=" + percentEncoded(c.password);
    const DeviceRecord entry = m_result;
    m_http->get(cameraUrl(entry, "/gettutkinfo.cgi" + query), [this, entry, query](HttpResult tutk) {
        if (!tutk.ok)
            return finish(tutk.failure);
        std::string uid;
        if (!tutk.text.empty()) {
            uid = extractValue(tutk.text, "uid");
            store([&](DeviceRecord &r) { r.Uid = uid; });
        }
        m_http->get(cameraUrl(entry, "/get_status.cgi" + query), [this, uid](HttpResult status) {
            if (!status.ok)
                return finish(status.failure);
            // The camera says "Failed" when it does not take the user name and password.
            if (status.text.find("Failed") != std::string::npos)
                return finish(Outcome::of(OutcomeCode::CredentialsRefused));
            const std::string version = extractValue(status.text, "sys_ver");
            const std::string deviceId = extractValue(status.text, "deviceid");
            const std::string wifi = extractValue(status.text, "wifimac");
            store([&](DeviceRecord &r) {
                r.szVersion = version;
                r.DeviceID = deviceId;
                r.szWifiMac = wifi;
            });
            if (uid.empty()) {
                Outcome out = Outcome::of(OutcomeCode::ValueMissing);
                out.field = "uid";
                return finish(out);
            }
            finish(Outcome::of(OutcomeCode::InformationRead));
        });
    });
}

void InformationQuery::queryR3(const Credentials &c)
{
    const DeviceRecord entry = m_result;
    const auto request = [entry, c](const char *cmd) {
        return rawCameraRequest(std::string("/cgi-bin/hi3510/param.cgi?cmd=") + cmd, entry.szIP,
                                c.user, c.password);
    };
    // After a 200 OK the UID is stored as read; an answer cut off before it, or one the UID
    // cannot be read from (compressed, malformed), is no success.
    const auto takeUid = [this](const std::string &joined,
                                const std::vector<std::string> &lines) -> std::optional<Outcome> {
        if (joined.find(kR3Accepted) == std::string::npos)
            return std::nullopt;
        const auto accepted = std::find_if(lines.begin(), lines.end(), [](const std::string &line) {
            return line.starts_with(kR3Accepted);
        });
        if (accepted != lines.end()) {
            const HttpHead head = rawHeadFrom(lines, static_cast<std::size_t>(accepted - lines.begin()));
            if (!head.malformed.empty())
                return Outcome::malformed(head.malformed);
        }
        const std::string uid = extractValue(joined, "p2p_uid");
        store([&](DeviceRecord &r) { r.Uid = uid; });
        return Outcome::of(uid.empty() ? OutcomeCode::TruncatedAnswer : OutcomeCode::InformationRead);
    };
    // Neither spelling was answered with 200 OK: say what the camera said to the first one,
    // whose status line is the first line read.
    const auto failure = [](const std::string &joined, const std::vector<std::string> &firstLines) {
        if (joined.empty())
            return Outcome::of(OutcomeCode::NoAnswer);
        const HttpHead head = rawHeadFrom(firstLines, 0);
        if (head.status == 0)
            return Outcome::malformed(head.malformed);
        if (head.status == 401)
            return Outcome::of(OutcomeCode::CredentialsRefused);
        return Outcome::httpStatus(head.status);
    };
    m_raw->open(entry.szIP, entry.Port, [this, request, takeUid, failure](HttpResult opened) {
        if (!opened.ok)
            return finish(opened.failure);
        m_raw->exchange(
            request("getp2pattr"), kR3AnswerLines, [this, request, takeUid, failure](HttpResult first) {
                if (!first.ok)
                    return finish(first.failure);
                if (const auto read = takeUid(first.text, first.lines))
                    return finish(*read);
                // Some firmware only knows the other spelling; ask on the same connection and
                // read both answers together.
                m_raw->exchange(request("gettp2pattr"), kR3AnswerLines,
                                [this, takeUid, failure, first](HttpResult second) {
                                    const std::string both = first.text + second.text;
                                    std::vector<std::string> lines = first.lines;
                                    lines.insert(lines.end(), second.lines.begin(), second.lines.end());
                                    if (const auto read = takeUid(both, lines))
                                        return finish(*read);
                                    finish(failure(both, first.lines));
                                });
            });
    });
}

void InformationQuery::queryV(const Credentials &c)
{
    const std::string url = cameraUrl(m_result, "/get_p2p.cgi?user=" + percentEncoded(c.user) +
                                                    "&pwd=" + percentEncoded(c.password));
    m_http->get(url, [this](HttpResult answer) {
        if (!answer.ok)
            return finish(answer.failure);
        const std::optional<std::string> uid = p2pUidOfVAnswer(answer.text);
        if (!uid) {
            if (readsAsRefusal(answer.text))
                return finish(Outcome::of(OutcomeCode::CredentialsRefused));
            Outcome out = Outcome::of(OutcomeCode::ValueMissing);
            out.field = "P2PUID";
            return finish(out);
        }
        store([&](DeviceRecord &r) { r.Uid = *uid; });
        finish(Outcome::of(OutcomeCode::InformationRead));
    });
}
