// InterruptWatcher: Ctrl-C and termination requests delivered as a Qt signal, so a running
// command can print what it has and end in order. One implementation per platform.
#pragma once

#include <QObject>

class InterruptWatcher : public QObject {
    Q_OBJECT
public:
    // One watcher at a time; it takes over SIGINT and SIGTERM (console control events on
    // Windows) until it is destroyed.
    explicit InterruptWatcher(QObject *parent = nullptr);
    ~InterruptWatcher() override;

signals:
    // exitStatus follows the shell's convention: 128 + the signal (130 Ctrl-C, 143 SIGTERM).
    void interrupted(int exitStatus);
};
