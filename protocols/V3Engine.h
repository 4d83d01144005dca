// V3Engine: broadcasts V3 discovery from the socket it is given and lists the answers; a
// setting travels over the camera's web interface, followed by the reboot that makes it take
// effect.
#pragma once

#include "protocols/CameraEngine.h"

class HttpGetter;

class V3Engine : public CameraEngine {
    Q_OBJECT
public:
    // socket and http belong to the owner.
    V3Engine(DeviceListModel *list, QUdpSocket *socket, HttpGetter *http, QObject *parent = nullptr);

    void sendDiscovery(const SendInterfaces &interfaces) override;

    // Sends the settings request to the camera's current address and, when the camera answers
    // "ok", the reboot request. Finishes with Accepted, CameraRefused, NothingToChange,
    // BadField, BadCameraAddress or the exchange's failure.
    void apply(const DeviceRecord &current, const DeviceRecord &edited,
               const Credentials &credentials) override;
    std::optional<Outcome> check(const DeviceRecord &current, const DeviceRecord &edited) const override;

private:
    static std::vector<std::string> notCarriedBy(const DeviceRecord &current, const DeviceRecord &edited);
    bool handleDatagram(QByteArrayView data, const Arrival &arrival) override;
    void finish(Outcome outcome);

    QUdpSocket *m_socket;
    HttpGetter *m_http;
    std::vector<std::string> m_notCarried; // of the setting under way
};
