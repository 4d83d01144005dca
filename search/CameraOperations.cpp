/*
 * Runs HTTP exchanges with one camera at a time: the V3 settings change, and the information query
 * that reads a camera's P2P UID and, for V3, also its version, device id and Wi-Fi MAC. One m_busy
 * flag covers both operations, so a request made while another runs is answered at once as failed.
 * The information query keeps its callback and a working copy of the record in members; store
 * writes each value read into that copy and into the listed entry, and finishInfo clears the flag
 * and hands the copy back once.
 */
#include "search/CameraOperations.h"

#include "core/Base64.h"
#include "core/CameraHttp.h"
#include "protocols/uSearchV3.h"
#include "search/EditedRecord.h"


namespace {

constexpr int kR3AnswerLines = 31;
constexpr const char *kBusy = "another camera exchange is still running";

// The camera's own address must be sound before a request is addressed to it.
bool addressable(const TDevInfo &dev)
{
    // Requests are built only when the current IP parses as a dotted address.
    return bytesFromDotted(dev.szIP).has_value();
}

std::string notAddressable(const TDevInfo &dev)
{
    return "the camera's address \"" + dev.szIP + "\" is not a valid IPv4 address";
}

} // namespace

CameraOperations::CameraOperations(DeviceListModel *list, QObject *parent)
    : QObject(parent), m_list(list), m_http(new HttpGetter(this)), m_raw(new RawExchange(this))
{
}

CameraOperations::~CameraOperations() = default;

void CameraOperations::setV3(const TDevInfo &entry, const TDevInfo &edited,
                             const Credentials &credentials, std::function<void(ApplyResult)> done)
{
    ApplyResult result;
    // The checks run in this order and each replies without sending anything and without taking
    // m_busy: busy, nothing changed, bad edited address, unaddressable camera.
    if (m_busy) {
        result.status = ApplyResult::Failed;
        result.reason = kBusy;
        return done(result);
    }
    if (!v3SettingsDiffer(edited, entry))
        return done(result); // NothingToSend
    // Edited addresses are checked before the camera's own, so a typing error is reported as
    // BadAddress rather than as an unreachable camera.
    if (std::string bad = firstBadAddress(edited, true, true); !bad.empty()) {
        result.status = ApplyResult::BadAddress;
        result.badField = bad;
        return done(result);
    }
    if (!addressable(entry)) {
        result.status = ApplyResult::Failed;
        result.reason = notAddressable(entry);
        return done(result);
    }
    // From here on every path clears m_busy before calling done.
    m_busy = true;
    // The reboot URL is built now from entry and captured by value, as the callback runs after
    // setV3 has returned.
    const std::string reboot = v3RebootUrl(entry, credentials.user, credentials.password);
    m_http->get(v3SettingsUrl(edited, entry, credentials.user, credentials.password),
                [this, reboot, done](HttpOutcome settings) {
                    ApplyResult r;
                    if (!settings.ok) {
                        m_busy = false;
                        r.status = ApplyResult::Failed;
                        r.reason = settings.reason;
                        return done(r);
                    }
                    // Any occurrence of "ok" in the answer is taken as acceptance.
                    if (settings.text.find("ok") == std::string::npos) {
                        m_busy = false;
                        r.status = ApplyResult::Refused;
                        r.reason = "its answer did not say ok";
                        return done(r);
                    }
                    // The settings take effect at the reboot; its answer does not matter.
                    m_http->get(reboot, [this, done](HttpOutcome) {
                        // The flag is cleared before done, so done may start another exchange.
                        m_busy = false;
                        ApplyResult accepted;
                        accepted.status = ApplyResult::Accepted;
                        done(accepted);
                    });
                });
}

void CameraOperations::queryInformation(const TDevInfo &entry, const Credentials &credentials,
                                        std::function<void(InfoResult)> done)
{
    // A busy refusal leaves m_result and m_infoDone alone, as they belong to the running query.
    if (m_busy)
        return done({false, kBusy, {}, entry});
    if (!addressable(entry))
        return done({false, notAddressable(entry), {}, entry});
    // Every family's query uses trimmed credentials.
    const Credentials c{trimmed(credentials.user), trimmed(credentials.password)};
    m_busy = true;
    // m_result starts as a copy of entry; each value read is written into it and returned by
    // finishInfo.
    m_result = entry;
    m_infoDone = std::move(done);
    switch (entry.nDevType) {
    case KindV3:
        return infoV3(entry, c);
    case KindR3:
        return infoR3(entry, c);
    case KindV:
        return infoV(entry, c);
    default:
        // Kinds without a query still pass through finishInfo, which clears the m_busy set above.
        return finishInfo(false, "this camera family has no information query");
    }
}

void CameraOperations::store(const TDevInfo &entry, const std::function<void(TDevInfo &)> &change)
{
    // The working copy and the listed entry, found by kind and MAC, get the same change.
    change(m_result);
    m_list->update(entry.nDevType, entry.szMac, [&](TDevInfo &r) {
        change(r);
        return true;
    });
}

