#include "core/CameraHttp.h"
#include "core/DeviceFamily.h"
#include "core/RawExchange.h"
#include "search/SearchSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(ExtractValue, Table)
{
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
    EXPECT_EQ(r.find("Evil: 1\r\n"), std::string::npos);
    EXPECT_NE(r.find("GET /xEvil: 1 HTTP/1.1\r\n"), std::string::npos);
    EXPECT_NE(r.find("Host: 10.0.0.1X: y\r\n"), std::string::npos);
    const auto auth = r.find("Authorization: Basic ");
    ASSERT_NE(auth, std::string::npos);
    EXPECT_EQ(r.find("\r\n", auth), r.size() - 2);
}

// A camera on loopback that answers each request with the given text.
class FakeCamera {
public:
    explicit FakeCamera(QByteArray answer, bool closeAfter)
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this, answer, closeAfter] {
            QTcpSocket *s = server.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [s, answer, closeAfter, this] {
                received += s->readAll();
                if (!received.endsWith("\r\n\r\n"))
                    return;
                s->write(answer);
                if (closeAfter)
                    s->disconnectFromHost();
            });
        });
    }
    quint16 port() const { return server.serverPort(); }
    QTcpServer server;
    QByteArray received;
};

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

TEST(RawExchange, ShortAnswersEndedByCloseOrSilence)
{
    // Closed after two lines: the other lines read as empty text.
    FakeCamera closing("HTTP/1.1 200 OK\r\nvar a=\"1\";\r\n", true);
    RawExchange raw;
    auto out = run(raw, closing.port(), 31);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->ok);
    EXPECT_EQ(out->text, "HTTP/1.1 200 OKvar a=\"1\";");
    EXPECT_TRUE(closing.received.startsWith("GET / HTTP/1.1\r\n\r\n"));

    // Kept open after a short answer: silence ends the read instead of the time-out.
    FakeCamera open("HTTP/1.1 200 OK\r\n\r\nbody", false);
    QElapsedTimer clock;
    clock.start();
    out = run(raw, open.port(), 31);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->ok);
    EXPECT_EQ(out->text, "HTTP/1.1 200 OKbody");
    EXPECT_LT(clock.elapsed(), 5000);

    // Exactly the lines asked for, nothing more.
    FakeCamera exact("one\r\ntwo\r\nthree\r\n", false);
    out = run(raw, exact.port(), 2);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->text, "onetwo");
}

TEST(RawExchange, RefusedConnectionIsReported)
{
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

TEST(SearchSession, OneCameraOperationAtATime)
{
    // Not started: the information query of web-interface families needs no UDP socket.
    SearchSession session;
    QSignalSpy busy(&session, &SearchSession::busyChanged);
    std::vector<Outcome> outcomes;
    QObject::connect(&session, &SearchSession::informationFinished,
                     [&](const Outcome &o, const DeviceRecord &) { outcomes.push_back(o); });
    FakeCamera camera("HTTP/1.1 200 OK\r\nContent-Length: 13\r\n\r\nvar uid=\"U1\";", true);
    DeviceRecord entry;
    entry.nDevType = KindV3;
    entry.szMac = "aa:bb:cc:dd:ee:ff";
    entry.szIP = "127.0.0.1";
    entry.Port = camera.port();
    session.list().addSighting(entry);

    session.queryInformation(KindV3, entry.szMac, informationPreset());
    EXPECT_TRUE(session.isBusy());
    session.queryInformation(KindV3, entry.szMac, informationPreset());
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].code, OutcomeCode::Busy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 2; }, 15000));
    EXPECT_FALSE(session.isBusy());
    EXPECT_EQ(outcomes[1].code, OutcomeCode::InformationRead) << outcomes[1].value << " " << outcomes[1].detail;
    EXPECT_EQ(session.list().find(KindV3, entry.szMac)->Uid, "U1");
    ASSERT_EQ(busy.count(), 2);
    EXPECT_EQ(busy[0][0].toBool(), true);
    EXPECT_EQ(busy[1][0].toBool(), false);

    // A record whose address is not an address is refused before any connection.
    entry.szMac = "aa:bb:cc:dd:ee:00";
    entry.szIP = "10.0.0.1/evil";
    session.list().addSighting(entry);
    session.queryInformation(KindV3, entry.szMac, informationPreset());
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[2].code, OutcomeCode::BadCameraAddress);
    EXPECT_EQ(outcomes[2].value, "10.0.0.1/evil");

    // An entry that has left the list is not asked at all.
    session.queryInformation(KindV3, "00:00:00:00:00:01", informationPreset());
    ASSERT_EQ(outcomes.size(), 4u);
    EXPECT_EQ(outcomes[3].code, OutcomeCode::NotFound);
    EXPECT_FALSE(session.isBusy());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
