// SearchSession: the one door to the cameras. It binds the UDP sockets, owns the device list
// and the four engines, runs the discovery cycle (a pass of the four families, then ageing),
// and runs one camera operation at a time (apply, information query), reporting each through
// signals as an Outcome.
#pragma once

#include "core/Credentials.h"
#include "core/DeviceListModel.h"
#include "core/DeviceRecord.h"
#include "core/Outcome.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QElapsedTimer>
#include <QTimer>

#include <optional>
#include <set>
#include <string>
#include <vector>

class CameraEngine;
class HttpGetter;
class InformationQuery;
class QUdpSocket;
class R3Engine;
class R6Engine;

// Local UDP ports of the discovery sockets. Defaults are the ones cameras expect; tests may
// move them.
struct SessionPorts {
    quint16 v;
    quint16 r3Send;
    quint16 r3Group;
    quint16 v3;
    quint16 r6;

    static SessionPorts standard();
};

class SearchSession : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 3000;
    static constexpr int kWantedReceiveBuffer = 4 * 1024 * 1024;
    // How long the information query of an R6 camera waits for its three answers.
    static constexpr int kR6AnswerWaitMs = 1000;
    // Rates beyond which the traffic counts as a flood. Cameras send answers to our requests,
    // nearly never anything else, so a stream of datagrams that are no answers (or answers that
    // came unasked) is one; and each camera answers
    // once per pass, so even a full list (20,000 answers in a burst) stays below the total rate.
    static constexpr int kFloodJunkPerSecond = 2000;
    static constexpr int kFloodDatagramsPerSecond = 30000;
    // A sender is named as a flood's source when it sent at least this share of it (1/10).
    static constexpr int kFloodShareNamed = 10;

    explicit SearchSession(QObject *parent = nullptr, SessionPorts ports = SessionPorts::standard());
    ~SearchSession() override;

    // Binds the sockets and creates the engines. A family whose socket cannot be bound is
    // reported in errors() and left out; the others work. False only when no family started.
    bool start();

    // One PortUnavailable outcome per socket that could not be bound.
    const std::vector<Outcome> &bindFailures() const { return m_bindFailures; }
    // Found at start: a receive buffer smaller than asked for (ReceiveBufferSmall), once.
    const std::vector<Outcome> &startNotices() const { return m_startNotices; }
    // Receive buffer size the system granted, per socket ("V 3565: 425984"), for diagnostics.
    const QStringList &receiveBuffers() const { return m_buffers; }
    bool hasFamily(std::int32_t kind) const { return engineOf(kind) != nullptr; }
    // Whether any IPv4 interface is up that discovery can leave by.
    static bool hasNetwork();

    // Discovery requests of every family that started, in the order R3, R6, V, V3.
    void sendDiscovery();
    // Raises the notices of the traffic since the last call (flood, full list); each tick does.
    void reportTraffic();
    // One timer tick: a pass, then ageing; countChanged follows.
    void tick();
    // Empties the list, then a pass; countChanged(0) follows.
    void find();

    // Starts the periodic tick (the first pass is the caller's, e.g. find() or sendDiscovery()).
    void startTimer(int intervalMs = kTickMs);
    void stopTimer();

    // Timer off, operations dropped, engines freed, list emptied, sockets closed. Safe twice.
    void shutdown();

    // The list as the window and the command line see it: read-only. Only the session and its
    // engines change it (tests fill it through SessionTestAccess).
    const DeviceListModel &list() const { return *m_list; }

    // The R3 client identifier of this session (36 upper-case characters of a fresh GUID).
    const std::string &clientId() const { return m_clientId; }

    // Whether a camera operation is running; another one is refused with Busy meanwhile.
    bool isBusy() const { return m_busy; }

    // The setting operation of the entry that edited was made from (its kind and MAC name it):
    // the entry is looked up now, so nothing is sent for an entry that has left the list.
    // applyFinished follows, possibly before this returns. An accepted V3 change reboots the
    // camera, so the list is emptied and a pass sent before applyFinished.
    void apply(const DeviceRecord &edited, const Credentials &credentials);

    // "Get Information" of the entry of kind and MAC: the camera's web interface for V, R3 and
    // V3 (results stored in the entry's record), the three queries for R6 (waiting up to
    // r6WaitMs for their answers). informationFinished follows.
    void queryInformation(std::int32_t kind, const std::string &mac, const Credentials &credentials,
                          int r6WaitMs = kR6AnswerWaitMs);

    // The three queries that selecting an R6 entry sends; answers arrive as
    // r6InformationUpdated. Nothing when there is no such entry.
    void queryR6(const std::string &mac);

    // What apply's values would end it with before anything is sent (a bad address, nothing to
    // change), told before the user is asked for credentials: when there is such a reason,
    // applyFinished carries it and true is returned. Whatever else stops the operation is told
    // when it is run.
    bool refuseEarly(const DeviceRecord &edited);

    // Confirmation by rediscovery. Settings get no answer that says they took, so after one
    // went out (Sent, or Accepted for V3, which then reboots) the camera's discovery answers are
    // watched for up to watchMs (rebootMs for V3), with a pass on the camera's interface every
    // kConfirmPassMs, and compared with what was asked: confirmationFinished follows. 0 for
    // watchMs turns it off.
    static constexpr int kConfirmMs = 10000;
    static constexpr int kConfirmRebootMs = 60000;
    static constexpr int kConfirmPassMs = 1000;
    void setConfirmation(int watchMs, int rebootMs = kConfirmRebootMs);
    bool isConfirming() const { return !m_watches.empty(); }

