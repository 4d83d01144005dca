// R6Engine: R6 discovery, the three per-device queries and their merging into the list, and
// the modify request.
#pragma once

#include "protocols/CameraEngine.h"
#include "protocols/R6Codec.h"

class R6Engine : public CameraEngine {
    Q_OBJECT
public:
    // socket is bound by the owner and not owned here.
    R6Engine(DeviceListModel *list, QUdpSocket *socket, QObject *parent = nullptr);

    void sendDiscovery(const SendInterfaces &interfaces) override;

    // One query for dev (R6ExtraParams, R6SoftVersion or R6WebVersion).
    void sendQuery(const DeviceRecord &dev, std::uint16_t cmd);
    // The three queries a selection sends, spaced as cameras expect (0, 10 and 110 ms) without
    // blocking the event loop.
    void queryDevice(const DeviceRecord &dev);

    // Broadcasts the modify request (current settings, then edited) on the camera's interface.
    // R6 settings carry no credentials.
    void apply(const DeviceRecord &current, const DeviceRecord &edited,
               const Credentials &credentials) override;
    std::optional<Outcome> check(const DeviceRecord &current, const DeviceRecord &edited) const override;

signals:
    // A query answer reached a listed entry; record is the entry's record after the merge,
    // valid only during the call; changed tells whether the merge changed it.
    void queryAnswered(R6Answer which, const DeviceRecord &record, bool changed);

private:
    bool handleDatagram(QByteArrayView data, const Arrival &arrival) override;

    QUdpSocket *m_socket;
};
