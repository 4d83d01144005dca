/*
 * Checks the camera HTTP layer. Table tests pin the pure parsers: extractValue, rawCameraRequest,
 * takeRawLines and readHttpHead. RawExchange and HttpGetter then talk over real loopback TCP to
 * FakeCamera, which answers a request once its blank line has arrived. Clients report through
 * callbacks, so fetch and run spin the event loop with QTest::qWaitFor for up to 15 s, and fake,
 * client and test all share one thread. WarningCollector installs its own Qt message handler for
 * each case's lifetime, so closes and resets can be required to stay silent, and SearchSession
 * tests seed its list through SessionTestAccess and follow informationFinished.
 */
#include "core/CameraHttp.h"
#include "core/DeviceFamily.h"
#include "core/HttpGetter.h"
#include "core/RawExchange.h"
#include "search/SearchSession.h"
#include "tests/support/SessionTestAccess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <ostream>

// Outcome codes by number in failure messages rather than as raw bytes.
void PrintTo(OutcomeCode code, std::ostream *os)
{
    *os << "OutcomeCode " << static_cast<int>(code);
}

namespace {

// Each case expects the value that starts two characters past the first match of key and runs to
// the first quote-semicolon, or empty. The last case shows the match is a plain substring search:
// sys_ver is first found inside sys_ver_x, the two characters _x are skipped, and the value runs
// from =" up to the first quote-semicolon, giving =\"1.
TEST(ExtractValue, Table)
{
    // 300 characters put the closing quote-semicolon past the 255-character window, so that case
    // expects empty, while 240 stays inside it.
    const std::string longValue(300, 'x');
    struct Case {
        const char *what;
        std::string text;
        const char *key;
        std::string want;
    };
    const Case cases[] = {
        {"plain", "var p2p_uid=\"ABC\";", "p2p_uid", "ABC"},
        {"among others", "var a=\"1\";\r\nvar uid=\"U-1\";\r\nvar b=\"2\";", "uid", "U-1"},
        {"first occurrence wins", "var uid=\"A\";var uid=\"B\";", "uid", "A"},
        {"key missing", "var other=\"1\";", "uid", ""},
        {"empty value", "var uid=\"\";", "uid", ""},
        {"no semicolon", "var uid=\"ABC\"", "uid", ""},
        {"semicolon within 255", "var uid=\"" + std::string(240, 'y') + "\";", "uid",
         std::string(240, 'y')},
        {"semicolon past 255", "var uid=\"" + longValue + "\";", "uid", ""},
        {"quotes inside the value", "var name=\"say \"hi\"\";", "name", "say \"hi\""},
        {"key inside another key", "var sys_ver_x=\"1\";var sys_ver=\"2\";", "sys_ver", "=\"1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(extractValue(c.text, c.key), c.want);
    }
}

// The expected bytes fix the header order and spelling, and the request ends after the
// Authorization line with no blank line of its own.
TEST(RawCameraRequest, HeaderSetInOrderWithoutLineBreaksFromData)
{
    EXPECT_EQ(rawCameraRequest("/cgi-bin/hi3510/param.cgi?cmd=getp2pattr", "192.168.1.5", "admin",
                               ""),
              "GET /cgi-bin/hi3510/param.cgi?cmd=getp2pattr HTTP/1.1\r\n"
              "Accept: */*\r\n"
              "Accept-Language: zh-cn\r\n"
              "Accept-Encoding: gzip, deflate\r\n"
              "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR "
              "2.0.50727)\r\n"
              "Host: 192.168.1.5\r\n"
              "Connection: Keep-Alive\r\n"
              "Authorization: Basic YWRtaW46\r\n");
    // A long credential stays on one header line; injected line breaks are dropped.
    const std::string r = rawCameraRequest("/x\r\nEvil: 1", "10.0.0.1\r\nX: y",
                                           std::string(40, 'u'), std::string(40, 'p'));
    // The CR LF pairs in path and host are removed, not kept, so the injected text joins the
    // request line and the Host line instead of starting headers of its own.
    EXPECT_EQ(r.find("Evil: 1\r\n"), std::string::npos);
    EXPECT_NE(r.find("GET /xEvil: 1 HTTP/1.1\r\n"), std::string::npos);
    EXPECT_NE(r.find("Host: 10.0.0.1X: y\r\n"), std::string::npos);
    // A 40-byte user and a 40-byte password give a Basic token of 108 characters, longer than the
    // 76-character lines some base64 encoders wrap at. The first CR LF after the header being the
    // last two bytes shows the token is unbroken and this header ends the request.
    const auto auth = r.find("Authorization: Basic ");
    ASSERT_NE(auth, std::string::npos);
    EXPECT_EQ(r.find("\r\n", auth), r.size() - 2);
}

// Each case gives the lines taken, the bytes consumed and whether an over-long line stopped the
// scan. In the first case "one\r\n" is 5 bytes and "two\n" 4, so 9 are consumed and the unfinished
// "three" is left for later. Only a CR right before the LF is stripped, so "a\r\r\n" yields "a\r".
// An unfinished run of exactly the limit plus a CR is not yet too large, since that CR may begin a
// line end. With no lines asked for, nothing is examined, however long.
TEST(TakeRawLines, Table)
{
    // A line of exactly the limit is allowed; one byte more is too large.
    const std::string atLimit(kRawLineLimit, 'a');
    const std::string pastLimit(kRawLineLimit + 1, 'b');
    struct Case {
        const char *what;
        std::string buffer;
        std::size_t maxLines;
        std::vector<std::string> lines;
        std::size_t consumed;
        bool tooLarge;
    };
    const Case cases[] = {
        {"CR LF and lone LF end lines", "one\r\ntwo\nthree", 5, {"one", "two"}, 9, false},
        {"stops at the lines asked for", "one\r\ntwo\r\n" + pastLimit, 2, {"one", "two"}, 10, false},
        {"empty lines count", "\r\n\r\nx\r\n", 2, {"", ""}, 4, false},
        {"only one CR is a line end", "a\r\r\n", 1, {"a\r"}, 4, false},
        {"line at the limit", atLimit + "\r\n", 1, {atLimit}, kRawLineLimit + 2, false},
        {"line past the limit", "ok\n" + pastLimit + "\r\n", 3, {"ok"}, 3, true},
        {"unfinished text at the limit, its CR not counted", atLimit + "\r", 1, {}, 0, false},
        {"unfinished text past the limit", pastLimit, 1, {}, 0, true},
        {"nothing asked for", pastLimit, 0, {}, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const RawLines got = takeRawLines(c.buffer, c.maxLines);
        EXPECT_EQ(got.lines, c.lines);
        EXPECT_EQ(got.consumed, c.consumed);
        EXPECT_EQ(got.tooLarge, c.tooLarge);
    }
}

// The status must be exactly three digits followed by a space or the end of the line: two digits,
// thirteen digits and 200OK are rejected and quoted. A long line is quoted to 40 characters plus
// "...": "HTTP/1.1 " is 9, so 31 nines follow. Repeated lengths must agree ("5, 5" is 5; 5 then 6
// is malformed), an overflowing length saturates to the uint64 maximum, and chunking overrides any
// length. Any coding but identity counts as compression, yet utf-8 does not.
TEST(ReadHttpHead, Table)
{
    using Lines = std::vector<std::string>;
    const std::string ok = "HTTP/1.1 200 OK";
    struct Case {
        const char *what;
        Lines lines;
        int status;
        std::string malformed;
        // Cases that give no length expect none, and cases that say nothing of chunking expect
        // none.
        std::optional<std::uint64_t> length = std::nullopt;
        bool chunked = false;
    };
    const Case cases[] = {
        {"plain", {ok, "Content-Length: 12"}, 200, "", 12},
        {"HTTP/1.0, no length: to the close", {"HTTP/1.0 404 Not Found"}, 404, ""},
        {"no reason phrase", {"HTTP/1.1 200"}, 200, ""},
        {"no status line at all", {"var p2p_uid=\"X\";"}, 0, "no status line"},
        {"nothing", {}, 0, "no status line"},
        {"lower-case version", {"http/1.1 200 OK"}, 0, "no status line"},
        {"status of 13 digits", {"HTTP/1.1 2000000000000"}, 0, "status line `HTTP/1.1 2000000000000`"},
        {"status of two digits", {"HTTP/1.1 20 OK"}, 0, "status line `HTTP/1.1 20 OK`"},
        {"status run into its reason", {"HTTP/1.1 200OK"}, 0, "status line `HTTP/1.1 200OK`"},
        {"HTTP/2", {"HTTP/2 200"}, 0, "status line `HTTP/2 200`"},
        {"long line quoted in part", {"HTTP/1.1 " + std::string(100, '9')}, 0,
         "status line `HTTP/1.1 " + std::string(31, '9') + "...`"},
        {"negative length", {ok, "Content-Length: -1"}, 200, "Content-Length -1"},
        {"empty length", {ok, "Content-Length:"}, 200, "Content-Length "},
        {"lengths that differ", {ok, "Content-Length: 5", "content-length: 6"}, 200, "Content-Length 6"},
        {"a length repeated", {ok, "Content-Length: 5, 5"}, 200, "", 5},
        {"a length past 64 bits saturates", {ok, "Content-Length: 99999999999999999999999"}, 200, "",
         std::numeric_limits<std::uint64_t>::max()},
        {"chunks, a length beside them ignored",
         {ok, "Transfer-Encoding: chunked", "Content-Length: -1"}, 200, "", std::nullopt, true},
        {"compressed chunks", {ok, "Transfer-Encoding: gzip, chunked"}, 200, "compressed (gzip)"},
        {"compressed body", {ok, "Content-Encoding: GZIP"}, 200, "compressed (GZIP)"},
        {"identity is no compression", {ok, "Content-Encoding: identity", "Content-Length: 1"}, 200,
         "", 1},
        {"a character set named as a coding is no compression", {ok, "Content-Encoding: utf-8"}, 200, ""},
        {"a refusal keeps its status beside what is wrong", {"HTTP/1.1 401 Unauthorized",
                                                             "Content-Encoding: deflate"},
         401, "compressed (deflate)"},
        {"lines that are no header are passed over", {ok, "junk", "Content-Length: 3"}, 200, "", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const HttpHead head = readHttpHead(c.lines);
        EXPECT_EQ(head.status, c.status);
        EXPECT_EQ(head.malformed, c.malformed);
        // Length and chunking are compared only when the head is sound; for a malformed head those
        // fields are left unchecked.
        if (c.malformed.empty()) {
            EXPECT_EQ(head.contentLength, c.length);
            EXPECT_EQ(head.chunked, c.chunked);
        }
    }
    // Set-Cookie is matched in any case, and the values keep their order with the text after the
    // colon, leading space dropped.
    const HttpHead cookies = readHttpHead(Lines{ok, "Set-Cookie: a=1; Path=/", "set-cookie:b=2"});
    EXPECT_EQ(cookies.setCookies, (Lines{"a=1; Path=/", "b=2"}));
}

// A camera on loopback. Each request, once its empty line has come, is answered on its
// connection by `answer`; `onConnect` acts on a connection as soon as it is accepted.
class FakeCamera {
public:
    using Act = std::function<void(QTcpSocket *)>;

    // Listens on loopback at a port the system picks, which port() reports.
    explicit FakeCamera(Act answer, Act onConnect = {})
    {
        server.listen(QHostAddress::LocalHost);
        // One newConnection can stand for several pending sockets, so all of them are drained;
        // each socket is a child of the server and goes with it.
        QObject::connect(&server, &QTcpServer::newConnection, [this, answer, onConnect] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                ++connections;
                // received is one buffer shared by every connection and request, so tests that
                // make several requests clear it between them.
                QObject::connect(s, &QTcpSocket::readyRead, s, [s, answer, this] {
                    received += s->readAll();
                    // Answers only when the bytes so far end in a blank line, so a request split
                    // across reads is answered once it is complete; a missing answer Act only
                    // records the request.
                    if (received.endsWith("\r\n\r\n") && answer)
                        answer(s);
                });
                // onConnect runs at accept, before any request can arrive, so it can close a
                // connection that has sent nothing.
                if (onConnect)
                    onConnect(s);
            }
        });
    }
    // A fixed answer written on each request, optionally followed by a graceful close.
    FakeCamera(QByteArray text, bool closeAfter) : FakeCamera(answering(std::move(text), closeAfter)) {}

    quint16 port() const { return server.serverPort(); }

    // disconnectFromHost lets queued bytes drain before the close, so the client still gets the
    // whole text first.
    static Act answering(QByteArray text, bool closeAfter)
    {
        return [text, closeAfter](QTcpSocket *s) {
            s->write(text);
            if (closeAfter)
                s->disconnectFromHost();
        };
    }
    // A graceful close with no data: the client sees the stream end.
    static Act closing()
    {
        return [](QTcpSocket *s) { s->disconnectFromHost(); };
    }
    // abort drops the connection at once and discards anything queued.
    static Act resetting()
    {
        return [](QTcpSocket *s) { s->abort(); };
    }
    // head, then pattern over and over until total bytes are out (far more than any cap), then
    // the connection is closed; written as the peer takes it, so the fake holds little itself.
    static Act streaming(QByteArray head, QByteArray pattern, qint64 total)
    {
        return [head, pattern, total](QTcpSocket *s) {
            // Writes in blocks of about 16 KiB: "1\r\nx\r\n" is 6 bytes, so it is repeated 16384 /
            // 6 = 2730 times, 16380 bytes; a pattern longer than 16384 bytes is written once per
            // block.
            const QByteArray chunk = pattern.repeated(qMax<qsizetype>(1, 16384 / pattern.size()));
            // Shared so every call of the copied handler advances one count; only the blocks count
            // toward total, not the head.
            auto sent = std::make_shared<qint64>(0);
            const auto more = [s, chunk, total, sent] {
                // Writes only when Qt's buffer is empty, so at most one block waits in the fake
                // and the pace follows the client's reading; a client that stops reading stops the
                // stream.
                if (s->state() != QAbstractSocket::ConnectedState || s->bytesToWrite() > 0)
                    return;
                // Once total is reached the stream ends with a close; the last block can overshoot
                // total by up to one block.
                if (*sent >= total) {
                    s->disconnectFromHost();
                    return;
                }
                *sent += s->write(chunk);
            };
            // Each drained write triggers the next block; writing the head is what starts that
            // chain.
            QObject::connect(s, &QTcpSocket::bytesWritten, s, more);
            s->write(head);
        };
    }
    // atOnce, then slowly one byte every 500 ms.
    static Act trickling(QByteArray atOnce, QByteArray slowly)
    {
        // The whole of atOnce is written first; only slowly trickles.
        return [atOnce, slowly](QTcpSocket *s) {
            s->write(atOnce);
            // The timer is a child of the socket, so it goes with the connection, and it stops
            // itself once the peer is gone or every byte is out.
            auto *timer = new QTimer(s);
            auto next = std::make_shared<qsizetype>(0);
            QObject::connect(timer, &QTimer::timeout, s, [s, timer, slowly, next] {
                if (s->state() != QAbstractSocket::ConnectedState || *next >= slowly.size()) {
                    timer->stop();
                    return;
                }
                // Sends the next byte and advances the shared index: the 100-byte body of the
                // deadline test takes 50 s this way.
                s->write(slowly.mid((*next)++, 1));
            });
            timer->start(500);
        };
    }

    QTcpServer server;
    QByteArray received;
    int connections = 0;
};

// Collects Qt's warnings while alive, so a test can say that none reached the user.
class WarningCollector {
public:
    // Installs collect and keeps the handler it replaced; clearing the shared list makes each
    // collector start empty.
    WarningCollector() : m_previous(qInstallMessageHandler(&WarningCollector::collect))
    {
        collected().clear();
    }
    // Puts the earlier handler back, so messages after this collector's lifetime go where they
    // went before.
    ~WarningCollector() { qInstallMessageHandler(m_previous); }
    // Not copyable, so the earlier handler is put back exactly once.
    WarningCollector(const WarningCollector &) = delete;
    WarningCollector &operator=(const WarningCollector &) = delete;

    // One warning a line; empty when there were none.
    std::string warnings() const { return collected().join(QLatin1Char('\n')).toStdString(); }

private:
    // The handler is a plain function, so what it collects lives outside any instance.
    static QStringList &collected()
    {
        // A function-local static made on first use and shared by every collector, since a plain
        // handler function has no instance to write to.
        static QStringList warnings;
        return warnings;
    }
    static void collect(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        // Debug and info messages are ignored; warnings, critical and fatal messages are
        // collected.
        if (type != QtDebugMsg && type != QtInfoMsg)
            collected() << text;
    }
    QtMessageHandler m_previous;
};

// What a streaming camera sends before it gives up: far past any cap, yet finite, so a client
// without a cap fails the test instead of hanging it.
constexpr qint64 kFarPastAnyCap = qint64{64} << 20;

std::string loopback(quint16 port)
{
    return "127.0.0.1:" + std::to_string(port);
}

// Sends one GET to the fixed path and spins the event loop until the callback fires or 15 s pass;
// nullopt means no result came, and callers assert against it.
std::optional<HttpResult> fetch(HttpGetter &http, quint16 port)
{
    std::optional<HttpResult> out;
    http.get("http://" + loopback(port) + "/get_status.cgi", [&](HttpResult o) { out = o; });
    (void)QTest::qWaitFor([&] { return out.has_value(); }, 15000);
    return out;
}

// Opens a connection and, only if that succeeds, sends one request that reads up to lines lines; a
// failed open becomes the result itself.
std::optional<HttpResult> run(RawExchange &raw, quint16 port, int lines)
{
    std::optional<HttpResult> out;
    raw.open("127.0.0.1", port, [&](HttpResult opened) {
        if (!opened.ok) {
            out = opened;
            return;
        }
        raw.exchange("GET / HTTP/1.1\r\n", lines, [&](HttpResult o) { out = o; });
    });
    (void)QTest::qWaitFor([&] { return out.has_value(); }, 15000);
    return out;
}

// Asked for 31 lines, the first camera gives two and closes: the result joins them with their line
// ends removed, and the early close is no failure.
TEST(RawExchange, ShortAnswersEndedByCloseOrSilence)
{
    // Closed after two lines: the other lines read as empty text.
    FakeCamera closing("HTTP/1.1 200 OK\r\nvar a=\"1\";\r\n", true);
    RawExchange raw;
    auto out = run(raw, closing.port(), 31);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->ok);
    EXPECT_EQ(out->text, "HTTP/1.1 200 OKvar a=\"1\";");
    // The request text goes out followed by a blank line.
    EXPECT_TRUE(closing.received.startsWith("GET / HTTP/1.1\r\n\r\n"));

    // Kept open after a short answer: silence ends the read instead of the time-out.
    FakeCamera open("HTTP/1.1 200 OK\r\n\r\nbody", false);
    // Kept open, the answer has three lines: the status, an empty line and an unfinished "body".
    // That tail still joins the text once silence ends the read, and under 5 s shows it was
    // silence, not the 8 s deadline, that ended it.
    QElapsedTimer clock;
    clock.start();
    out = run(raw, open.port(), 31);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->ok);
    EXPECT_EQ(out->text, "HTTP/1.1 200 OKbody");
    EXPECT_LT(clock.elapsed(), 5000);

