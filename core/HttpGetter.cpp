#include "core/HttpGetter.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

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
        Outcome why = Outcome::of(OutcomeCode::BadCameraAddress);
        why.value = url;
        done(HttpResult::failed(why));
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
        HttpResult out;
        if (*connectTimedOut) {
            Outcome why = Outcome::noConnection(where);
            why.count = kConnectTimeoutMs / 1000;
            out = HttpResult::failed(why);
        } else if (reply->error() == QNetworkReply::OperationCanceledError ||
                   reply->error() == QNetworkReply::TimeoutError) {
            out = HttpResult::failed(Outcome::timedOut(kExchangeTimeoutMs / 1000));
        } else if (status != 0 && (status < 200 || status > 299)) {
            out = HttpResult::failed(Outcome::httpStatus(status));
        } else if (reply->error() != QNetworkReply::NoError) {
            out = HttpResult::failed(Outcome::noConnection(where, reply->errorString().toStdString()));
        } else {
            out = HttpResult::success(reply->readAll().toStdString());
        }
        done(out);
    });
}
