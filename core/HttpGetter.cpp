#include "core/HttpGetter.h"

#include "core/TextFields.h"

#include <QLocale>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A browser keeps at least 50 cookies of 4096 bytes per site; the cameras of one session set a
// handful, and an unknown camera must not make us remember more than this.
constexpr qsizetype kCookieLimit = 50;
constexpr std::size_t kCookieBytes = 4096;
// Qt's own buffer holds this much before we take it, so it stays small whatever the camera sends.
constexpr qint64 kSocketBuffer = 16 * 1024;

// What Qt's HTTP client has always sent, so cameras see the same language list as before.
std::string acceptLanguage()
{
    const QString locale = QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-'));
    if (locale == QLatin1String("C"))
        return "en,*";
    if (locale.startsWith(QLatin1String("en-")))
        return locale.toStdString() + ",*";
    return locale.toStdString() + ",en,*";
}

// The request as the cameras have always seen it, except that it asks for an uncompressed
// answer: a compressed one could hide any size behind a few bytes.
std::string getRequest(const QUrl &target, const std::string &cookies)
{
    QUrl path = target;
    QUrl::FormattingOptions format = QUrl::RemoveScheme | QUrl::RemoveAuthority |
                                     QUrl::RemoveFragment | QUrl::FullyEncoded;
    if (path.path().isEmpty())
        path.setPath(QStringLiteral("/"));
    else
        format |= QUrl::NormalizePathSegments;
    const int port = target.port(80);
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on literal + temporary.
    std::string r = "GET ";
    r += path.toEncoded(format).toStdString();
    r += " HTTP/1.1\r\nHost: ";
    r += target.host(QUrl::FullyEncoded).toStdString();
    if (port != 80) {
        r += ':';
        r += std::to_string(port);
    }
    r += "\r\n";
    r += "Accept: text/html, */*\r\n";
    r += "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
    if (!cookies.empty())
        r += "Cookie: " + cookies + "\r\n";
    r += "Connection: Keep-Alive\r\n";
    r += "Accept-Encoding: identity\r\n";
    r += "Accept-Language: " + acceptLanguage() + "\r\n";
    r += "\r\n";
    return r;
}

// The size of a chunk: hex digits, then perhaps an extension after ';'. Sizes past the cap
// read as one past it, which is all that matters about them.
std::optional<std::size_t> chunkSizeOf(std::string_view line)
{
    std::string_view digits = line.substr(0, line.find(';'));
    while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t'))
        digits.remove_suffix(1);
    if (digits.empty())
        return std::nullopt;
    std::size_t size = 0;
    for (const char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10;
        size = std::min(size * 16 + static_cast<std::size_t>(digit), kHttpAnswerLimit + 1);
    }
    return size;
}

Outcome tooLarge(const std::string &where)
{
    Outcome why = Outcome::of(OutcomeCode::AnswerTooLarge);
    why.count = static_cast<int>(kHttpAnswerLimit);
    why.value = where;
    return why;
}

} // namespace

// Cookies the cameras set, sent back to them as a browser would, and only to them.
class CameraCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;

    void take(const QUrl &url, const std::vector<std::string> &setCookies)
    {
        for (const std::string &value : setCookies) {
            if (value.size() > kCookieBytes)
                continue;
            setCookiesFromUrl(QNetworkCookie::parseCookies(QByteArray::fromStdString(value)), url);
        }
        // The jar keeps cookies in the order they were set: the oldest go first.
        QList<QNetworkCookie> all = allCookies();
        if (all.size() > kCookieLimit) {
            all.erase(all.begin(), all.end() - kCookieLimit);
            setAllCookies(all);
        }
    }

    std::string headerFor(const QUrl &url) const
    {
        std::string header;
        for (const QNetworkCookie &cookie : cookiesForUrl(url)) {
            if (!header.empty())
                header += "; ";
            header += withoutLineBreaks(cookie.toRawForm(QNetworkCookie::NameAndValueOnly).toStdString());
        }
        return header;
    }
};

