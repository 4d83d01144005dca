#pragma once

#include "core/uPublic.h"

#include <QAbstractSocket>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <string>
#include <string_view>

class QNetworkAccessManager;
class QNetworkReply;
class QTcpSocket;

// Talking to a camera's web interface: a raw request written to a TCP connection and read line
// by line, or a plain GET through an HTTP client. Both run on the event loop with time-outs, so
// a camera that never answers cannot hang the caller.

inline constexpr int kConnectTimeoutMs = 3000;
inline constexpr int kExchangeTimeoutMs = 8000;

// Value of key in a CGI answer of statements like  var key="value";  empty when the key is
// missing or its ';' is not within 255 characters of the key's start.
std::string ExtractValue(std::string_view text, std::string_view key);

// "http://" + the camera's IP + ":" + its HTTP port + pathAndQuery (the IP percent-encoded,
// so a malformed one cannot change where the request goes).
std::string cameraUrl(const TDevInfo &dev, std::string_view pathAndQuery);

// A raw GET: request line, the browser-like header set in its order and Basic credentials.
// CR, LF and NUL never reach the text from the path or host. The closing empty line is added
// when the request is sent.
std::string rawCameraRequest(std::string_view pathAndQuery, std::string_view host,
                             std::string_view user, std::string_view password);

// The outcome of one exchange: ok, or a reason for the user.
struct HttpOutcome {
    bool ok = false;
    std::string reason;
    std::string text; // body (GET) or the lines read, joined without separators (raw)
};

// One TCP connection to a camera for raw requests. Lines are read without their CR LF; an
// empty line or the end of the stream reads as empty text, as a blocking reader would see it.
class RawExchange : public QObject {
    Q_OBJECT
public:
    explicit RawExchange(QObject *parent = nullptr);
    ~RawExchange() override;

    using Done = std::function<void(HttpOutcome)>;

    // Connects (closing an earlier connection first). done gets ok, or the reason it failed.
    void open(const std::string &host, quint16 port, Done done);
    // Writes request + CR LF, then reads lineCount lines and hands them over joined. Fails only
    // when nothing at all arrives before the time-out; a camera that stops sending early gives
    // empty lines for the rest.
    void exchange(const std::string &request, int lineCount, Done done);
    void close();

private:
    enum class Phase { Idle, Connecting, Reading };

    void onConnected();
    void onError(QAbstractSocket::SocketError);
    void onClosed();
    void onTimeout();
    void onReadable();
    void fail(const std::string &reason);
    void finishRead(bool timedOut);
    bool takeLine(std::string &line);

    QTcpSocket *m_socket;
    Phase m_phase = Phase::Idle;
    std::string m_where;
    QTimer m_timer;     // connect time-out, then the whole exchange's
    QTimer m_quiet;     // after data has come: how long silence means the answer is over
    Done m_done;
    QByteArray m_buffer;
    std::string m_joined;
    int m_linesWanted = 0;
    int m_linesRead = 0;
    bool m_gotData = false;
    bool m_closed = false;
};

// Plain GETs through one HTTP client: Accept "text/html, */*", its own agent string, cookies
// kept, no authentication header (cameras take credentials in the query).
class HttpGetter : public QObject {
    Q_OBJECT
public:
    explicit HttpGetter(QObject *parent = nullptr);
    ~HttpGetter() override;

    using Done = std::function<void(HttpOutcome)>;

    // ok with the body for a 2xx answer; otherwise the reason (no connection, time-out, status).
    void get(const std::string &url, Done done);
    // Drops the request under way, if any, without calling its done.
    void abort();

private:
    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
};
