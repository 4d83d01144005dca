#include "core/CameraHttp.h"

#include "core/Base64.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QUrl>

std::string ExtractValue(std::string_view text, std::string_view key)
{
    if (key.empty())
        return {};
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos)
        return {};
    const std::string_view piece = text.substr(at);
    const std::size_t semicolon = piece.substr(0, 255).find(';');
    if (semicolon == std::string_view::npos)
        return {};
    // Skip the key, '=' and the opening quote; drop the closing quote before ';'.
    const std::size_t first = key.size() + 2;
    if (semicolon < first + 1)
        return {};
    return std::string(piece.substr(first, semicolon - 1 - first));
}

std::string cameraUrl(const TDevInfo &dev, std::string_view pathAndQuery)
{
    return "http://" + percentEncoded(dev.szIP) + ":" + std::to_string(dev.Port) +
           std::string(pathAndQuery);
}

std::string rawCameraRequest(std::string_view pathAndQuery, std::string_view host,
                             std::string_view user, std::string_view password)
{
    std::string r = "GET " + withoutLineBreaks(pathAndQuery) + " HTTP/1.1\r\n";
    r += "Accept: */*\r\n";
    r += "Accept-Language: zh-cn\r\n";
    r += "Accept-Encoding: gzip, deflate\r\n";
    r += "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727)\r\n";
    r += "Host: " + withoutLineBreaks(host) + "\r\n";
    r += "Connection: Keep-Alive\r\n";
    r += "Authorization: Basic " + basicCredential(user, password) + "\r\n";
    return r;
}

// ---- RawExchange ---------------------------------------------------------------------------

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

void RawExchange::fail(const std::string &reason)
{
    m_timer.stop();
    m_quiet.stop();
    m_phase = Phase::Idle;
    if (auto done = std::exchange(m_done, nullptr))
        done({false, reason, {}});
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
        done({true, {}, {}});
}

void RawExchange::onError(QAbstractSocket::SocketError)
{
    if (m_phase == Phase::Connecting) {
        fail("no connection to " + m_where + ": " + m_socket->errorString().toStdString());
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
        fail("no connection to " + m_where + " within 3 s");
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
        done({false, "the camera at " + m_where + " did not answer within 8 s", {}});
        return;
    }
    if (!m_gotData && m_closed) {
        done({false, "the camera at " + m_where + " closed the connection without answering", {}});
        return;
    }
    done({true, {}, m_joined});
}

// ---- HttpGetter ----------------------------------------------------------------------------

HttpGetter::HttpGetter(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    m_manager->setProxy(QNetworkProxy::NoProxy);
}

HttpGetter::~HttpGetter()
{
    abort();
}

void HttpGetter::abort()
{
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void HttpGetter::get(const std::string &url, Done done)
{
    abort();
    const QUrl target(QString::fromStdString(url), QUrl::StrictMode);
    if (!target.isValid() || target.host().isEmpty()) {
        done({false, "not a valid camera address: " + url, {}});
        return;
    }
    QNetworkRequest request(target);
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setTransferTimeout(kExchangeTimeoutMs);
    QNetworkReply *reply = m_manager->get(request);
    m_reply = reply;

    // No answer to the connection attempt within 3 s ends the request.
    auto *connectTimer = new QTimer(reply);
    connectTimer->setSingleShot(true);
    auto connectTimedOut = std::make_shared<bool>(false);
    connect(connectTimer, &QTimer::timeout, reply, [reply, connectTimedOut] {
        *connectTimedOut = true;
        reply->abort();
    });
    connect(reply, &QNetworkReply::requestSent, connectTimer, &QTimer::stop);
    connect(reply, &QNetworkReply::metaDataChanged, connectTimer, &QTimer::stop);
    connectTimer->start(kConnectTimeoutMs);

    const std::string where = target.host().toStdString() + ":" + std::to_string(target.port(80));
    connect(reply, &QNetworkReply::finished, this, [this, reply, done, where, connectTimedOut] {
        if (m_reply == reply)
            m_reply = nullptr;
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        HttpOutcome out;
        if (*connectTimedOut) {
            out.reason = "no connection to " + where + " within 3 s";
        } else if (reply->error() == QNetworkReply::OperationCanceledError ||
                   reply->error() == QNetworkReply::TimeoutError) {
            out.reason = "the camera did not answer within 8 s";
        } else if (status != 0 && (status < 200 || status > 299)) {
            out.reason = "the camera answered HTTP " + std::to_string(status);
        } else if (reply->error() != QNetworkReply::NoError) {
            out.reason = "no answer from " + where + ": " + reply->errorString().toStdString();
        } else {
            out.ok = true;
            out.text = reply->readAll().toStdString();
        }
        done(out);
    });
}