    // Exactly the lines asked for, nothing more.
    FakeCamera exact("one\r\ntwo\r\nthree\r\n", false);
    // Three lines are offered and two asked for, so the third never reaches the text. The same
    // RawExchange is reused here, each run opening a fresh connection.
    out = run(raw, exact.port(), 2);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->text, "onetwo");
}

TEST(RawExchange, RefusedConnectionIsReported)
{
    // Binds a free port and releases it, so the connect finds nothing listening there; the failure
    // names that host:port.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    RawExchange raw;
    const auto out = run(raw, port, 31);
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->ok);
    EXPECT_EQ(out->failure.code, OutcomeCode::NoConnection);
    EXPECT_EQ(out->failure.value, "127.0.0.1:" + std::to_string(port));
}

// Each case gets its own camera and client. A line one byte past the limit and a line that never
// ends both fail as AnswerTooLarge with 4096 as the count. Endless short lines still succeed: the
// 31 lines asked for are the status and 30 "a" lines, and reading stops there.
TEST(RawExchange, LinesAreCappedInLength)
{
    const QByteArray status = "HTTP/1.1 200 OK\r\n";
    struct Case {
        const char *what;
        FakeCamera::Act answer;
        bool ok;
        std::string text; // when ok
    };
    const Case cases[] = {
        {"a line at the limit",
         FakeCamera::answering(status + QByteArray(kRawLineLimit, 'a') + "\r\n", true), true,
         "HTTP/1.1 200 OK" + std::string(kRawLineLimit, 'a')},
        {"a line past the limit",
         FakeCamera::answering(status + QByteArray(kRawLineLimit + 1, 'b') + "\r\n", true), false, {}},
        {"an endless line", FakeCamera::streaming(status, "x", kFarPastAnyCap), false, {}},
        {"endless short lines give the lines asked for",
         FakeCamera::streaming(status, "a\r\n", kFarPastAnyCap), true,
         "HTTP/1.1 200 OK" + std::string(30, 'a')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeCamera camera(c.answer);
        RawExchange raw;
        const auto out = run(raw, camera.port(), 31);
        ASSERT_TRUE(out);
        // Prints the failure code on a mismatch, then skips the detail checks that would only
        // repeat it.
        EXPECT_EQ(out->ok, c.ok) << testing::PrintToString(out->failure.code);
        if (out->ok != c.ok)
            continue;
        if (c.ok) {
            EXPECT_EQ(out->text, c.text);
        } else {
            EXPECT_EQ(out->failure.code, OutcomeCode::AnswerTooLarge);
            EXPECT_EQ(out->failure.count, 4096);
        }
    }
}

// From inside the first callback each case sends a second request on the same connection, after
// the camera has closed or reset it. That second exchange must fail as NoAnswer naming host:port,
// and no case may make Qt warn. A 404 still counts as a successful first exchange here.
TEST(RawExchange, ClosingCameraRaisesNoWarnings)
{
    struct Case {
        const char *what;
        FakeCamera::Act answer;
        FakeCamera::Act onConnect;
        bool firstOk;
    };
    const Case cases[] = {
        {"closes right after connect", {}, FakeCamera::closing(), false},
        {"closes on the request", FakeCamera::closing(), {}, false},
        {"resets on the request", FakeCamera::resetting(), {}, false},
        {"answers, then closes", FakeCamera::answering("HTTP/1.1 404 Not Found\r\n\r\n", true), {},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeCamera camera(c.answer, c.onConnect);
        WarningCollector collector;
        RawExchange raw;
        std::optional<HttpResult> first;
        std::optional<HttpResult> second;
        // The second request goes on the same connection, as soon as the first has ended.
        raw.open("127.0.0.1", camera.port(), [&](HttpResult opened) {
            // A failed assertion here only leaves this callback, so second is never set and the
            // wait below fails the case.
            ASSERT_TRUE(opened.ok);
            raw.exchange("GET /a HTTP/1.1\r\n", 31, [&](HttpResult o) {
                first = o;
                raw.exchange("GET /b HTTP/1.1\r\n", 31, [&](HttpResult o2) { second = o2; });
            });
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return second.has_value(); }, 15000));
        QTest::qWait(100); // anything Qt still has to say about the closed socket
        EXPECT_EQ(collector.warnings(), "");
        EXPECT_EQ(first->ok, c.firstOk);
        if (!c.firstOk) {
            EXPECT_EQ(first->failure.code, OutcomeCode::NoAnswer);
        }
        EXPECT_FALSE(second->ok);
        EXPECT_EQ(second->failure.code, OutcomeCode::NoAnswer);
        EXPECT_EQ(second->failure.value, loopback(camera.port()));
    }
}

// What one GET must come to: the body, or a failure with its code and arguments.
struct GetCase {
    // A success case: the GET must return exactly body.
    GetCase(const char *what, FakeCamera::Act answer, std::string body)
        : what(what), answer(std::move(answer)), body(std::move(body))
    {
    }
    // A failure case: code and count are always compared (count is 0 unless given), value only
    // when it is not empty.
    GetCase(const char *what, FakeCamera::Act answer, OutcomeCode code, std::string value = {},
            int count = 0, FakeCamera::Act onConnect = {})
        : what(what), answer(std::move(answer)), code(code), value(std::move(value)), count(count),
          onConnect(std::move(onConnect))
    {
    }

    const char *what;
    FakeCamera::Act answer;
    std::optional<std::string> body; // when it must succeed
    OutcomeCode code = OutcomeCode::NothingToChange;
    std::string value; // checked when not empty; "@" stands for the camera's host:port
    int count = 0;
    FakeCamera::Act onConnect;
};

// Each case on a camera and a client of its own; none may make Qt warn.
void expectGets(std::span<const GetCase> cases)
{
    // Each case gets a new camera, collector and getter, so cookies, received bytes and warnings
    // never carry over between cases.
    for (const GetCase &c : cases) {
        SCOPED_TRACE(c.what);
        FakeCamera camera(c.answer, c.onConnect);
        WarningCollector collector;
        HttpGetter http;
        const auto out = fetch(http, camera.port());
        ASSERT_TRUE(out);
        QTest::qWait(10); // anything Qt still has to say about the closed socket
        EXPECT_EQ(collector.warnings(), "");
        // ok must match whether a body was expected; the failure code and value explain a
        // mismatch, and the remaining checks are skipped.
        EXPECT_EQ(out->ok, c.body.has_value())
            << testing::PrintToString(out->failure.code) << " " << out->failure.value;
        if (out->ok != c.body.has_value())
            continue;
        if (c.body) {
            EXPECT_EQ(out->text, *c.body);
            continue;
        }
        EXPECT_EQ(out->failure.code, c.code);
        EXPECT_EQ(out->failure.count, c.count);
        // "@" becomes this case's host:port, which exists only once its camera listens.
        if (!c.value.empty()) {
            EXPECT_EQ(out->failure.value, c.value == "@" ? loopback(camera.port()) : c.value);
        }
    }
}

// A 401 becomes CredentialsRefused, and a 302 is reported as HttpStatus with count 302 and never
// followed. Every way of sending too much fails as AnswerTooLarge with count 65536 once the whole
// answer, head included, passes kHttpAnswerLimit, including a declared length that is never sent.
TEST(HttpGetter, RefusalsRedirectsAndOversizedAnswersFail)
{
    // Where the 302 points; it must get no connection at all.
    FakeCamera elsewhere("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", true);
    const QByteArray location = "Location: http://127.0.0.1:" + QByteArray::number(elsewhere.port()) +
                                "/get_status.cgi\r\n";
    const qsizetype cap = static_cast<qsizetype>(kHttpAnswerLimit);
    // An answer of n bytes in all: its head counts toward the cap as well as its body.
    const auto sized = [](qsizetype n) {
        // The head with a five-digit length is 42 bytes: 17 for the status line, 16 for
        // "Content-Length: ", 5 digits and 4 for the two line ends. So sized(n) has n - 42 body
        // bytes and is exactly n bytes long.
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 00000\r\n\r\n";
        const qsizetype body = n - head.size();
        return "HTTP/1.1 200 OK\r\nContent-Length: " +
               QByteArray::number(body).rightJustified(5, '0') + "\r\n\r\n" + QByteArray(body, 'x');
    };
    // The body of an answer exactly at the cap, which must come back whole.
    const qsizetype bodyAtCap = cap - 42;
    const GetCase cases[] = {
        {"401 refuses the credentials",
         FakeCamera::answering("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic "
                               "realm=\"camera\"\r\nContent-Length: 0\r\n\r\n",
                               false),
         OutcomeCode::CredentialsRefused},
        {"302 is not followed",
         FakeCamera::answering("HTTP/1.1 302 Found\r\n" + location + "Content-Length: 0\r\n\r\n", false),
         OutcomeCode::HttpStatus, "", 302},
        {"answer at the cap", FakeCamera::answering(sized(cap), false), std::string(bodyAtCap, 'x')},
        {"answer one byte past the cap", FakeCamera::answering(sized(cap + 1), false), OutcomeCode::AnswerTooLarge, "@", 65536},
        {"a length past the cap is not waited for",
         FakeCamera::answering("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nxx", false), OutcomeCode::AnswerTooLarge, "@", 65536},
        {"endless body",
         FakeCamera::streaming("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", "x", kFarPastAnyCap),
         OutcomeCode::AnswerTooLarge, "@", 65536},
        {"endless chunks",
         FakeCamera::streaming("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "1\r\nx\r\n",
                               kFarPastAnyCap),
         OutcomeCode::AnswerTooLarge, "@", 65536},
        {"endless header line",
         FakeCamera::streaming("HTTP/1.1 200 OK\r\nX-Endless: ", "x", kFarPastAnyCap), OutcomeCode::AnswerTooLarge, "@", 65536},
        {"endless bare CRs", FakeCamera::streaming("HTTP/1.1 200 OK\r\n", "\r", kFarPastAnyCap), OutcomeCode::AnswerTooLarge, "@", 65536},
        {"endless header lines",
         FakeCamera::streaming("HTTP/1.1 200 OK\r\n", "X-More: y\r\n", kFarPastAnyCap), OutcomeCode::AnswerTooLarge, "@", 65536},
    };
    expectGets(cases);
    // No connection at the redirect target shows the Location was not followed.
    EXPECT_EQ(elsewhere.connections, 0);
}

// A gzip stream of `size` zero bytes: a few KiB that would inflate to all of them.
QByteArray gzipBomb(qsizetype size)
{
    // At level 9, 64 MiB of zeros shrink to a few KiB; the framing is cut away below to leave the
    // bare deflate stream.
    const QByteArray zlib = qCompress(QByteArray(size, '\0'), 9);
    // qCompress: 4 bytes of length, 2 of zlib header, the deflate stream, 4 of checksum.
    const QByteArray deflate = zlib.mid(6, zlib.size() - 10);
    // A fixed ten-byte gzip header, with the deflate data following it directly.
    QByteArray gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    gzip += deflate;
    gzip += QByteArray(4, '\0'); // the CRC: never reached
    // gzip's trailing size field, low byte first: 64 MiB is 0x04000000, giving the bytes 00 00 00
    // 04.
    const auto n = static_cast<quint32>(size);
    for (int shift = 0; shift < 32; shift += 8)
        gzip += static_cast<char>((n >> shift) & 0xff);
    return gzip;
}

// Each case fails as MalformedAnswer with the problem named in value. The gzip bomb is refused by
// its Content-Encoding alone, so its 64 MiB is never inflated. Text that never ends a line is
// still named as a missing status line, not as an oversized answer.
TEST(HttpGetter, MalformedAnswersAreNamed)
{
    // qsizetype{64} << 20 is 64 MiB.
    const QByteArray bomb = gzipBomb(qsizetype{64} << 20);
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const GetCase cases[] = {
        {"HTTP/0.9: a body without a status line",
         FakeCamera::answering("var uid=\"U1\";\r\n", true), OutcomeCode::MalformedAnswer,
         "no status line"},
        {"HTTP/0.9 that never ends a line", FakeCamera::streaming("var", "x", kFarPastAnyCap), OutcomeCode::MalformedAnswer, "no status line"},
        {"a status of 13 digits", FakeCamera::answering("HTTP/1.1 2000000000000\r\n\r\n", true), OutcomeCode::MalformedAnswer, "status line `HTTP/1.1 2000000000000`"},
        {"a negative length",
         FakeCamera::answering(ok + "Content-Length: -1\r\n\r\nvar uid=\"U1\";", false), OutcomeCode::MalformedAnswer, "Content-Length -1"},
        {"a gzip bomb",
         FakeCamera::answering(ok + "Content-Encoding: gzip\r\nContent-Length: " +
                                   QByteArray::number(bomb.size()) + "\r\n\r\n" + bomb,
                               false),
         OutcomeCode::MalformedAnswer, "compressed (gzip)"},
        {"compressed chunks",
         FakeCamera::answering(ok + "Transfer-Encoding: deflate, chunked\r\n\r\n0\r\n\r\n", false),
         OutcomeCode::MalformedAnswer, "compressed (deflate)"},
        {"a chunk size that is no number",
         FakeCamera::answering(ok + "Transfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n", false),
         OutcomeCode::MalformedAnswer, "chunk size `zz`"},
        {"a chunk longer than its size",
         FakeCamera::answering(ok + "Transfer-Encoding: chunked\r\n\r\n1\r\nab\r\n0\r\n\r\n", false),
         OutcomeCode::MalformedAnswer, "chunk longer than its size"},
    };
    expectGets(cases);
}

TEST(HttpGetter, AnswersEndAsTheyAreFramed)
{
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const GetCase cases[] = {
        {"by its length, the connection kept open",
         FakeCamera::answering(ok + "Content-Length: 5\r\n\r\nhello", false), "hello"},
        {"in chunks, with an extension and a trailer",
         FakeCamera::answering(ok + "Transfer-Encoding: chunked\r\n\r\n"
                                    "5;x=1\r\nhello\r\n1\r\n \r\nA\r\n0123456789\r\n0\r\nX-T: 1\r\n\r\n",
                               false),
         "hello 0123456789"},
        {"by the close", FakeCamera::answering("HTTP/1.0 200 OK\r\n\r\nuntil\r\nclose", true),
         "until\r\nclose"},
        {"after an interim answer",
         FakeCamera::answering("HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nok",
                               false),
         "ok"},
        {"no content", FakeCamera::answering("HTTP/1.1 204 No Content\r\n\r\n", false), ""},
        {"lone LFs and no reason phrase",
         FakeCamera::answering("HTTP/1.1 200\nContent-Length: 2\n\nok", false), "ok"},
        {"closed without a byte", FakeCamera::closing(), OutcomeCode::NoAnswer, "@"},
        {"reset without a byte", FakeCamera::resetting(), OutcomeCode::NoAnswer, "@"},
        {"closed right after connect", {}, OutcomeCode::NoAnswer, "@", 0, FakeCamera::closing()},
        {"closed inside the head", FakeCamera::answering(ok + "Content-Le", true), OutcomeCode::TruncatedAnswer},
        {"closed short of its length",
         FakeCamera::answering(ok + "Content-Length: 10\r\n\r\nshort", true), OutcomeCode::TruncatedAnswer},
        {"closed between chunks",
         FakeCamera::answering(ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", true), OutcomeCode::TruncatedAnswer},
    };
    expectGets(cases);
}

// One camera and one getter serve three requests, so cookies set by one answer must reach the next
// request.
TEST(HttpGetter, RequestAsksForPlainTextAndKeepsABoundedSetOfCookies)
{
    // The first answer sets one cookie; the second more than are kept, and one too long to keep.
    int answered = 0;
    // answered counts answers: the first sets sid, and every later one sets sixty small cookies
    // and one of 5000 bytes.
    FakeCamera camera([&answered](QTcpSocket *s) {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
        if (answered++ == 0) {
            head += "Set-Cookie: sid=abc; Path=/\r\n";
        } else {
            for (int i = 0; i < 60; ++i)
                head += "Set-Cookie: c" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
            head += "Set-Cookie: big=" + QByteArray(5000, 'b') + "\r\n";
        }
        s->write(head + "\r\nok");
    });
    HttpGetter http;
    const std::string port = std::to_string(camera.port());
    ASSERT_TRUE(fetch(http, camera.port()));
    // received holds the request bytes; the fixed head is compared up to Accept-Language, whose
    // list only has to end in ",*".
    const std::string first = camera.received.toStdString();
    const std::string start = "GET /get_status.cgi HTTP/1.1\r\n"
                              "Host: 127.0.0.1:" + port + "\r\n"
                              "Accept: text/html, */*\r\n"
                              "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                              "Connection: Keep-Alive\r\n"
                              "Accept-Encoding: identity\r\n"
                              "Accept-Language: ";
    EXPECT_EQ(first.substr(0, start.size()), start);
    EXPECT_TRUE(first.ends_with(",*\r\n\r\n")) << first;

    // Cleared so each request is inspected alone.
    camera.received.clear();
    ASSERT_TRUE(fetch(http, camera.port()));
    // The second request carries the cookie set by the first answer.
    EXPECT_NE(camera.received.indexOf("\r\nCookie: sid=abc\r\n"), -1) << camera.received.toStdString();

    camera.received.clear();
    ASSERT_TRUE(fetch(http, camera.port()));
    const QByteArray third = camera.received;
    const qsizetype at = third.indexOf("\r\nCookie: ");
    ASSERT_NE(at, -1);
    // at points at the CR LF before "Cookie: ", and the two together are 10 bytes, so the header
    // value runs from at + 10 to the next CR LF.
    const QList<QByteArray> sent = third.mid(at + 10, third.indexOf("\r\n", at + 2) - at - 10).split(';');
    // The newest 50 are kept: sid and the first ten of the sixty made room.
    EXPECT_EQ(sent.size(), 50);
    // sid plus sixty make 61 candidates; keeping 50 drops the oldest 11, so c10 leads and c59
    // ends.
    EXPECT_EQ(sent.front().trimmed(), "c10=10");
    EXPECT_EQ(sent.back().trimmed(), "c59=59");
    // The 5000-byte cookie is dropped, not sent.
    EXPECT_EQ(third.indexOf("big="), -1);
}

// Each case trickles far past 8 s: the 100-byte body takes 50 s, the 40 header bytes 20 s, and 20
// raw lines of 12 bytes 120 s. Each must end as TimedOut with count 8 and its host:port between
// 7.5 s and 12 s after it started, so the deadline counts from the start, not from the last byte.
TEST(Deadline, TricklingCameraCannotStretchTheExchange)
{
    // One byte every 500 ms for far longer than 8 s: each byte would restart a silence timer.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n";
    const QByteArray body(100, 'x');
    struct Case {
        const char *what;
        FakeCamera::Act answer;
        bool raw;
    };
    const Case cases[] = {
        {"HTTP body trickles", FakeCamera::trickling(head, body), false},
        {"HTTP answer trickles from its first byte", FakeCamera::trickling({}, head + body), false},
        {"HTTP header line trickles", FakeCamera::trickling("HTTP/1.1 200 OK\r\nX-Slow: ", QByteArray(40, 'a')),
         false},
        {"raw lines trickle",
         FakeCamera::trickling("HTTP/1.1 200 OK\r\n", QByteArray("var a=\"1\";\r\n").repeated(20)),
         true},
    };
    // All at once, each on its own connection, so the wait is paid once.
    struct Running {
        std::unique_ptr<FakeCamera> camera;
        std::unique_ptr<HttpGetter> http;
        std::unique_ptr<RawExchange> raw;
        QElapsedTimer clock;
        std::optional<HttpResult> out;
        qint64 elapsedMs = 0;
    };
    // Sized once and never grown, so the references the callbacks hold to each entry stay valid.
    std::vector<Running> running(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Running &r = running[i];
        r.camera = std::make_unique<FakeCamera>(cases[i].answer);
        // Records the time to the result with the result, so checks made later cannot stretch it.
        const auto done = [&r](HttpResult o) {
            r.elapsedMs = r.clock.elapsed();
            r.out = o;
        };
        r.clock.start();
        if (cases[i].raw) {
            r.raw = std::make_unique<RawExchange>();
            r.raw->open("127.0.0.1", r.camera->port(), [&r, done](HttpResult opened) {
                // A failed open is passed to done as it is; otherwise one raw request for 31 lines
                // follows on the same connection.
                if (!opened.ok)
                    return done(opened);
                r.raw->exchange("GET / HTTP/1.1\r\n", 31, done);
            });
        } else {
            r.http = std::make_unique<HttpGetter>();
            r.http->get("http://" + loopback(r.camera->port()) + "/get_status.cgi", done);
        }
    }
    (void)QTest::qWaitFor(
        [&] {
            // All four run at once, so the test waits about 8 s in all, at most 20 s.
            return std::all_of(running.begin(), running.end(),
                               [](const Running &r) { return r.out.has_value(); });
        },
        20000);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const Running &r = running[i];
        // A case with no result after 20 s fails on its own without reading the empty result.
        if (!r.out) {
            ADD_FAILURE() << "no result within 20 s";
            continue;
        }
        EXPECT_FALSE(r.out->ok);
        EXPECT_EQ(r.out->failure.code, OutcomeCode::TimedOut);
        EXPECT_EQ(r.out->failure.count, 8);
        EXPECT_EQ(r.out->failure.value, loopback(r.camera->port()));
        // Timers may fire up to 5 % early; the upper bound only says "not stretched".
        EXPECT_GE(r.elapsedMs, 7500);
        EXPECT_LE(r.elapsedMs, 12000);
    }
}

// queryInformation on a web-interface family starts work and marks the session busy at once; a
// second query while busy is answered Busy synchronously, before the event loop runs.
TEST(SearchSession, OneCameraOperationAtATime)
{
    // Not started: the information query of web-interface families needs no UDP socket.
    SearchSession session;
    QSignalSpy busy(&session, &SearchSession::busyChanged);
    std::vector<Outcome> outcomes;
    QObject::connect(&session, &SearchSession::informationFinished,
                     [&](const Outcome &o, const DeviceRecord &) { outcomes.push_back(o); });
    // 13 is the length of var uid="U1";, and the camera closes after answering.
    FakeCamera camera("HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\nvar uid=\"U1\";", true);
    DeviceRecord entry;
    entry.nDevType = KindV3;
    entry.szMac = "aa:bb:cc:dd:ee:ff";
    entry.szIP = "127.0.0.1";
    entry.Port = camera.port();
    // Seeds the list directly, as a discovery answer would.
    SessionTestAccess::list(session).addSighting(entry);

    session.queryInformation(KindV3, entry.szMac, informationPreset());
    EXPECT_TRUE(session.isBusy());
    // Refused while the first query runs; its outcome is already recorded when this call returns.
    session.queryInformation(KindV3, entry.szMac, informationPreset());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].code, OutcomeCode::Busy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 2; }, 15000));
    EXPECT_FALSE(session.isBusy());
    EXPECT_EQ(outcomes[1].code, OutcomeCode::InformationRead) << outcomes[1].value << " " << outcomes[1].detail;
    // A UID that was read is written into the list entry.
    EXPECT_EQ(session.list().find(KindV3, entry.szMac)->Uid, "U1");
    // busyChanged fires exactly twice: true when the query starts, false when it finishes.
    ASSERT_EQ(busy.count(), 2);
    EXPECT_EQ(busy[0][0].toBool(), true);
    EXPECT_EQ(busy[1][0].toBool(), false);

    // A record whose address is not an address is refused before any connection.
    entry.szMac = "aa:bb:cc:dd:ee:00";
    // An address check fails before any connection and reports at once, with the bad address as
    // value.
    entry.szIP = "10.0.0.1/evil";
    SessionTestAccess::list(session).addSighting(entry);
    session.queryInformation(KindV3, entry.szMac, informationPreset());
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[2].code, OutcomeCode::BadCameraAddress);
    EXPECT_EQ(outcomes[2].value, "10.0.0.1/evil");

    // An entry that has left the list is not asked at all.
    session.queryInformation(KindV3, "00:00:00:00:00:01", informationPreset());
    // An unknown MAC is answered NotFound at once and never marks the session busy.
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(outcomes[3].code, OutcomeCode::NotFound);
    EXPECT_FALSE(session.isBusy());
}

