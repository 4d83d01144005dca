// CameraEngine: what every family's engine offers (send discovery, apply a setting) and the
// receive loop they share. Engines own no sockets: the session binds them and hands them in.
#pragma once

#include "core/Credentials.h"
#include "core/DeviceFamily.h"
#include "core/DeviceListModel.h"
#include "core/Outcome.h"
#include "protocols/DatagramReader.h"
#include "protocols/InterfaceSend.h"
#include "protocols/SettingCommands.h"

#include <QByteArrayView>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class QUdpSocket;

class CameraEngine : public QObject {
    Q_OBJECT
public:
    CameraEngine(std::int32_t kind, DeviceListModel *list, QObject *parent = nullptr);

    const DeviceFamily &family() const { return m_family; }

    // Starts a discovery pass: remembers when and on which interfaces it went out, so answers
    // to it can be told from datagrams that came unasked, then sends the request.
    void discover(const SendInterfaces &interfaces);

    // Sends the family's discovery request on each of the pass's interfaces.
    virtual void sendDiscovery(const SendInterfaces &interfaces) = 0;

    // An answer counts as answering a pass when it arrives this soon after the pass's request,
    // on an interface the request went out on. Cameras answer at once (within a few ms here);
    // a second leaves room for a slow one and for a burst of thousands read in turn, and is a
    // third of the pass interval, so most of what a flooder sends unasked falls outside it.
    static constexpr int kAnswerWindowMs = 1000;
    // A sender with more datagrams than this in one pass speaks for too many cameras: its
    // further answers count as unasked. A recorder or encoder answers for all its channels from
    // one address (and the lab's simulator for all its cameras), so the limit is far above one.
    static constexpr int kAnswersPerSender = 1024;

    // Starts the setting that moves the camera from current to edited. applyFinished is emitted
    // exactly once, possibly before apply returns.
    virtual void apply(const DeviceRecord &current, const DeviceRecord &edited,
                       const Credentials &credentials) = 0;

    // What apply would end with before sending anything (a bad address, nothing to change),
    // so it can be told before credentials are asked for; nothing when it would send (or when
    // the engine cannot tell beforehand).
    virtual std::optional<Outcome> check(const DeviceRecord &current, const DeviceRecord &edited) const
    {
        Q_UNUSED(current);
        Q_UNUSED(edited);
        return std::nullopt;
    }

    // What arrived since the last call: the number of datagrams and, per sender, how many
    // (the busiest first, at most a few); the counts start again.
    struct Traffic {
        int datagrams = 0;
        int answers = 0; // of them, answers of cameras
        int unasked = 0; // of the answers, those that answered no pass of ours
        std::vector<std::pair<QHostAddress, int>> busiest;
    };
    Traffic takeTraffic();

signals:
    void applyFinished(const Outcome &outcome);

protected:
    // Reads every datagram that socket has pending whenever it has some.
    void receiveFrom(QUdpSocket *socket);
    // True when the datagram was an answer of a camera.
    virtual bool handleDatagram(QByteArrayView data, const Arrival &arrival) = 0;

    DeviceListModel &list() const { return *m_list; }

    // The interface the camera's last answer came in on; 0 when unknown.
    int arrivalInterface(const DeviceRecord &current) const;

    // The outcome that commands end a setting with before anything is sent, if any.
    std::optional<Outcome> refusalIn(const SettingCommands &commands) const;
    // Sends built setting commands one by one with sendOne (which returns whether the datagram
    // went out) and emits the outcome: the bad address, nothing to change, a failed send or
    // the number sent. socket supplies the system's reason when a send fails.
    void finishUdpSetting(const SettingCommands &commands, QUdpSocket &socket,
                          const std::function<bool(const QByteArray &)> &sendOne);

private:
    void readPendingDatagrams(QUdpSocket *socket);

    // Where an arrival stands against the last pass: its number and delay, or unasked.
    Arrival answering(const Arrival &arrival, int senderDatagrams) const;

    const DeviceFamily &m_family;
    DeviceListModel *m_list;
    DatagramReader m_reader;
    QSet<QUdpSocket *> m_resuming; // sockets whose drain stopped for its budget
    std::uint32_t m_pass = 0;      // passes sent; 0 until the first
    QElapsedTimer m_sinceProbe;
    std::vector<int> m_probeInterfaces; // indexes the last request went out on; empty: all
    int m_datagrams = 0;
    int m_answers = 0;
    int m_unasked = 0;
    // Per sender within a pass; bounded, since a flood may forge any number of senders.
    std::unordered_map<quint32, int> m_senders;
};
