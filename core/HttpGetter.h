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
// kept, no authentication header (cameras take credentials in the query).
class HttpGetter : public QObject {
    Q_OBJECT
public:
    explicit HttpGetter(QObject *parent = nullptr);
    ~HttpGetter() override;

    using Done = std::function<void(HttpResult)>;

    // ok with the body for a 2xx answer; otherwise the reason (no connection, time-out, status).
    void get(const std::string &url, Done done);
    // Drops the request under way, if any, without calling its done.
    void abort();

private:
    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
};