void CameraOperations::finishInfo(bool ok, std::string reason, std::string warning)
{
    m_busy = false;
    // std::exchange empties m_infoDone before the call, so a second finishInfo does nothing and
    // done may start a new query without its callback being overwritten.
    if (auto done = std::exchange(m_infoDone, nullptr))
        done({ok, std::move(reason), std::move(warning), m_result});
}

void CameraOperations::infoV3(const TDevInfo &entry, const Credentials &c)
{
    const std::string query = "?user=" + percentEncoded(c.user) + "&pwd=" + percentEncoded(c.password);
    // The same credential query string serves both requests and is captured by value for the
    // second.
    m_http->get(cameraUrl(entry, "/gettutkinfo.cgi" + query), [this, entry, query](HttpOutcome tutk) {
        if (!tutk.ok)
            return finishInfo(false, tutk.reason);
        // Only a non-empty answer is searched for uid; an empty one leaves the Uid unchanged.
        if (!tutk.text.empty()) {
            const std::string uid = ExtractValue(tutk.text, "uid");
            store(entry, [&](TDevInfo &r) { r.Uid = uid; });
        }
        m_http->get(cameraUrl(entry, "/get_status.cgi" + query), [this, entry](HttpOutcome status) {
            if (!status.ok)
                return finishInfo(false, status.reason);
            // A status answer containing "Failed" still finishes as success with a warning; the
            // UID already stored stays.
            if (status.text.find("Failed") != std::string::npos)
                return finishInfo(true, {},
                                  "the camera's status answer said Failed; version, device id "
                                  "and Wi-Fi MAC were not read");
            const std::string version = ExtractValue(status.text, "sys_ver");
            const std::string deviceId = ExtractValue(status.text, "deviceid");
            const std::string wifi = ExtractValue(status.text, "wifimac");
            store(entry, [&](TDevInfo &r) {
                r.szVersion = version;
                r.DeviceID = deviceId;
                r.szWifiMac = wifi;
            });
            finishInfo(true);
        });
    });
}

void CameraOperations::infoR3(const TDevInfo &entry, const Credentials &c)
{
    // entry and c are captured by value because the builder is used in callbacks that run later.
    const auto request = [entry, c](const char *cmd) {
        return rawCameraRequest(std::string("/cgi-bin/hi3510/param.cgi?cmd=") + cmd, entry.szIP,
                                c.user, c.password);
    };
    const auto takeUid = [this, entry](const std::string &joined) {
        // An answer counts only when it contains the 200 OK status line.
        if (joined.find("HTTP/1.1 200 OK") == std::string::npos)
            return false;
        const std::string uid = ExtractValue(joined, "p2p_uid");
        store(entry, [&](TDevInfo &r) { r.Uid = uid; });
        return true;
    };
    m_raw->open(entry.szIP, entry.Port, [this, request, takeUid](HttpOutcome opened) {
        if (!opened.ok)
            return finishInfo(false, opened.reason);
        m_raw->exchange(request("getp2pattr"), kR3AnswerLines,
                        [this, request, takeUid](HttpOutcome first) {
                            if (!first.ok)
                                return finishInfo(false, first.reason);
                            if (takeUid(first.text))
                                return finishInfo(true);
                            // Some firmware only knows the other spelling; ask on the same
                            // connection and read both answers together.
                            m_raw->exchange(
                                request("gettp2pattr"), kR3AnswerLines,
                                [this, takeUid, joined = first.text](HttpOutcome second) {
                                    // The first answer lacked the status line, so the joined text
                                    // lets the second answer's status line count together with a
                                    // UID from either answer.
                                    if (takeUid(joined + second.text))
                                        return finishInfo(true);
                                    finishInfo(false, "the camera did not answer HTTP/1.1 200 OK "
                                                      "to the P2P query");
                                });
                        });
    });
}

void CameraOperations::infoV(const TDevInfo &entry, const Credentials &c)
{
    const std::string url =
        cameraUrl(entry, "/get_p2p.cgi?user=" + percentEncoded(c.user) + "&pwd=" + percentEncoded(c.password));
    m_http->get(url, [this, entry](HttpOutcome answer) {
        if (!answer.ok)
            return finishInfo(false, answer.reason);
        if (answer.text.find("P2PUID") == std::string::npos)
            return finishInfo(false, "the camera's answer holds no P2PUID");
        // The UID is up to 20 characters starting three past the first '=' of the whole answer:
        // with '=' at index 10 it is read from index 13; with fewer than three characters from '='
        // to the end it is empty.
        const std::size_t eq = answer.text.find('=');
        const std::string uid =
            eq == std::string::npos || eq + 3 > answer.text.size() ? std::string()
                                                                   : answer.text.substr(eq + 3, 20);
        store(entry, [&](TDevInfo &r) { r.Uid = uid; });
        finishInfo(true);
    });
}
