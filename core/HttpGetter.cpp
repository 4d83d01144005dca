#include "core/HttpGetter.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <utility>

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

namespace {

// What one request has come to so far; shared by the reply's handlers.
struct Progress {
    QByteArray body;
    bool deadlineStarted = false;
    bool connectTimedOut = false;
    bool deadlinePassed = false;
    bool tooLarge = false;
};

// Moves what has arrived into the body, one byte past the cap at most; true once past it.
bool takeBody(QNetworkReply *reply, Progress &progress)
{
    constexpr qint64 kKeep = static_cast<qint64>(kHttpAnswerLimit) + 1;
    progress.body += reply->read(kKeep - progress.body.size());
    progress.tooLarge = progress.body.size() > static_cast<qsizetype>(kHttpAnswerLimit);
    return progress.tooLarge;
}

} // namespace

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
    // The answer must come from the camera asked, never from wherever it points to.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_manager->get(request);
    m_reply = reply;
    // Qt stops reading from the camera while this much waits unread, so its buffer stays
    // bounded as well as ours.
    reply->setReadBufferSize(static_cast<qint64>(kHttpAnswerLimit));

    auto progress = std::make_shared<Progress>();
    // No answer to the connection attempt within 3 s ends the request.
    auto *connectTimer = new QTimer(reply);
    connectTimer->setSingleShot(true);
    connect(connectTimer, &QTimer::timeout, reply, [reply, progress] {
        progress->connectTimedOut = true;
        reply->abort();
    });
    // From the request going out, the whole exchange has one deadline; an inactivity timer
    // would let a camera trickling bytes keep it alive.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply, progress] {
        progress->deadlinePassed = true;
        reply->abort();
    });
    const auto requestOut = [connectTimer, deadline, progress] {
        connectTimer->stop();
        if (!std::exchange(progress->deadlineStarted, true))
            deadline->start(kExchangeTimeoutMs);
    };
    connect(reply, &QNetworkReply::requestSent, connectTimer, requestOut);
    connect(reply, &QNetworkReply::metaDataChanged, connectTimer, requestOut);
    connectTimer->start(kConnectTimeoutMs);

    connect(reply, &QNetworkReply::readyRead, reply, [reply, progress] {
        if (!progress->tooLarge && takeBody(reply, *progress))
            reply->abort();
    });

    const std::string where = target.host().toStdString() + ":" + std::to_string(target.port(80));
    connect(reply, &QNetworkReply::finished, this, [this, reply, done, where, progress] {
        if (m_reply == reply)
            m_reply = nullptr;
        reply->deleteLater();
        // An aborted reply is closed already and has nothing more to read.
        if (!progress->tooLarge && reply->isOpen())
            takeBody(reply, *progress);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        HttpResult out;
        if (progress->connectTimedOut) {
            Outcome why = Outcome::noConnection(where);
            why.count = kConnectTimeoutMs / 1000;
            out = HttpResult::failed(why);
        } else if (progress->tooLarge) {
            Outcome why = Outcome::of(OutcomeCode::AnswerTooLarge);
            why.count = static_cast<int>(kHttpAnswerLimit);
            why.value = where;
            out = HttpResult::failed(why);
        } else if (progress->deadlinePassed ||
                   reply->error() == QNetworkReply::OperationCanceledError ||
                   reply->error() == QNetworkReply::TimeoutError) {
            Outcome why = Outcome::timedOut(kExchangeTimeoutMs / 1000);
            why.value = where;
            out = HttpResult::failed(why);
        } else if (status == 401) {
            out = HttpResult::failed(Outcome::of(OutcomeCode::CredentialsRefused));
        } else if (status != 0 && (status < 200 || status > 299)) {
            // Redirects included: they are not followed.
            out = HttpResult::failed(Outcome::httpStatus(status));
        } else if (reply->error() != QNetworkReply::NoError) {
            out = HttpResult::failed(Outcome::noConnection(where, reply->errorString().toStdString()));
        } else {
            out = HttpResult::success(progress->body.toStdString());
        }
        done(out);
    });
}
