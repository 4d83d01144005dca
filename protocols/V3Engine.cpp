/*
 * Lists V3 cameras from broadcast discovery answers and applies settings over HTTP. apply first
 * records the fields the request cannot carry and runs check. It then chains two GETs: the
 * settings page and, only when that body contains "ok", the reboot page. Every way a setting ends
 * passes through finish, which stamps the family and the recorded field names on the outcome
 * before applyFinished is emitted.
 */
#include "protocols/V3Engine.h"

#include "core/AddressText.h"
#include "core/HttpGetter.h"
#include "protocols/InterfaceSend.h"
#include "protocols/V3Codec.h"

#include <QUdpSocket>

V3Engine::V3Engine(DeviceListModel *list, QUdpSocket *socket, HttpGetter *http, QObject *parent)
    : CameraEngine(KindV3, list, parent), m_socket(socket), m_http(http)
{
    receiveFrom(m_socket);
}

void V3Engine::sendDiscovery(const SendInterfaces &interfaces)
{
    sendBroadcastOn(*m_socket, encodeV3Search(), family().cameraPort, interfaces.broadcast);
}

void V3Engine::finish(Outcome outcome)
{
    outcome.kind = KindV3;
    outcome.notCarried = m_notCarried;
    emit applyFinished(outcome);
}

std::optional<Outcome> V3Engine::check(const DeviceRecord &current, const DeviceRecord &edited) const
{
    std::optional<Outcome> out;
    // The order decides which refusal is reported: nothing to change first, then a bad edited
    // address, then a current IP that is not dotted.
    if (!v3SettingsDiffer(current, edited)) {
        out = Outcome::of(OutcomeCode::NothingToChange);
    } else if (const auto bad = firstBadAddress(edited)) {
        out = Outcome::badField(bad->field, bad->value);
    } else if (!bytesFromDotted(current.szIP)) {
        // The camera's own address must be sound before a request is addressed to it.
        out = Outcome::of(OutcomeCode::BadCameraAddress);
        out->value = current.szIP;
    }
    if (out) {
        out->kind = KindV3;
        // A refusal still reports the edited fields the request would have left out.
        out->notCarried = notCarriedBy(current, edited);
    }
    return out;
}

std::vector<std::string> V3Engine::notCarriedBy(const DeviceRecord &current, const DeviceRecord &edited)
{
    // The request sets a fixed address and has no name or DNS mode.
    return changedFields(current, edited, {"szName", "IpAss", "bDnsServerAuto"});
}

void V3Engine::apply(const DeviceRecord &current, const DeviceRecord &edited,
                     const Credentials &credentials)
{
    // Stored before the check, so a refusal ended through finish also carries it.
    m_notCarried = notCarriedBy(current, edited);
    if (const std::optional<Outcome> refusal = check(current, edited))
        return finish(*refusal);
    // Built now because current is a reference the asynchronous callbacks cannot rely on; the
    // lambda captures its own copy of the URL.
    const std::string reboot = v3RebootUrl(current, credentials);
    m_http->get(v3SettingsUrl(current, edited, credentials), [this, reboot](HttpResult settings) {
        if (!settings.ok)
            return finish(settings.failure);
        // Any body containing "ok" anywhere counts as accepted, and the search is case-sensitive.
        if (settings.text.find("ok") == std::string::npos)
            return finish(Outcome::of(OutcomeCode::CameraRefused));
        // The settings take effect at the reboot; its answer does not matter.
        m_http->get(reboot, [this](HttpResult) { finish(Outcome::of(OutcomeCode::Accepted)); });
    });
}

bool V3Engine::handleDatagram(QByteArrayView data, const Arrival &arrival)
{
    std::optional<DeviceRecord> info = decodeV3Answer(data);
    if (info)
        list().addSighting(std::move(*info), arrival);
    return info.has_value();
}
