#include "search/SearchSession.h"

#include "core/HttpGetter.h"
#include "protocols/InterfaceSend.h"
#include "protocols/R3Engine.h"
#include "protocols/R6Engine.h"
#include "protocols/V3Engine.h"
#include "protocols/VEngine.h"
#include "search/Confirmation.h"
#include "search/InformationQuery.h"
#include "search/Reachability.h"

#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QUdpSocket>
#include <QUuid>

#include <map>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#endif

namespace {

// Past the system's limit where the process may (root, or CAP_NET_ADMIN on Linux).
void forceReceiveBuffer(QUdpSocket &socket, int bytes)
{
#ifdef SO_RCVBUFFORCE
    const int fd = static_cast<int>(socket.socketDescriptor());
    if (fd >= 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes);
#else
    Q_UNUSED(socket);
    Q_UNUSED(bytes);
#endif
}

} // namespace

SessionPorts SessionPorts::standard()
{
    const DeviceFamily &r3 = *familyOf(KindR3);
    return {familyOf(KindV)->localPort, r3.localPort, r3.cameraPort, familyOf(KindV3)->localPort,
            familyOf(KindR6)->localPort};
}

SearchSession::SearchSession(QObject *parent, SessionPorts ports)
    : QObject(parent), m_ports(ports), m_list(new DeviceListModel(this)),
      m_http(new HttpGetter(this)), m_information(new InformationQuery(m_list, m_http, this))
{
    // Registry form of a fresh GUID without its braces: 36 upper-case characters.
    m_clientId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &SearchSession::tick);
    m_r6Wait.setSingleShot(true);
    connect(&m_r6Wait, &QTimer::timeout, this, &SearchSession::finishR6Information);
    connect(m_information, &InformationQuery::finished, this, &SearchSession::finishInformation);
    m_confirmMs = kConfirmMs;
    m_confirmTimer.setInterval(kConfirmPassMs);
    connect(&m_confirmTimer, &QTimer::timeout, this, [this] {
        checkWatches();
        sendConfirmPasses();
    });
    // An answer that shows the new values ends its watch at once.
    connect(m_list, &QAbstractItemModel::dataChanged, this, [this] {
        if (!m_watches.empty())
            checkWatches();
    });
    connect(m_list, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!m_watches.empty())
            checkWatches();
    });
}

SearchSession::~SearchSession()
{
    shutdown();
}

QUdpSocket *SearchSession::openSocket(std::int32_t kind, quint16 port, bool shared)
{
    const std::string_view name = familyOf(kind)->name;
    const QLatin1String family(name.data(), static_cast<qsizetype>(name.size()));
    auto *socket = new QUdpSocket(this);
    socket->setProxy(QNetworkProxy::NoProxy);
    const auto mode = shared ? QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint
                             : QUdpSocket::DontShareAddress;
    if (!socket->bind(QHostAddress::AnyIPv4, port, mode)) {
        Outcome failure = Outcome::of(OutcomeCode::PortUnavailable);
        failure.kind = kind;
        failure.count = port;
        failure.detail = socket->errorString().toStdString();
        m_bindFailures.push_back(failure);
        delete socket;
        return nullptr;
    }
    // A pass can bring back a burst of answers from many cameras at once.
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kWantedReceiveBuffer);
    if (socket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt() < kWantedReceiveBuffer)
        forceReceiveBuffer(*socket, kWantedReceiveBuffer);
    const int granted = socket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
    if (granted < kWantedReceiveBuffer && m_startNotices.empty()) {
        Outcome notice = Outcome::of(OutcomeCode::ReceiveBufferSmall);
        notice.count = granted / 1024;
        notice.value = "sysctl -w net.core.rmem_max=" + std::to_string(kWantedReceiveBuffer);
        m_startNotices.push_back(notice);
    }
    m_buffers << QStringLiteral("%1 %2: %3")
                     .arg(family)
                     .arg(port)
                     .arg(socket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt());
    m_sockets.push_back(socket);
    return socket;
}

