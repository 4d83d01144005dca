#include "protocols/CameraEngine.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

CameraEngine::CameraEngine(std::int32_t kind, DeviceListModel *list, QObject *parent)
    : QObject(parent), m_family(*familyOf(kind)), m_list(list)
{
}

void CameraEngine::receiveFrom(QUdpSocket *socket)
{
    connect(socket, &QUdpSocket::readyRead, this, [this, socket] { readPendingDatagrams(socket); });
}

void CameraEngine::readPendingDatagrams(QUdpSocket *socket)
{
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        if (!datagram.isValid())
            continue;
        handleDatagram(datagram.data(),
                       Arrival{static_cast<int>(datagram.interfaceIndex()), datagram.senderAddress()});
    }
}

int CameraEngine::arrivalInterface(const DeviceRecord &current) const
{
    return m_list->arrivalOf(current.nDevType, current.szMac).interfaceIndex;
}

void CameraEngine::finishUdpSetting(const SettingCommands &commands, QUdpSocket &socket,
                                    const std::function<bool(const QByteArray &)> &sendOne)
{
    Outcome out;
    if (commands.badAddress) {
        out = Outcome::badField(commands.badAddress->field, commands.badAddress->value);
    } else if (commands.datagrams.empty()) {
        out = Outcome::of(OutcomeCode::NothingToChange);
    } else {
        out = Outcome::sent(0);
        for (const QByteArray &datagram : commands.datagrams) {
            if (!sendOne(datagram)) {
                out.code = OutcomeCode::SendFailed; // count keeps what went out before
                out.detail = socket.errorString().toStdString();
                break;
            }
            ++out.count;
        }
    }
    out.kind = m_family.kind;
    out.notCarried = commands.notCarried;
    emit applyFinished(out);
}