// One GET on a connection of its own: connect, send, read the head line by line, then the body
// by Content-Length, in chunks, or up to the close. It reports once, through `report`.
class HttpExchange : public QObject {
public:
    using Report = std::function<void(HttpExchange *, HttpResult)>;

    HttpExchange(const QUrl &target, std::string request, CameraCookieJar *cookies, Report report,
                 QObject *parent)
        : QObject(parent), m_socket(new QTcpSocket(this)), m_target(target),
          m_request(std::move(request)), m_cookies(cookies), m_report(std::move(report)),
          m_where(target.host().toStdString() + ":" + std::to_string(target.port(80)))
    {
        m_socket->setProxy(QNetworkProxy::NoProxy);
        m_socket->setReadBufferSize(kSocketBuffer);
        m_timer.setSingleShot(true);
        connect(m_socket, &QTcpSocket::connected, this, &HttpExchange::onConnected);
        connect(m_socket, &QTcpSocket::readyRead, this, &HttpExchange::onReadable);
        connect(m_socket, &QTcpSocket::disconnected, this, &HttpExchange::onReadable);
        connect(m_socket, &QTcpSocket::errorOccurred, this, &HttpExchange::onError);
        connect(&m_timer, &QTimer::timeout, this, &HttpExchange::onTimeout);
        m_timer.start(kConnectTimeoutMs);
        m_socket->connectToHost(target.host(), static_cast<quint16>(target.port(80)));
    }

    // No report from here on; the connection goes with the object.
    void drop()
    {
        m_report = nullptr;
        m_stage = Stage::Over;
        m_timer.stop();
        m_socket->disconnect(this);
        m_socket->abort();
    }

private:
    enum class Stage { Connecting, Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Over };

    void onConnected()
    {
        if (m_stage != Stage::Connecting)
            return;
        m_stage = Stage::Head;
        // From the request going out, the whole exchange has one deadline; an inactivity timer
        // would let a camera trickling bytes keep it alive.
        m_timer.start(kExchangeTimeoutMs);
        m_socket->write(m_request.data(), static_cast<qint64>(m_request.size()));
    }

    void onError(QAbstractSocket::SocketError error)
    {
        if (m_stage == Stage::Connecting)
            return finish(HttpResult::failed(
                Outcome::noConnection(m_where, m_socket->errorString().toStdString())));
        // A close or reset reads as the end of the stream; what it ends is judged there.
        if (error == QAbstractSocket::RemoteHostClosedError)
            return onReadable();
        if (m_stage != Stage::Over)
            finish(HttpResult::failed(
                Outcome::noConnection(m_where, m_socket->errorString().toStdString())));
    }

    void onTimeout()
    {
        if (m_stage == Stage::Connecting) {
            Outcome why = Outcome::noConnection(m_where);
            why.count = kConnectTimeoutMs / 1000;
            return finish(HttpResult::failed(why));
        }
        Outcome why = Outcome::timedOut(kExchangeTimeoutMs / 1000);
        why.value = m_where;
        finish(HttpResult::failed(why));
    }

    void onReadable()
    {
        if (m_stage == Stage::Connecting || m_stage == Stage::Over)
            return;
        for (;;) {
            // At most one byte past the cap is ever read: enough to know the answer is larger.
            const qint64 room = static_cast<qint64>(kHttpAnswerLimit + 1 - m_received);
            const QByteArray fresh = room > 0 ? m_socket->read(room) : QByteArray();
            m_received += static_cast<std::size_t>(fresh.size());
            // The parser never sees a byte past the cap.
            const std::size_t keep =
                std::min(static_cast<std::size_t>(fresh.size()), kHttpAnswerLimit - m_kept);
            // What the parser took goes once per read, not once per line.
            m_buffer.erase(0, m_taken);
            m_taken = 0;
            m_buffer.append(fresh.constData(), keep);
            m_kept += keep;
            advance();
            if (m_stage == Stage::Over)
                return;
            if (m_received > kHttpAnswerLimit)
                return finish(HttpResult::failed(tooLarge(m_where)));
            if (fresh.isEmpty())
                break;
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0)
            endOfStream();
    }

