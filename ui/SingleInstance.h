// SingleInstance: one running copy of the window per user. The lock is a file in the user's
// runtime folder, held until the process ends; a lock left by a copy that crashed is taken
// over.
#pragma once

#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

class SingleInstance {
public:
    // Tells the user that another copy runs: text and caption of the message.
    using Warn = std::function<void(const QString &text, const QString &caption)>;

    // lockPath empty: camfinder.lock in the runtime folder.
    explicit SingleInstance(QString lockPath = {});

    // True when this copy holds the lock now; otherwise warn has been called.
    bool acquire(const Warn &warn);

    // The warning of the window: a message box (warning icon, OK) and the same on stderr.
    static void warnWithMessageBox(const QString &text, const QString &caption);

private:
    std::unique_ptr<QLockFile> m_lock;
};
