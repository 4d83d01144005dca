/*
 * Runs one camera family's side of discovery and settings: datagrams read from bound sockets are
 * counted per sender, placed against the latest discovery pass and handed to handleDatagram, which
 * reports whether they were answers. Placement depends on discover having started a pass; before
 * that, every datagram is unasked. takeTraffic reports and resets the counters gathered since its
 * last call. finishUdpSetting sends prepared setting datagrams and always ends by emitting
 * applyFinished.
 */
#include "protocols/CameraEngine.h"

#include <QNetworkInterface>
#include <QUdpSocket>

#include <algorithm>

CameraEngine::CameraEngine(std::int32_t kind, DeviceListModel *list, QObject *parent)
    : QObject(parent), m_family(*familyOf(kind)), m_list(list)
{
}

void CameraEngine::receiveFrom(QUdpSocket *socket)
{
    connect(socket, &QUdpSocket::readyRead, this, [this, socket] { readPendingDatagrams(socket); });
}

namespace {

// Distinct senders counted per pass; past this the rest only count in the total.
constexpr std::size_t kSendersTracked = 4096;

} // namespace

void CameraEngine::discover(const SendInterfaces &interfaces)
{
    // Each discovery starts a new pass: the probed interface indices replace the previous ones,
    // and the timer restarts, so answer delays are measured from this send.
    ++m_pass;
    m_probeInterfaces.clear();
    for (const auto *list : {&interfaces.broadcast, &interfaces.multicast})
        for (const QNetworkInterface &i : *list)
            m_probeInterfaces.push_back(i.index());
    m_sinceProbe.start();
    sendDiscovery(interfaces);
}

// Pass and delay stay 0 (unasked) unless a pass exists, the sender is within kAnswersPerSender,
// the delay is within kAnswerWindowMs and the interface was probed or is unknown. For example, the
// 2nd datagram from a sender, 150 ms into pass 3 on a probed interface, gives pass 3 and delay
// 150.
Arrival CameraEngine::answering(const Arrival &arrival, int senderDatagrams) const
{
    Arrival out = arrival;
    out.pass = 0;
    out.delayMs = 0;
    if (m_pass == 0 || senderDatagrams > kAnswersPerSender)
        return out;
    const qint64 delay = m_sinceProbe.elapsed();
    if (delay > kAnswerWindowMs)
        return out;
    const bool onProbedInterface =
        arrival.interfaceIndex == 0 || m_probeInterfaces.empty() ||
        std::find(m_probeInterfaces.begin(), m_probeInterfaces.end(), arrival.interfaceIndex) != m_probeInterfaces.end();
    if (!onProbedInterface)
        return out;
    out.pass = m_pass;
    out.delayMs = static_cast<std::uint16_t>(delay);
    return out;
}

void CameraEngine::readPendingDatagrams(QUdpSocket *socket)
{
    const bool emptied = m_reader.drain(*socket, [this](QByteArrayView data, const Arrival &arrival) {
        ++m_datagrams;
        // Once 4096 senders are tracked, a new sender keeps fromSender at 0, which never exceeds
        // the per-sender limit, so it can still be placed in the pass.
        int fromSender = 0;
        if (m_senders.size() < kSendersTracked || m_senders.count(arrival.source))
            fromSender = ++m_senders[arrival.source];
        const Arrival placed = answering(arrival, fromSender);
        // Empty datagrams count toward the total only; an answer with pass 0 also counts as
        // unasked.
        if (!data.isEmpty() && handleDatagram(data, placed)) {
            ++m_answers;
            if (placed.pass == 0)
                ++m_unasked;
        }
    });
    // Datagrams are left: the rest is read from the event loop, after timers and the other
    // sockets have had their turn. One resumption per socket is queued at a time.
    if (!emptied && !m_resuming.contains(socket)) {
        m_resuming.insert(socket);
        QMetaObject::invokeMethod(this, [this, socket] {
            // Leaving the set before reading lets this read queue a fresh resumption if datagrams
            // remain again.
            m_resuming.remove(socket);
            readPendingDatagrams(socket);
        }, Qt::QueuedConnection);
    }
}

CameraEngine::Traffic CameraEngine::takeTraffic()
{
    Traffic out;
    out.datagrams = std::exchange(m_datagrams, 0);
    out.answers = std::exchange(m_answers, 0);
    out.unasked = std::exchange(m_unasked, 0);
    std::vector<std::pair<quint32, int>> senders(m_senders.begin(), m_senders.end());
    m_senders.clear();
    // Only the three senders with the most datagrams are reported; the order among equal counts is
    // not fixed.
    const std::size_t shown = std::min<std::size_t>(3, senders.size());
    std::partial_sort(senders.begin(), senders.begin() + static_cast<std::ptrdiff_t>(shown), senders.end(),
                      [](const auto &a, const auto &b) { return a.second > b.second; });
    for (std::size_t i = 0; i < shown; ++i)
        out.busiest.emplace_back(QHostAddress(senders[i].first), senders[i].second);
    return out;
}

int CameraEngine::arrivalInterface(const DeviceRecord &current) const
{
    return m_list->arrivalOf(current.nDevType, current.szMac).interfaceIndex;
}

std::optional<Outcome> CameraEngine::refusalIn(const SettingCommands &commands) const
{
    std::optional<Outcome> out;
    // A bad address takes precedence over an empty command list.
    if (commands.badAddress)
        out = Outcome::badField(commands.badAddress->field, commands.badAddress->value);
    else if (commands.datagrams.empty())
        out = Outcome::of(OutcomeCode::NothingToChange);
    if (out) {
        out->kind = m_family.kind;
        out->notCarried = commands.notCarried;
    }
    return out;
}

void CameraEngine::finishUdpSetting(const SettingCommands &commands, QUdpSocket &socket,
                                    const std::function<bool(const QByteArray &)> &sendOne)
{
    Outcome out;
    if (const std::optional<Outcome> refusal = refusalIn(commands)) {
        out = *refusal;
    } else {
        out = Outcome::sent(0);
        // Sending stops at the first failure, so the count is what went out: with three datagrams
        // where the second fails, the result is SendFailed with count 1.
        for (const QByteArray &datagram : commands.datagrams) {
            if (!sendOne(datagram)) {
                out.code = OutcomeCode::SendFailed; // count keeps what went out before
                out.detail = socket.errorString().toStdString();
                break;
            }
            ++out.count;
        }
    }
    // Set here too so that refusals and sends both carry the family kind.
    out.kind = m_family.kind;
    out.notCarried = commands.notCarried;
    emit applyFinished(out);
}
