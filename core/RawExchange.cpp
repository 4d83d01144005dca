#include "core/RawExchange.h"

#include <QNetworkProxy>
#include <QTcpSocket>

RawExchange::RawExchange(QObject *parent) : QObject(parent), m_socket(new QTcpSocket(this))
{
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_timer.setSingleShot(true);
    m_quiet.setSingleShot(true);
    connect(m_socket, &QTcpSocket::connected, this, &RawExchange::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &RawExchange::onReadable);
    connect(m_socket, &QTcpSocket::disconnected, this, &RawExchange::onClosed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &RawExchange::onError);
    connect(&m_timer, &QTimer::timeout, this, &RawExchange::onTimeout);
    connect(&m_quiet, &QTimer::timeout, this, [this] { finishRead(false); });
}

RawExchange::~RawExchange()
{
    m_done = nullptr;
    m_socket->disconnect(this);
}

void RawExchange::close()
{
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
    if (m_phase == Phase::Connecting) {
        fail(Outcome::noConnection(m_where, m_socket->errorString().toStdString()));
        return;
    }
    onClosed();
}

void RawExchange::onClosed()
{
    m_closed = true;
    if (m_phase == Phase::Reading)
        onReadable();
}

void RawExchange::onTimeout()
{
    if (m_phase == Phase::Connecting) {
        m_socket->abort();
        Outcome why = Outcome::noConnection(m_where);
        why.count = kConnectTimeoutMs / 1000;
        fail(why);
    } else if (m_phase == Phase::Reading) {
        finishRead(true);
    }
}

void RawExchange::exchange(const std::string &request, int lineCount, Done done)
{
    m_done = std::move(done);
    m_joined.clear();
    m_linesWanted = lineCount;
    m_linesRead = 0;
    m_gotData = false;
    m_phase = Phase::Reading;
    m_timer.start(kExchangeTimeoutMs);
    if (m_socket->state() == QAbstractSocket::ConnectedState) {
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

bool RawExchange::takeLine(std::string &line)
{
    const qsizetype lf = m_buffer.indexOf('\n');
    if (lf < 0)
        return false;
    QByteArray raw = m_buffer.left(lf);
    m_buffer.remove(0, lf + 1);
    if (raw.endsWith('\r'))
        raw.chop(1);
    line = raw.toStdString();
    return true;
}

void RawExchange::onReadable()
{
    if (m_phase != Phase::Reading)
        return;
    const QByteArray fresh = m_socket->readAll();
    if (!fresh.isEmpty()) {
        m_gotData = true;
        m_buffer += fresh;
    }
    std::string line;
    while (m_linesRead < m_linesWanted && takeLine(line)) {
        m_joined += line;
        ++m_linesRead;
    }
    if (m_linesRead == m_linesWanted || m_closed) {
        finishRead(false);
        return;
    }
    // The answer may be shorter than the lines asked for while the camera keeps the
    // connection open: after a second of silence the rest reads as empty lines.
    if (m_gotData)
        m_quiet.start(1000);
}

void RawExchange::finishRead(bool timedOut)
{
    if (m_phase != Phase::Reading)
        return;
    m_phase = Phase::Idle;
    m_timer.stop();
    m_quiet.stop();
    auto done = std::exchange(m_done, nullptr);
    if (!done)
        return;
    // A last line without its line end still counts once the stream is over.
    if (m_linesRead < m_linesWanted && !m_buffer.isEmpty()) {
        QByteArray rest = m_buffer;
        if (rest.endsWith('\r'))
            rest.chop(1);
        m_joined += rest.toStdString();
        m_buffer.clear();
    }
    if (timedOut && !m_gotData) {
        Outcome why = Outcome::timedOut(kExchangeTimeoutMs / 1000);
        why.value = m_where;
        done(HttpResult::failed(why));
        return;
    }
    if (!m_gotData && m_closed) {
        Outcome why = Outcome::of(OutcomeCode::NoAnswer);
        why.value = m_where;
        done(HttpResult::failed(why));
        return;
    }
    done(HttpResult::success(m_joined));
}