// The same kind and MAC are sighted from two sources at two addresses. Both the information query
// and apply refuse with AmbiguousCamera naming the MAC, synchronously, and the session never
// becomes busy.
TEST(SearchSession, NothingIsSentWhenTwoCamerasShareTheMac)
{
    SearchSession session;
    DeviceRecord camera;
    camera.nDevType = KindV3;
    camera.szMac = "aa:bb:cc:dd:ee:01";
    camera.szIP = "127.0.0.1";
    camera.Port = 9; // nothing listens: nothing may be asked anyway
    SessionTestAccess::list(session).addSighting(camera, Arrival{1, 0x7F000001});
    camera.szIP = "127.0.0.2";
    SessionTestAccess::list(session).addSighting(camera, Arrival{7, 0x7F000002});

    std::vector<Outcome> outcomes;
    QObject::connect(&session, &SearchSession::informationFinished,
                     [&](const Outcome &o, const DeviceRecord &) { outcomes.push_back(o); });
    QObject::connect(&session, &SearchSession::applyFinished,
                     [&](const Outcome &o, const DeviceRecord &) { outcomes.push_back(o); });
    session.queryInformation(KindV3, camera.szMac, informationPreset());
    // Only the port changes, yet apply is refused for the ambiguity.
    DeviceRecord edited = camera;
    edited.Port = 81;
    session.apply(edited, informationPreset());
    ASSERT_EQ(outcomes.size(), 2u);
    for (const Outcome &o : outcomes) {
        EXPECT_EQ(o.code, OutcomeCode::AmbiguousCamera);
        EXPECT_EQ(o.value, camera.szMac);
    }
    EXPECT_FALSE(session.isBusy());
}

