// HttpGetter: plain GETs to a camera through one HTTP client, on the event loop with
// time-outs.
#pragma once

#include "core/CameraHttp.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

// Plain GETs through one HTTP client: Accept "text/html, */*", its own agent string, cookies
// kept, no authentication header (cameras take credentials in the query), redirects not
// followed, bodies capped at kHttpAnswerLimit.
class HttpGetter : public QObject {
    Q_OBJECT
public:
    explicit HttpGetter(QObject *parent = nullptr);
    ~HttpGetter() override;

    using Done = std::function<void(HttpResult)>;

    // ok with the body for a 2xx answer; otherwise the reason: no connection, time-out (the
    // whole exchange, not silence), refused credentials (401), another status (3xx included),
    // or an answer too large.
    void get(const std::string &url, Done done);
    // Drops the request under way, if any, without calling its done.
    void abort();

private:
    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
};
