/*
 * Runs R6 discovery, queries and settings over one broadcast socket owned elsewhere. Every
 * datagram the base class receives is decoded here. Discovery answers add sightings, while the
 * three query answers are merged by MAC into an entry already listed and reported through
 * queryAnswered. Queries and modify requests are broadcast to the family's camera port.
 */
#include "protocols/R6Engine.h"

#include "protocols/InterfaceSend.h"

#include <QTimer>
#include <QUdpSocket>

R6Engine::R6Engine(DeviceListModel *list, QUdpSocket *socket, QObject *parent)
    : CameraEngine(KindR6, list, parent), m_socket(socket)
{
    receiveFrom(m_socket);
}

void R6Engine::sendDiscovery(const SendInterfaces &interfaces)
{
    sendBroadcastOn(*m_socket, encodeR6Search(), family().cameraPort, interfaces.broadcast);
}

void R6Engine::sendQuery(const DeviceRecord &dev, std::uint16_t cmd)
{
    sendBroadcast(*m_socket, encodeR6Query(dev, cmd), family().cameraPort);
}

void R6Engine::queryDevice(const DeviceRecord &dev)
{
    sendQuery(dev, R6ExtraParams);
    // dev is captured by value, so the delayed queries do not depend on the caller's record. With
    // this as the context object, the timers are dropped if the engine is destroyed first.
    QTimer::singleShot(10, this, [this, dev] { sendQuery(dev, R6SoftVersion); });
    QTimer::singleShot(110, this, [this, dev] { sendQuery(dev, R6WebVersion); });
}

std::optional<Outcome> R6Engine::check(const DeviceRecord &current, const DeviceRecord &edited) const
{
    return refusalIn(encodeR6Modify(current, edited));
}

void R6Engine::apply(const DeviceRecord &current, const DeviceRecord &edited, const Credentials &)
{
    const SettingCommands commands = encodeR6Modify(current, edited);
    // Its DNS choice follows the address mode, which the command carries: nothing is left out.
    const int onlyInterface = arrivalInterface(current);
    // The lambda reports success when the broadcast sent at least one byte.
    finishUdpSetting(commands, *m_socket, [&](const QByteArray &datagram) {
        return sendBroadcast(*m_socket, datagram, family().cameraPort, onlyInterface) > 0;
    });
}

bool R6Engine::handleDatagram(QByteArrayView data, const Arrival &arrival)
{
    DeviceRecord answer;
    // Set only for the three query answers; the discovery and ignored cases return before merge is
    // used.
    bool (*merge)(DeviceRecord &, const DeviceRecord &) = nullptr;
    const R6Answer kind = decodeR6Datagram(data, answer);
    switch (kind) {
    case R6Answer::Discovery:
        list().addSighting(std::move(answer), arrival);
        return true;
    case R6Answer::ExtraParams:
        merge = r6MergeExtraParams;
        break;
    case R6Answer::SoftVersion:
        merge = r6MergeSoftVersion;
        break;
    case R6Answer::WebVersion:
        merge = r6MergeWebVersion;
        break;
    case R6Answer::Ignored:
        return false;
    }
    bool changed = false;
    // update looks up the entry by KindR6 and the answer's MAC. An answer for a device not in the
    // list reaches no entry, so nothing is merged or emitted, yet the datagram still counts as
    // handled.
    const DeviceRecord *entry = list().update(KindR6, answer.szMac, [&](DeviceRecord &record) {
        changed = merge(record, answer);
        return changed;
    });
    if (entry)
        emit queryAnswered(kind, *entry, changed);
    return true;
}