// "Get Information" must say when the UID was not read, and name a refusal as such.
TEST(SearchSession, InformationIsReadOnlyWhenTheUidIs)
{
    // Builds an answer whose Content-Length matches its body, as the V cases use; most R3 answers
    // give no length and end with the camera's close.
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Length: ";
    const auto http = [&](const QByteArray &body) {
        return ok + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
    struct Case {
        const char *name;
        std::int32_t kind;
        QByteArray answer;
        OutcomeCode code;
        std::string uid;
        std::string value; // checked when not empty
    };
    // V reads the UID after P2PUID, ignoring earlier = signs, and treats an Auth Failed text or a
    // 401 as a refusal. An R3 answer cut after its empty line is TruncatedAnswer, and an empty
    // answer is NoAnswer. A malformed head, from thirteen status digits to gzip, stops the read
    // even when the UID text follows it.
    const Case cases[] = {
        {"V: the UID after P2PUID, not after the first '='", KindV,
         http("var a=\"1\";\r\nP2PUID= \"VUID-000001\";\r\n"), OutcomeCode::InformationRead,
         "VUID-000001", ""},
        {"V: the camera's refusal", KindV, http("var result=\"Auth Failed\";\r\n"),
         OutcomeCode::CredentialsRefused, "", ""},
        {"V: no UID at all", KindV, http("hello\r\n"), OutcomeCode::ValueMissing, "", ""},
        {"V: 401", KindV, "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n",
         OutcomeCode::CredentialsRefused, "", ""},
        {"R3: cut off after its status line", KindR3, "HTTP/1.1 200 OK\r\n\r\n",
         OutcomeCode::TruncatedAnswer, "", ""},
        {"R3: closed without a word", KindR3, "", OutcomeCode::NoAnswer, "", ""},
        {"R3: 401", KindR3, "HTTP/1.1 401 Unauthorized\r\n\r\n401 Unauthorized\r\n",
         OutcomeCode::CredentialsRefused, "", ""},
        {"R3: the UID", KindR3, "HTTP/1.1 200 OK\r\n\r\nvar p2p_uid=\"R3UID-1\";\r\n",
         OutcomeCode::InformationRead, "R3UID-1", ""},
        {"R3: a status of 13 digits is no HTTP 200", KindR3,
         "HTTP/1.1 2000000000000\r\n\r\nvar p2p_uid=\"R3UID-1\";\r\n", OutcomeCode::MalformedAnswer, "",
         "status line `HTTP/1.1 2000000000000`"},
        {"R3: no status line", KindR3, "var p2p_uid=\"R3UID-1\";\r\n", OutcomeCode::MalformedAnswer, "",
         "no status line"},
        {"R3: a compressed answer", KindR3,
         "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n\x1f\x8b\x08var p2p_uid=\"R3UID-1\";\r\n",
         OutcomeCode::MalformedAnswer, "", "compressed (gzip)"},
        {"R3: 404", KindR3, "HTTP/1.1 404 Not Found\r\n\r\n", OutcomeCode::HttpStatus, "", ""},
        {"V: HTTP/0.9", KindV, "P2PUID= \"VUID-000001\";\r\n", OutcomeCode::MalformedAnswer, "",
         "no status line"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Writes the answer on the request and closes; an empty answer is a close with no byte.
        FakeCamera camera(c.answer, true);
        // A fresh session per case, so no UID or busy state carries over.
        SearchSession session;
        DeviceRecord entry;
        entry.nDevType = c.kind;
        entry.szMac = "aa:bb:cc:dd:ee:01";
        entry.szIP = "127.0.0.1";
        entry.Port = camera.port();
        SessionTestAccess::list(session).addSighting(entry);
        std::optional<Outcome> outcome;
        QObject::connect(&session, &SearchSession::informationFinished,
                         [&](const Outcome &o, const DeviceRecord &) { outcome = o; });
        session.queryInformation(c.kind, entry.szMac, informationPreset());
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 15000));
        EXPECT_EQ(outcome->code, c.code) << outcome->value << " " << outcome->detail;
        if (!c.value.empty()) {
            EXPECT_EQ(outcome->value, c.value);
        }
        // The entry's UID is set only on InformationRead; every other outcome here leaves it
        // empty.
        EXPECT_EQ(session.list().find(c.kind, entry.szMac)->Uid, c.uid);
    }
}

} // namespace
