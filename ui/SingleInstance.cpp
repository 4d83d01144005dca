#include "ui/SingleInstance.h"

#include "ui/texts/MainWindowTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdio>
#include <utility>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

// What a later start sends. Anything else on the socket is ignored, so a stray connection
// cannot raise the window.
constexpr char kShowRequest[] = "show\n";
constexpr qint64 kShowRequestSize = sizeof kShowRequest - 1;
// The second copy waits at most this long for the running one (a local socket answers at
// once; a hung first copy must not keep the second from its message).
constexpr int kTalkTimeoutMs = 1000;

QString defaultLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/camfinder.lock");
}

QString defaultServerName(const QString &lockPath)
{
#ifdef Q_OS_WIN
    // Pipe names are machine-wide: the user's name keeps two users' copies apart.
    Q_UNUSED(lockPath);
    return QStringLiteral("camfinder-%1").arg(qEnvironmentVariable("USERNAME"));
#else
    // A socket file beside the lock: in the user's runtime folder no one else can take the
    // name, and the uid keeps users apart should the folder be a shared one.
    return QFileInfo(lockPath).absolutePath() + QStringLiteral("/camfinder-%1.socket").arg(::getuid());
#endif
}

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

SingleInstance::SingleInstance(QString lockPath, QString serverName, QObject *parent)
    : QObject(parent)
{
    if (lockPath.isEmpty())
        lockPath = defaultLockPath();
    m_serverName = serverName.isEmpty() ? defaultServerName(lockPath) : std::move(serverName);
    m_lock = std::make_unique<QLockFile>(lockPath);
    // A running copy holds the lock for hours: only a lock whose process is gone is stale.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire(const Warn &warn)
{
    if (m_lock->tryLock(0)) {
        listen();
        return true;
    }
    askRunningCopyToShow();
    warn(fromUtf8(kAlreadyRunningText), fromUtf8(kAlreadyRunningCaption));
    return false;
}

void SingleInstance::listen()
{
    // The lock is ours, so a socket of that name is a leftover of a copy that crashed.
    QLocalServer::removeServer(m_serverName);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Without the socket the window still runs; only a later start cannot raise it.
    if (!m_server->listen(m_serverName)) {
        std::fprintf(stderr, "camfinder: a second start cannot bring this window forward: %s\n",
                     m_server->errorString().toLocal8Bit().constData());
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->bytesAvailable() < kShowRequestSize)
                    return;
                const bool show = peer->read(kShowRequestSize) == kShowRequest;
                // One request per connection; whatever else comes is not listened to.
                peer->abort();
                if (show)
                    emit showRequested();
            });
        }
    });
}

void SingleInstance::askRunningCopyToShow() const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kTalkTimeoutMs))
        return;
    socket.write(kShowRequest, kShowRequestSize);
    socket.waitForBytesWritten(kTalkTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kTalkTimeoutMs);
}

void SingleInstance::warnWithMessageBox(const QString &text, const QString &caption)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
