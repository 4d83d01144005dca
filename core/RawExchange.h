// RawExchange: one TCP connection to a camera for raw requests read line by line, on the event
// loop with time-outs, so a camera that never answers cannot hang the caller.
#pragma once

#include "core/CameraHttp.h"

#include <QAbstractSocket>
#include <QObject>
#include <QTimer>

#include <functional>
#include <string>

class QTcpSocket;

// One TCP connection to a camera for raw requests. Lines are read without their CR LF; an
// empty line or the end of the stream reads as empty text, as a blocking reader would see it.
class RawExchange : public QObject {
    Q_OBJECT
public:
    explicit RawExchange(QObject *parent = nullptr);
    ~RawExchange() override;

    using Done = std::function<void(HttpResult)>;

    // Connects (closing an earlier connection first). done gets ok, or the outcome that ended it.
    void open(const std::string &host, quint16 port, Done done);
    // Writes request + CR LF, then reads lineCount lines and hands them over joined. Fails only
    // when nothing at all arrives before the time-out; a camera that stops sending early gives
    // empty lines for the rest.
    void exchange(const std::string &request, int lineCount, Done done);
    void close();

private:
    enum class Phase { Idle, Connecting, Reading };

    void onConnected();
    void onError(QAbstractSocket::SocketError);
    void onClosed();
    void onTimeout();
    void onReadable();
    void fail(const Outcome &why);
    void finishRead(bool timedOut);
    bool takeLine(std::string &line);

    QTcpSocket *m_socket;
    Phase m_phase = Phase::Idle;
    std::string m_where;
    QTimer m_timer;     // connect time-out, then the whole exchange's
    QTimer m_quiet;     // after data has come: how long silence means the answer is over
    Done m_done;
    QByteArray m_buffer;
    std::string m_joined;
    int m_linesWanted = 0;
    int m_linesRead = 0;
    bool m_gotData = false;
    bool m_closed = false;
};