void SearchSession::addEngine(CameraEngine *engine)
{
    m_engines.push_back(engine);
    connect(engine, &CameraEngine::applyFinished, this, &SearchSession::onApplyFinished);
}

bool SearchSession::start()
{
    if (!m_engines.empty())
        return true;
    m_bindFailures.clear();
    m_startNotices.clear();
    m_trafficClock.start();
    m_buffers.clear();

    // Engines in pass order: R3, R6, V, V3.
    QUdpSocket *r3Send = openSocket(KindR3, m_ports.r3Send, false);
    QUdpSocket *r3Group = openSocket(KindR3, m_ports.r3Group, true);
    if (r3Send && r3Group)
        addEngine(new R3Engine(m_list, r3Group, r3Send, m_clientId, this));

    if (QUdpSocket *socket = openSocket(KindR6, m_ports.r6, false)) {
        m_r6 = new R6Engine(m_list, socket, this);
        connect(m_r6, &R6Engine::queryAnswered, this,
                [this](R6Answer which, const DeviceRecord &record, bool changed) {
                    onR6Answer(static_cast<int>(which), record, changed);
                });
        addEngine(m_r6);
    }
    if (QUdpSocket *socket = openSocket(KindV, m_ports.v, false))
        addEngine(new VEngine(m_list, socket, this));
    if (QUdpSocket *socket = openSocket(KindV3, m_ports.v3, false))
        addEngine(new V3Engine(m_list, socket, m_http, this));

    return !m_engines.empty();
}

bool SearchSession::hasNetwork()
{
    const SendInterfaces interfaces = SendInterfaces::current();
    return !interfaces.broadcast.isEmpty() || !interfaces.multicast.isEmpty();
}

CameraEngine *SearchSession::engineOf(std::int32_t kind) const
{
    for (CameraEngine *engine : m_engines)
        if (engine->family().kind == kind)
            return engine;
    return nullptr;
}

void SearchSession::sendDiscovery()
{
    if (m_engines.empty())
        return;
    const SendInterfaces interfaces = SendInterfaces::current();
    for (CameraEngine *engine : m_engines)
        engine->discover(interfaces);
}