    // The camera closed (or reset) the connection: whether that ends the answer or cuts it off.
    void endOfStream()
    {
        if (m_received == 0) {
            Outcome why = Outcome::of(OutcomeCode::NoAnswer);
            why.value = m_where;
            return finish(HttpResult::failed(why));
        }
        if (m_stage == Stage::Body && !m_length)
            return finish(HttpResult::success(std::move(m_body)));
        finish(HttpResult::failed(Outcome::of(OutcomeCode::TruncatedAnswer)));
    }

    // The bytes read and not yet taken by the parser.
    std::string_view pending() const { return std::string_view(m_buffer).substr(m_taken); }

    // One complete line from the front of what is pending, if there is one.
    std::optional<std::string> takeLine()
    {
        const RawLines got = takeRawLines(pending(), 1, kHttpAnswerLimit);
        if (got.lines.empty())
            return std::nullopt;
        m_taken += got.consumed;
        return got.lines.front();
    }

    // Takes what the buffer holds as far as the answer goes; finishes once it is complete or
    // known to be unusable.
    void advance()
    {
        for (;;) {
            switch (m_stage) {
            case Stage::Head: {
                // An answer that does not start like a status line (HTTP/0.9, or no HTTP at all)
                // is named as soon as that shows, instead of waiting for its first line end.
                constexpr std::string_view kStart = "HTTP/";
                if (m_head.empty() &&
                    pending().substr(0, kStart.size()) != kStart.substr(0, std::min(kStart.size(), pending().size())))
                    return finish(HttpResult::failed(Outcome::malformed("no status line")));
                std::optional<std::string> line = takeLine();
                if (!line)
                    return;
                if (m_head.empty() && !httpStatusOf(*line))
                    return finish(HttpResult::failed(Outcome::malformed(readHttpHead({&*line, 1}).malformed)));
                if (!line->empty()) {
                    m_head.push_back(std::move(*line));
                    break;
                }
                if (!headDone())
                    return;
                break;
            }
            case Stage::Body: {
                if (m_length) {
                    const std::size_t take = std::min<std::size_t>(*m_length - m_body.size(), pending().size());
                    m_body += pending().substr(0, take);
                    m_taken += take;
                    if (m_body.size() == *m_length)
                        return finish(HttpResult::success(std::move(m_body)));
                } else {
                    m_body += pending();
                    m_taken = m_buffer.size();
                }
                return;
            }
            case Stage::ChunkSize: {
                const std::optional<std::string> line = takeLine();
                if (!line)
                    return;
                const std::optional<std::size_t> size = chunkSizeOf(*line);
                if (!size)
                    return finish(HttpResult::failed(Outcome::malformed("chunk size " + quotedLine(*line))));
                if (*size == 0) {
                    m_stage = Stage::Trailer;
                    break;
                }
                if (m_kept - pending().size() + *size > kHttpAnswerLimit)
                    return finish(HttpResult::failed(tooLarge(m_where)));
                m_chunkLeft = *size;
                m_stage = Stage::ChunkData;
                break;
            }
            case Stage::ChunkData: {
                const std::size_t take = std::min(m_chunkLeft, pending().size());
                m_body += pending().substr(0, take);
                m_taken += take;
                m_chunkLeft -= take;
                if (m_chunkLeft > 0)
                    return;
                m_stage = Stage::ChunkEnd;
                break;
            }
            case Stage::ChunkEnd: {
                const std::optional<std::string> line = takeLine();
                if (!line)
                    return;
                if (!line->empty())
                    return finish(HttpResult::failed(Outcome::malformed("chunk longer than its size")));
                m_stage = Stage::ChunkSize;
                break;
            }
            case Stage::Trailer: {
                const std::optional<std::string> line = takeLine();
                if (!line)
                    return;
                if (line->empty())
                    return finish(HttpResult::success(std::move(m_body)));
                break;
            }
            case Stage::Connecting:
            case Stage::Over:
                return;
            }
        }
    }

