#pragma once

#include "core/uPublic.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>

class CameraOperations;
class QUdpSocket;
class TNewSearchR3;
class TSearchV;
class TSearchV3;
class TMYSearchR6;

// Local UDP ports of the discovery sockets. Defaults are the ones cameras expect; tests may
// move them.
struct SessionPorts {
    quint16 v = 3565;
    quint16 r3Send = 10113;
    quint16 r3Multicast = 8002;
    quint16 v3 = 8600;
    quint16 r6 = 10111;
};

// The search without a window: owns the UDP sockets, the device list and the four engines, and
// runs the discovery cycle (a pass of the four families, then ageing) on a timer. The window and
// the command line both drive it.
class SearchSession : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 3000;
    static constexpr int kWantedReceiveBuffer = 4 * 1024 * 1024;

    explicit SearchSession(QObject *parent = nullptr, SessionPorts ports = {});
    ~SearchSession() override;

    // Binds the sockets and creates the engines (V, R3, V3, R6). A family whose socket cannot
    // be bound is reported in errors() and left out; the others work. False only when no
    // family could start.
    bool start();

    // One line per socket that could not be bound, naming the family and port.
    const QStringList &errors() const { return m_errors; }
    // Receive buffer size the system granted, per socket ("V 3565: 425984"), for diagnostics.
    const QStringList &receiveBuffers() const { return m_buffers; }

    // Discovery requests of every family that started, in the order R3, R6, V, V3.
    void searchDevices();
    // One timer tick: a pass, then ageing.
    void tick();
    // Empties the list, then a pass.
    void find();

    // Starts the periodic tick (the first pass is the caller's, e.g. find() or searchDevices()).
    void startTimer(int intervalMs = kTickMs);
    void stopTimer();

    // Timer off, engines freed, list emptied, sockets closed. Safe to call twice.
    void shutdown();

    DeviceListModel &list() { return *m_list; }
    const DeviceListModel &list() const { return *m_list; }

    TSearchV *searchV() const { return m_searchV; }
    TNewSearchR3 *r3Search() const { return m_r3; }
    TSearchV3 *v3Search() const { return m_v3; }
    TMYSearchR6 *r6Search() const { return m_r6; }

    // The web-interface operations (V3 settings, information query), one at a time.
    CameraOperations &operations() { return *m_operations; }

    // The R3 client identifier of this session (36 upper-case characters of a fresh GUID).
    std::string clientId() const { return m_clientId; }

signals:
    // After each tick's ageing, with the number of entries.
    void ticked(int count);

private:
    QUdpSocket *openSocket(const char *family, quint16 port, bool shared);

    SessionPorts m_ports;
    DeviceListModel *m_list;
    CameraOperations *m_operations;
    QTimer m_timer;
    std::string m_clientId;
    QStringList m_errors;
    QStringList m_buffers;

    QUdpSocket *m_vSocket = nullptr;
    QUdpSocket *m_r3Send = nullptr;
    QUdpSocket *m_r3Multicast = nullptr;
    QUdpSocket *m_v3Socket = nullptr;
    QUdpSocket *m_r6Socket = nullptr;

    TSearchV *m_searchV = nullptr;
    TNewSearchR3 *m_r3 = nullptr;
    TSearchV3 *m_v3 = nullptr;
    TMYSearchR6 *m_r6 = nullptr;
};