void SearchSession::reportTraffic()
{
    int datagrams = 0;
    int answers = 0;
    int unasked = 0;
    std::vector<std::pair<QHostAddress, int>> busiest;
    for (CameraEngine *engine : m_engines) {
        CameraEngine::Traffic traffic = engine->takeTraffic();
        datagrams += traffic.datagrams;
        answers += traffic.answers;
        unasked += traffic.unasked;
        busiest.insert(busiest.end(), traffic.busiest.begin(), traffic.busiest.end());
    }
    const qint64 elapsedMs = m_trafficClock.isValid() ? std::max<qint64>(m_trafficClock.restart(), 1) : kTickMs;
    const auto above = [elapsedMs](int count, int perSecond) {
        return static_cast<qint64>(count) * 1000 > static_cast<qint64>(perSecond) * elapsedMs;
    };
    // Answers that came unasked weigh like junk: cameras answer our requests, they do not
    // announce themselves thousands of times a second.
    if (above(datagrams - answers + unasked, kFloodJunkPerSecond) || above(datagrams, kFloodDatagramsPerSecond)) {
        // One sender can reach several families' sockets: count it once.
        std::map<QString, int> bySender;
        for (const auto &[address, count] : busiest)
            bySender[address.toString()] += count;
        busiest.clear();
        for (const auto &[address, count] : bySender)
            busiest.emplace_back(QHostAddress(address), count);
        std::sort(busiest.begin(), busiest.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
        // A source is named only for a real share of the flood: among thousands of forged
        // senders the busiest may be an innocent camera that sent a handful.
        std::string sources;
        for (std::size_t i = 0; i < busiest.size() && i < 3; ++i) {
            if (static_cast<qint64>(busiest[i].second) * kFloodShareNamed < datagrams)
                break;
            sources += (i ? ", " : "") + busiest[i].first.toString().toStdString() + " (" +
                       std::to_string(busiest[i].second) + ")";
        }
        Outcome notice = Outcome::of(OutcomeCode::Flooded);
        notice.count = datagrams;
        notice.value = sources;
        emit noticeRaised(notice);
    }
    // Answers to broadcasts come back as unicast, which host firewalls drop by default: with an
    // interface up and not a single answer, that is the likeliest reason.
    if (answers == 0 && !m_engines.empty() && !m_quietTold && hasNetwork()) {
        m_quietTold = true;
        Outcome notice = Outcome::of(OutcomeCode::NoAnswerAtAll);
        notice.value = "sudo ufw allow camfinder, or sudo firewall-cmd --add-service=camfinder";
        emit noticeRaised(notice);
    } else if (answers > 0) {
        m_quietTold = false;
    }
    const std::uint64_t evicted = m_list->evictedCount();
    if (evicted > m_evictedSeen) {
        Outcome notice = Outcome::of(OutcomeCode::ListFull);
        notice.count = static_cast<int>(std::min<std::uint64_t>(evicted - m_evictedSeen, INT32_MAX));
        m_evictedSeen = evicted;
        emit noticeRaised(notice);
    }
}

void SearchSession::tick()
{
    reportTraffic();
    // A camera being confirmed stays listed while it restarts: its new values are awaited.
    for (const Watch &w : m_watches)
        m_list->update(w.edited.nDevType, w.edited.szMac, [](DeviceRecord &r) {
            r.nCnt = std::max(r.nCnt, 2);
            return false;
        });
    m_list->age();
    emit countChanged(m_list->rowCount());
    // Last, so the answers find the program free to read them: a burst of thousands fills a
    // small receive buffer within a millisecond.
    sendDiscovery();
}

void SearchSession::find()
{
    m_list->clear();
    sendDiscovery();
    emit countChanged(m_list->rowCount());
}

void SearchSession::startTimer(int intervalMs)
{
    m_timer.start(intervalMs);
}

void SearchSession::stopTimer()
{
    m_timer.stop();
}

void SearchSession::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

std::optional<Outcome> SearchSession::refusalFor(std::int32_t kind, const DeviceRecord *entry,
                                                bool needsEngine) const
{
    std::optional<Outcome> refusal;
    if (m_busy)
        refusal = Outcome::of(OutcomeCode::Busy);
    else if (!entry)
        refusal = Outcome::of(OutcomeCode::NotFound);
    else if (const auto conflict = m_list->macConflictOf(kind, entry->szMac)) {
        // Which of the two a command would reach depends on which answered last: refuse.
        refusal = Outcome::of(OutcomeCode::AmbiguousCamera);
        refusal->value = entry->szMac;
        const auto name = [](int index) {
            const QString n = QNetworkInterface::interfaceNameFromIndex(index);
            return (n.isEmpty() ? QString::number(index) : n).toStdString();
        };
        refusal->detail = name(conflict->first) + ", " + name(conflict->second);
    } else if (needsEngine && !engineOf(kind))
        refusal = Outcome::of(OutcomeCode::FamilyUnavailable);
    if (refusal)
        refusal->kind = kind;
    return refusal;
}

Outcome SearchSession::blamingTheCamera(Outcome outcome, const DeviceRecord &current)
{
    // Said as the camera's, or the user looks for a typing mistake that is not there.
    if (outcome.code == OutcomeCode::BadField && textField(current, outcome.field) == outcome.value)
        outcome.code = OutcomeCode::BadCameraField;
    return outcome;
}

bool SearchSession::refuseEarly(const DeviceRecord &edited)
{
    const DeviceRecord *entry = m_list->find(edited.nDevType, edited.szMac);
    const CameraEngine *engine = engineOf(edited.nDevType);
    if (!entry || !engine)
        return false;
    const std::optional<Outcome> refusal = engine->check(*entry, edited);
    if (refusal)
        emit applyFinished(blamingTheCamera(*refusal, *entry), edited);
    return refusal.has_value();
}

void SearchSession::setConfirmation(int watchMs, int rebootMs)
{
    m_confirmMs = std::max(0, watchMs);
    m_confirmRebootMs = std::max(0, rebootMs);
}

void SearchSession::watchSetting(const Outcome &sent)
{
    // A later setting of the same camera replaces the watch of an earlier one.
    std::erase_if(m_watches, [&](const Watch &w) {
        return w.edited.nDevType == m_edited.nDevType && w.edited.szMac == m_edited.szMac;
    });
    Watch watch;
    watch.before = m_current;
    watch.edited = m_edited;
    watch.asked = askedFields(m_current, m_edited, sent.notCarried);
    if (watch.asked.empty()) {
        // Nothing the camera reports can tell: what was sent is all there is to say.
        emit confirmationFinished(sent, m_edited, DeviceRecord{});
        return;
    }
    watch.interfaceIndex = m_applyInterface;
    watch.limitMs = m_edited.nDevType == KindV3 ? m_confirmRebootMs : m_confirmMs;
    watch.sightingsBefore = m_list->sightingsOf(m_edited.nDevType, m_edited.szMac);
    watch.since.start();
    m_watches.push_back(std::move(watch));
    if (!m_confirmTimer.isActive())
        m_confirmTimer.start();
    sendConfirmPasses();
}

void SearchSession::sendConfirmPasses()
{
    if (m_watches.empty()) {
        m_confirmTimer.stop();
        return;
    }
    // One pass per family and interface, on the interfaces the watched cameras answered on:
    // the rest of the network hears nothing of a confirmation.
    const SendInterfaces all = SendInterfaces::current();
    std::set<std::pair<std::int32_t, int>> sent;
    for (const Watch &w : m_watches) {
        CameraEngine *engine = engineOf(w.edited.nDevType);
        if (!engine || !sent.insert({w.edited.nDevType, w.interfaceIndex}).second)
            continue;
        SendInterfaces only = all;
        if (w.interfaceIndex != 0) {
            const auto other = [&](const QNetworkInterface &i) { return i.index() != w.interfaceIndex; };
            only.broadcast.removeIf(other);
            only.multicast.removeIf(other);
            if (only.broadcast.isEmpty() && only.multicast.isEmpty())
                continue; // the interface went away: nowhere to ask
        }
        engine->discover(only);
    }
}

void SearchSession::checkWatches()
{
    struct Finished {
        Outcome outcome;
        DeviceRecord edited;
        DeviceRecord seen;
    };
    std::vector<Finished> finished;
    std::erase_if(m_watches, [&](Watch &w) {
        const DeviceRecord *now = m_list->find(w.edited.nDevType, w.edited.szMac);
        const bool heard = now && m_list->sightingsOf(w.edited.nDevType, w.edited.szMac) > w.sightingsBefore;
        std::optional<Outcome> outcome;
        if (heard)
            outcome = compareReported(w.before, w.edited, *now, w.asked);
        const bool late = w.since.elapsed() >= w.limitMs;
        if (outcome && outcome->code != OutcomeCode::Confirmed && !late)
            outcome.reset(); // it may still take: cameras apply or restart in their own time
        if (!outcome && late) {
            outcome = Outcome::of(OutcomeCode::NotSeen);
            outcome->count = static_cast<int>((w.limitMs + 999) / 1000);
            outcome->value = w.edited.szIP;
            const ReachabilityHint hint = reachabilityOf(w.edited, w.interfaceIndex, localAdapters(), {});
            outcome->detail = hint.reachable() ? "reachable" : "";
        }
        if (!outcome)
            return false;
        outcome->kind = w.edited.nDevType;
        finished.push_back({*outcome, w.edited, heard ? *now : DeviceRecord{}});
        return true;
    });
    if (m_watches.empty())
        m_confirmTimer.stop();
    // Emitted once the watches are in order: a receiver may start another setting.
    for (const Finished &f : finished)
        emit confirmationFinished(f.outcome, f.edited, f.seen);
}

void SearchSession::apply(const DeviceRecord &edited, const Credentials &credentials)
{
    const DeviceRecord *entry = m_list->find(edited.nDevType, edited.szMac);
    if (const auto refusal = refusalFor(edited.nDevType, entry, true)) {
        emit applyFinished(*refusal, edited);
        return;
    }
    m_applyInterface = m_list->arrivalOf(edited.nDevType, edited.szMac).interfaceIndex;
    CameraEngine *engine = engineOf(edited.nDevType);
    m_edited = edited;
    m_current = *entry;
    m_applyKind = edited.nDevType;
    setBusy(true);
    // The engine works on a copy: the list may drop the entry while the operation runs.
    const DeviceRecord current = *entry;
    engine->apply(current, edited, credentials);
}

void SearchSession::onApplyFinished(const Outcome &reported)
{
    if (!m_busy || m_applyKind == 0)
        return;
    m_applyKind = 0;
    const Outcome outcome = blamingTheCamera(reported, m_current);
    // An accepted V3 change reboots the camera: the list is rebuilt from fresh answers.
    if (outcome.kind == KindV3 && outcome.code == OutcomeCode::Accepted)
        find();
    setBusy(false);
    emit applyFinished(outcome, m_edited);
    if (m_confirmMs > 0 && (outcome.code == OutcomeCode::Sent || outcome.code == OutcomeCode::Accepted))
        watchSetting(outcome);
}

void SearchSession::queryInformation(std::int32_t kind, const std::string &mac,
                                     const Credentials &credentials, int r6WaitMs)
{
    const DeviceRecord *entry = m_list->find(kind, mac);
    // Only R6 asks over its UDP socket; the others talk to the camera's web interface.
    if (const auto refusal = refusalFor(kind, entry, kind == KindR6)) {
        emit informationFinished(*refusal, entry ? *entry : DeviceRecord{});
        return;
    }
    setBusy(true);
    const DeviceRecord copy = *entry;
    if (kind == KindR6) {
        m_r6Mac = mac;
        m_r6Answers.clear();
        m_r6Wait.start(r6WaitMs);
        m_r6->queryDevice(copy);
        return;
    }
    m_information->start(copy, credentials);
}

void SearchSession::queryR6(const std::string &mac)
{
    if (!m_r6)
        return;
    if (const DeviceRecord *entry = m_list->find(KindR6, mac)) {
        const DeviceRecord copy = *entry;
        m_r6->queryDevice(copy);
    }
}

void SearchSession::onR6Answer(int which, const DeviceRecord &record, bool changed)
{
    const DeviceRecord copy = record;
    if (changed)
        emit r6InformationUpdated(copy.nDevType, QString::fromStdString(copy.szMac), copy);
    if (m_r6Mac.empty() || copy.szMac != m_r6Mac)
        return;
    m_r6Answers.insert(which);
    if (m_r6Answers.size() == 3)
        finishR6Information();
}

void SearchSession::finishR6Information()
{
    if (m_r6Mac.empty())
        return;
    m_r6Wait.stop();
    const std::string mac = std::exchange(m_r6Mac, {});
    const DeviceRecord *entry = m_list->find(KindR6, mac);
    Outcome out = Outcome::of(!entry                  ? OutcomeCode::NotFound
                              : m_r6Answers.empty()   ? OutcomeCode::NoAnswer
                                                      : OutcomeCode::InformationRead);
    out.kind = KindR6;
    DeviceRecord record;
    if (entry)
        record = *entry;
    finishInformation(out, record);
}

void SearchSession::finishInformation(const Outcome &outcome, const DeviceRecord &record)
{
    setBusy(false);
    emit informationFinished(outcome, record);
}

void SearchSession::shutdown()
{
    // Timer and operations first, then the engines, the list with its records, and the
    // sockets the engines were reading.
    m_timer.stop();
    m_r6Wait.stop();
    m_r6Mac.clear();
    m_information->abort();
    m_http->abort();
    m_applyKind = 0;
    setBusy(false);
    m_watches.clear();
    m_confirmTimer.stop();
    for (CameraEngine *engine : m_engines)
        delete engine;
    m_engines.clear();
    m_r6 = nullptr;
    m_list->clear();
    for (QUdpSocket *socket : m_sockets)
        delete socket;
    m_sockets.clear();
}
