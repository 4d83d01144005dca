// SingleInstance: one running copy of the window per user. The lock is a file in the user's
// runtime folder, held until the process ends; a lock left by a copy that crashed is taken
// over. The copy holding the lock listens on a local socket of the user's, so that a second
// start can ask it to come to the front before the second copy warns and ends.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Tells the user that another copy runs: text and caption of the message.
    using Warn = std::function<void(const QString &text, const QString &caption)>;

    // lockPath empty: camfinder.lock in the runtime folder. serverName empty: the user's own
    // name, paired with the lock (beside it where local sockets are files).
    explicit SingleInstance(QString lockPath = {}, QString serverName = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this copy holds the lock now, and listens for later starts. Otherwise the
    // running copy has been asked to come to the front and warn has been called.
    bool acquire(const Warn &warn);

    const QString &serverName() const { return m_serverName; }

    // The warning of the window: a message box (warning icon, OK) and the same on stderr.
    static void warnWithMessageBox(const QString &text, const QString &caption);

signals:
    // A later start asked this copy to show its window.
    void showRequested();

private:
    void listen();
    void askRunningCopyToShow() const;

    std::unique_ptr<QLockFile> m_lock;
    QString m_serverName;
    QLocalServer *m_server = nullptr;
};
