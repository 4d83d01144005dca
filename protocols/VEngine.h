// VEngine: broadcasts V discovery from the socket it is given, lists the answers and sends
// the setting command.
#pragma once

#include "protocols/CameraEngine.h"

class VEngine : public CameraEngine {
    Q_OBJECT
public:
    // socket is bound by the owner and not owned here.
    VEngine(DeviceListModel *list, QUdpSocket *socket, QObject *parent = nullptr);

    void sendDiscovery(const SendInterfaces &interfaces) override;

    // Broadcasts the setting command built from edited on the camera's interface; the command
    // carries the whole page, so current is only needed to find that interface.
    void apply(const DeviceRecord &current, const DeviceRecord &edited,
               const Credentials &credentials) override;
    std::optional<Outcome> check(const DeviceRecord &current, const DeviceRecord &edited) const override;

private:
    bool handleDatagram(QByteArrayView data, const Arrival &arrival) override;

    QUdpSocket *m_socket;
};
