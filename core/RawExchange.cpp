#include "core/RawExchange.h"

#include <QNetworkProxy>
#include <QTcpSocket>

#include <algorithm>
#include <string_view>

namespace {

// A camera sends its answer in one burst: a second of silence after data means it is over.
constexpr int kQuietMs = 1000;
// The most one line still wanted can occupy: the line limit plus its CR LF.
constexpr qint64 kRawLineBytes = static_cast<qint64>(kRawLineLimit) + 2;

} // namespace

RawExchange::RawExchange(QObject *parent) : QObject(parent), m_socket(new QTcpSocket(this))
{
    m_socket->setProxy(QNetworkProxy::NoProxy);
    // Qt's own buffer holds at most a line's worth; a camera that sends more waits until we read.
    m_socket->setReadBufferSize(kRawLineBytes);
    m_timer.setSingleShot(true);
    m_quiet.setSingleShot(true);
    connect(m_socket, &QTcpSocket::connected, this, &RawExchange::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &RawExchange::onReadable);
    connect(m_socket, &QTcpSocket::disconnected, this, &RawExchange::onClosed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &RawExchange::onError);
    connect(&m_timer, &QTimer::timeout, this, &RawExchange::onTimeout);
    connect(&m_quiet, &QTimer::timeout, this, &RawExchange::finishRead);
}

RawExchange::~RawExchange()
{
    m_done = nullptr;
    m_socket->disconnect(this);
}

void RawExchange::close()
{
    ++m_attempt;
    m_timer.stop();
    m_quiet.stop();
    m_done = nullptr;
    m_phase = Phase::Idle;
    m_socket->abort();
    m_buffer.clear();
}

void RawExchange::fail(const Outcome &why)
{
    m_timer.stop();
    m_quiet.stop();
    m_phase = Phase::Idle;
    if (auto done = std::exchange(m_done, nullptr))
        done(HttpResult::failed(why));
}

void RawExchange::open(const std::string &host, quint16 port, Done done)
{
    close();
    m_closed = false;
    m_where = host + ":" + std::to_string(port);
    m_done = std::move(done);
    m_phase = Phase::Connecting;
    m_timer.start(kConnectTimeoutMs);
    m_socket->connectToHost(QString::fromStdString(host), port);
}

void RawExchange::onConnected()
{
    if (m_phase != Phase::Connecting)
        return;
    m_timer.stop();
    m_phase = Phase::Idle;
    if (auto done = std::exchange(m_done, nullptr))
        done(HttpResult::success({}));
}

void RawExchange::onError(QAbstractSocket::SocketError)
{
    if (m_phase != Phase::Connecting) {
        onClosed();
        return;
    }
    // Reported once Qt is done with the failed attempt, so done may reconnect straight away.
    const Outcome why = Outcome::noConnection(m_where, m_socket->errorString().toStdString());
    QTimer::singleShot(0, this, [this, why, attempt = m_attempt] {
        if (attempt == m_attempt && m_phase == Phase::Connecting)
            fail(why);
    });
}

void RawExchange::onClosed()
{
    m_closed = true;
    // Qt reports a closed connection while it is still tearing the socket down; done must not
    // run in there, as it may write or reconnect.
    if (m_phase == Phase::Reading) {
        QTimer::singleShot(0, this, [this, attempt = m_attempt] {
            if (attempt == m_attempt)
                onReadable();
        });
    }
}

void RawExchange::onTimeout()
{
    if (m_phase == Phase::Connecting) {
        m_socket->abort();
        Outcome why = Outcome::noConnection(m_where);
        why.count = kConnectTimeoutMs / 1000;
        fail(why);
    } else if (m_phase == Phase::Reading) {
        // Started once when the request went out: bytes trickling in do not move it.
        Outcome why = Outcome::timedOut(kExchangeTimeoutMs / 1000);
        why.value = m_where;
        fail(why);
    }
}

void RawExchange::exchange(const std::string &request, int lineCount, Done done)
{
    m_done = std::move(done);
    m_lines.clear();
    m_linesWanted = std::max(lineCount, 0);
    m_linesRead = 0;
    m_gotData = false;
    m_phase = Phase::Reading;
    m_timer.start(kExchangeTimeoutMs);
    // A socket whose camera has closed can still read as connected for a moment; writing to it
    // then makes Qt warn about an invalid socket.
    if (!m_closed && m_socket->state() == QAbstractSocket::ConnectedState && m_socket->isValid()) {
        const std::string text = request + "\r\n";
        m_socket->write(text.data(), static_cast<qint64>(text.size()));
    } else {
        m_closed = true;
    }
    // Answer bytes may already wait in the buffer (a camera that answered early).
    QTimer::singleShot(0, this, [this] {
        if (m_phase == Phase::Reading)
            onReadable();
    });
}

void RawExchange::onReadable()
{
    if (m_phase != Phase::Reading)
        return;
    // Only what the lines still wanted can hold is read; the rest stays in the socket.
    for (;;) {
        const RawLines got =
            takeRawLines(m_buffer, static_cast<std::size_t>(m_linesWanted - m_linesRead));
        m_lines.insert(m_lines.end(), got.lines.begin(), got.lines.end());
        m_linesRead += static_cast<int>(got.lines.size());
        m_buffer.erase(0, got.consumed);
        if (got.tooLarge) {
            Outcome why = Outcome::of(OutcomeCode::AnswerTooLarge);
            why.count = static_cast<int>(kRawLineLimit);
            why.value = m_where;
            fail(why);
            return;
        }
        if (m_linesRead == m_linesWanted || !m_socket->isOpen())
            break;
        const qint64 room = (m_linesWanted - m_linesRead) * kRawLineBytes -
                            static_cast<qint64>(m_buffer.size());
        if (room <= 0)
            break;
        const QByteArray fresh = m_socket->read(room);
        if (fresh.isEmpty())
            break;
        m_gotData = true;
        m_buffer.append(fresh.constData(), static_cast<std::size_t>(fresh.size()));
    }
    if (m_linesRead == m_linesWanted || m_closed) {
        finishRead();
        return;
    }
    // The answer may be shorter than the lines asked for while the camera keeps the
    // connection open: after a second of silence the rest reads as empty lines.
    if (m_gotData)
        m_quiet.start(kQuietMs);
}

void RawExchange::finishRead()
{
    if (m_phase != Phase::Reading)
        return;
    m_phase = Phase::Idle;
    m_timer.stop();
    m_quiet.stop();
    auto done = std::exchange(m_done, nullptr);
    if (!done)
        return;
    // A last line without its line end still counts once the answer is over.
    if (m_linesRead < m_linesWanted && !m_buffer.empty()) {
        std::string_view rest = m_buffer;
        if (rest.back() == '\r')
            rest.remove_suffix(1);
        m_lines.emplace_back(rest);
        m_buffer.clear();
    }
    if (!m_gotData && m_closed) {
        Outcome why = Outcome::of(OutcomeCode::NoAnswer);
        why.value = m_where;
        done(HttpResult::failed(why));
        return;
    }
    std::string joined;
    for (const std::string &line : m_lines)
        joined += line;
    HttpResult read = HttpResult::success(std::move(joined));
    read.lines = std::move(m_lines);
    done(read);
}