signals:
    // The number of entries, after each tick's ageing and after Find.
    void countChanged(int count);
    void busyChanged(bool busy);
    // edited is the record the operation was asked for.
    void applyFinished(const Outcome &outcome, const DeviceRecord &edited);
    // record is the entry's record after the query (as it was, when the query failed early).
    void informationFinished(const Outcome &outcome, const DeviceRecord &record);
    // Once per pass at most: answers came faster than cameras send them (Flooded; its value
    // names the senders of a real share, or is empty when it came from many), the full list
    // dropped entries (ListFull); once until answers come: a pass got none (NoAnswerAtAll).
    void noticeRaised(const Outcome &notice);
    // After a setting's applyFinished (Sent or Accepted) when confirmation is on: Confirmed,
    // NotApplied, PartlyApplied or NotSeen; or the applyFinished outcome itself when the camera
    // reports none of the values asked for. seen is the camera's record as it last reported
    // it since the setting (empty when not seen).
    void confirmationFinished(const Outcome &outcome, const DeviceRecord &edited, const DeviceRecord &seen);
    // An R6 query answer changed an entry's record; record is a copy of it.
    void r6InformationUpdated(std::int32_t kind, const QString &mac, const DeviceRecord &record);

private:
    friend class SessionTestAccess;

    QUdpSocket *openSocket(std::int32_t kind, quint16 port, bool shared);
    CameraEngine *engineOf(std::int32_t kind) const;
    // Why an operation on the entry of kind cannot start now; nothing when it can.
    std::optional<Outcome> refusalFor(std::int32_t kind, const DeviceRecord *entry,
                                      bool needsEngine) const;
    void addEngine(CameraEngine *engine);
    void setBusy(bool busy);
    void onApplyFinished(const Outcome &reported);
    void onR6Answer(int which, const DeviceRecord &record, bool changed);
    void finishR6Information();
    void finishInformation(const Outcome &outcome, const DeviceRecord &record);
    void watchSetting(const Outcome &sent);
    // A bad address the user did not type is the camera's own: BadField becomes BadCameraField.
    static Outcome blamingTheCamera(Outcome outcome, const DeviceRecord &current);
    void sendConfirmPasses();
    void checkWatches();

    SessionPorts m_ports;
    DeviceListModel *m_list;
    HttpGetter *m_http;
    InformationQuery *m_information;
    QTimer m_timer;
    std::string m_clientId;
    std::vector<Outcome> m_bindFailures;
    std::vector<Outcome> m_startNotices;
    std::uint64_t m_evictedSeen = 0;
    bool m_quietTold = false; // a pass without any answer has been reported
    QElapsedTimer m_trafficClock; // since the traffic was last reported
    QStringList m_buffers;
    std::vector<QUdpSocket *> m_sockets;
    std::vector<CameraEngine *> m_engines; // in pass order
    R6Engine *m_r6 = nullptr;

    bool m_busy = false;
    DeviceRecord m_edited;      // of the apply under way
    DeviceRecord m_current;     // the entry's record when it started
    std::int32_t m_applyKind = 0;
    int m_applyInterface = 0;   // the camera's arrival interface when it started

    // Settings being confirmed, one per camera.
    struct Watch {
        DeviceRecord before;
        DeviceRecord edited;
        std::vector<std::string> asked;
        int interfaceIndex = 0;
        int limitMs = 0;
        std::uint32_t sightingsBefore = 0;
        QElapsedTimer since;
    };
    std::vector<Watch> m_watches;
    int m_confirmMs = 0;
    int m_confirmRebootMs = kConfirmRebootMs;
    QTimer m_confirmTimer;
    // The R6 information query under way: whose, and which answers came.
    std::string m_r6Mac;
    std::set<int> m_r6Answers;
    QTimer m_r6Wait;
};
