// RawExchange: one TCP connection to a camera for raw requests read line by line, on the event
// loop with time-outs, so a camera that never answers cannot hang the caller.
#pragma once

#include "core/CameraHttp.h"

#include <QAbstractSocket>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
    // Writes request + CR LF, then reads lineCount lines and hands them over joined (and one by
    // one, for a caller that reads the answer's head). A camera
    // that stops sending early (closes, or falls silent) gives empty lines for the rest. Fails
    // when the lines are not in within the exchange time-out, when a line is longer than
    // kRawLineLimit, or when the camera closed without sending anything.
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
    void finishRead();

    QTcpSocket *m_socket;
    Phase m_phase = Phase::Idle;
    std::string m_where;
    QTimer m_timer;     // connect time-out, then the whole exchange's deadline
    QTimer m_quiet;     // after data has come: how long silence means the answer is over
    Done m_done;
    std::uint64_t m_attempt = 0; // bumped by close() (open() too), so late socket events are dropped
    std::string m_buffer;        // bytes read but not yet taken as lines
    std::vector<std::string> m_lines; // read so far; handed over joined as well
    int m_linesWanted = 0;
    int m_linesRead = 0;
    bool m_gotData = false;
    bool m_closed = false;
};
