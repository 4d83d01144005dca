// HttpGetter: plain GETs to a camera, an HTTP/1.x client of our own on a TCP socket, on the
// event loop with time-outs.
#pragma once

#include "core/CameraHttp.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

class CameraCookieJar;
class HttpExchange;

// Plain GETs: Accept "text/html, */*", its own agent string, no compression, cookies kept (a
// bounded number), no authentication header (cameras take credentials in the query),
// redirects not followed. An answer, head and body together, is capped at kHttpAnswerLimit and
// read within one deadline, whatever the camera sends.
class HttpGetter : public QObject {
    Q_OBJECT
public:
    explicit HttpGetter(QObject *parent = nullptr);
    ~HttpGetter() override;

    using Done = std::function<void(HttpResult)>;

    // ok with the body for a 2xx answer; otherwise the reason: no connection, time-out (the
    // whole exchange, not silence), refused credentials (401), another status (3xx included),
    // an answer too large, cut off, malformed or compressed, or a close without an answer.
    void get(const std::string &url, Done done);
    // Drops the request under way, if any, without calling its done.
    void abort();

private:
    CameraCookieJar *m_cookies;
    QPointer<HttpExchange> m_exchange;
};