    // The head is in: whether the answer ends here, and how its body comes. False once finished.
    bool headDone()
    {
        const HttpHead head = readHttpHead(m_head);
        m_head.clear();
        m_cookies->take(m_target, head.setCookies);
        // An interim answer (100 Continue) is followed by the real one.
        if (head.status >= 100 && head.status < 200)
            return true;
        if (head.status == 401) {
            finish(HttpResult::failed(Outcome::of(OutcomeCode::CredentialsRefused)));
            return false;
        }
        if (head.status < 200 || head.status > 299) {
            // Redirects included: they are not followed.
            finish(HttpResult::failed(Outcome::httpStatus(head.status)));
            return false;
        }
        if (!head.malformed.empty()) {
            finish(HttpResult::failed(Outcome::malformed(head.malformed)));
            return false;
        }
        if (head.status == 204 || head.contentLength == 0u) {
            finish(HttpResult::success({}));
            return false;
        }
        if (head.contentLength &&
            *head.contentLength > kHttpAnswerLimit - (m_kept - pending().size())) {
            finish(HttpResult::failed(tooLarge(m_where)));
            return false;
        }
        m_length = head.contentLength ? std::optional<std::size_t>(*head.contentLength) : std::nullopt;
        m_stage = head.chunked ? Stage::ChunkSize : Stage::Body;
        return true;
    }

    void finish(HttpResult result)
    {
        if (m_stage == Stage::Over)
            return;
        m_stage = Stage::Over;
        m_timer.stop();
        m_socket->disconnect(this);
        // Reported from the event loop: the socket may be inside its own signal, and done may
        // start the next request straight away.
        QTimer::singleShot(0, this, [this, result = std::move(result)]() mutable {
            m_socket->abort();
            if (auto report = std::exchange(m_report, nullptr))
                report(this, std::move(result));
        });
    }

    QTcpSocket *m_socket;
    QTimer m_timer; // connect time-out, then the whole exchange's deadline
    QUrl m_target;
    std::string m_request;
    CameraCookieJar *m_cookies;
    Report m_report;
    std::string m_where;
    Stage m_stage = Stage::Connecting;
    std::string m_buffer;       // bytes read; the parser has taken the first m_taken of them
    std::size_t m_taken = 0;
    std::size_t m_received = 0; // every byte read: the cap counts the head as well as the body
    std::size_t m_kept = 0;     // of those, the ones within the cap, which the parser sees
    std::vector<std::string> m_head;
    std::optional<std::size_t> m_length; // body length when announced
    std::size_t m_chunkLeft = 0;
    std::string m_body;
};

HttpGetter::HttpGetter(QObject *parent) : QObject(parent), m_cookies(new CameraCookieJar(this)) {}

HttpGetter::~HttpGetter()
{
    abort();
}

void HttpGetter::abort()
{
    if (HttpExchange *exchange = m_exchange) {
        m_exchange = nullptr;
        exchange->drop();
        exchange->deleteLater();
    }
}

void HttpGetter::get(const std::string &url, Done done)
{
    abort();
    const QUrl target(QString::fromStdString(url), QUrl::StrictMode);
    if (!target.isValid() || target.scheme() != QLatin1String("http") || target.host().isEmpty()) {
        Outcome why = Outcome::of(OutcomeCode::BadCameraAddress);
        why.value = url;
        done(HttpResult::failed(why));
        return;
    }
    const auto report = [this, done = std::move(done)](HttpExchange *exchange, HttpResult result) {
        if (m_exchange == exchange)
            m_exchange = nullptr;
        exchange->deleteLater();
        done(std::move(result));
    };
    m_exchange = new HttpExchange(target, getRequest(target, m_cookies->headerFor(target)), m_cookies,
                                  report, this);
}
