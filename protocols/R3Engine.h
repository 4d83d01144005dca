// R3Engine: sends R3 requests to the multicast group and lists the answers that arrive on the
// group's socket, which it joins to the group on every multicast interface.
#pragma once

#include "protocols/CameraEngine.h"

#include <set>
#include <string>

class R3Engine : public CameraEngine {
    Q_OBJECT
public:
    // groupSocket listens on the group's port; sendSocket is where requests leave from. Both
    // are bound by the owner.
    R3Engine(DeviceListModel *list, QUdpSocket *groupSocket, QUdpSocket *sendSocket,
             std::string clientId, QObject *parent = nullptr);

    // Answers that do not echo this identifier are ignored.
    const std::string &clientId() const { return m_clientId; }

    void sendDiscovery(const SendInterfaces &interfaces) override;

    // Sends the commands for the groups of settings that differ, on the camera's interface.
    void apply(const DeviceRecord &current, const DeviceRecord &edited,
               const Credentials &credentials) override;
    std::optional<Outcome> check(const DeviceRecord &current, const DeviceRecord &edited) const override;

private:
    bool handleDatagram(QByteArrayView data, const Arrival &arrival) override;

    QUdpSocket *m_groupSocket;
    QUdpSocket *m_sendSocket;
    std::string m_clientId;
    std::set<int> m_joined;
};
