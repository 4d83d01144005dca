// The receive path every engine shares, on loopback sockets: every datagram of every burst is
// read, with its sender and arrival interface, and oversized ones are counted, not decoded.
#include "core/DeviceListModel.h"
#include "protocols/CameraEngine.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkInterface>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// An engine that keeps what it is handed instead of decoding it.
class RecordingEngine : public CameraEngine {
public:
    RecordingEngine(DeviceListModel *list, QUdpSocket *socket) : CameraEngine(KindV3, list)
    {
        receiveFrom(socket);
    }
    void sendDiscovery(const SendInterfaces &) override {}
    void apply(const DeviceRecord &, const DeviceRecord &, const Credentials &) override {}

    std::vector<QByteArray> data;
    std::vector<Arrival> arrivals;
    std::function<void()> afterEach; // runs inside the handling, as a slot of the list might

private:
    bool handleDatagram(QByteArrayView datagram, const Arrival &arrival) override
    {
        data.push_back(datagram.toByteArray());
        arrivals.push_back(arrival);
        if (afterEach)
            afterEach();
        return true;
    }
};

// Runs the event loop until the engine holds `count` datagrams or five seconds pass.
void waitFor(const RecordingEngine &engine, std::size_t count)
{
    const QDeadlineTimer deadline(5000);
    while (engine.data.size() < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// A socket on loopback with an engine reading it, and a socket to send to it from.
class DatagramReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(socket.bind(QHostAddress::LocalHost, 0)); }
    qint64 send(const QByteArray &datagram)
    {
        return sender.writeDatagram(datagram, QHostAddress::LocalHost, socket.localPort());
    }

    QUdpSocket socket;
    QUdpSocket sender;
    DeviceListModel list;
    RecordingEngine engine{&list, &socket};
};

TEST_F(DatagramReaderTest, EveryBurstIsReadWithItsSenderAndInterface)
{
    const int loopback = QNetworkInterface::interfaceIndexFromName(QStringLiteral("lo"));

    // One datagram, then more than one batch, then a few: after each drain the socket must
    // still announce the next burst.
    std::vector<QByteArray> sent;
    for (const int burst : {1, 100, 3}) {
        for (int i = 0; i < burst; ++i) {
            sent.push_back(QByteArray(1 + static_cast<int>(sent.size()) % 300, static_cast<char>('a' + sent.size() % 26)));
            ASSERT_GT(send(sent.back()), -1);
        }
        waitFor(engine, sent.size());
        ASSERT_EQ(engine.data.size(), sent.size()) << "burst of " << burst;
    }
    EXPECT_EQ(engine.data, sent);
    for (const Arrival &a : engine.arrivals) {
        EXPECT_EQ(QHostAddress(a.source), QHostAddress(QHostAddress::LocalHost));
        if (loopback > 0) {
            EXPECT_EQ(a.interfaceIndex, loopback);
        }
    }
    const CameraEngine::Traffic traffic = engine.takeTraffic();
    EXPECT_EQ(traffic.datagrams, static_cast<int>(sent.size()));
    EXPECT_EQ(traffic.answers, static_cast<int>(sent.size()));
}

TEST_F(DatagramReaderTest, OversizedDatagramsAreCountedButNotDecoded)
{
    const QByteArray largest(DatagramReader::kLongestDatagram, 'x');
    send(QByteArray(DatagramReader::kLongestDatagram + 1, 'y'));
    send(largest);
    send("after");
    waitFor(engine, 2);
    QCoreApplication::processEvents();

    ASSERT_EQ(engine.data.size(), 2u);
    EXPECT_EQ(engine.data[0], largest);
    EXPECT_EQ(engine.data[1], QByteArray("after"));
    const CameraEngine::Traffic traffic = engine.takeTraffic();
    EXPECT_EQ(traffic.datagrams, 3);
    EXPECT_EQ(traffic.answers, 2);
}

TEST_F(DatagramReaderTest, AnEventLoopRunInsideTheHandlingReadsNothingTwice)
{
    // The first datagram brings two more and runs the event loop before the drain goes on.
    engine.afterEach = [this] {
        if (engine.data.size() == 1) {
            send("second");
            send("third");
            QCoreApplication::processEvents();
        }
    };
    send("first");
    waitFor(engine, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.data, (std::vector<QByteArray>{"first", "second", "third"}));
}

TEST_F(DatagramReaderTest, AnswersToAPassAreToldFromUnaskedOnesAndFromBusySenders)
{
    // Before any pass, everything came unasked.
    send("early");
    waitFor(engine, 1);
    EXPECT_EQ(engine.arrivals.back().pass, 0u);

    engine.discover(SendInterfaces{}); // no interface: the request goes out plainly
    engine.takeTraffic();              // a pass starts the per-sender counts afresh
    // One sender answering a pass a few times is a camera; beyond the limit it is not one.
    const int total = CameraEngine::kAnswersPerSender + 4;
    for (int i = 0; i < total; ++i) {
        send(QByteArray::number(i));
        if (i % 100 == 99) // within the socket's default buffer
            waitFor(engine, 1 + static_cast<std::size_t>(i) + 1);
    }
    waitFor(engine, 1 + static_cast<std::size_t>(total));
    ASSERT_EQ(engine.arrivals.size(), 1u + static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) {
        const Arrival &a = engine.arrivals[1 + static_cast<std::size_t>(i)];
        EXPECT_EQ(a.pass, i < CameraEngine::kAnswersPerSender ? 1u : 0u) << i;
        EXPECT_LE(a.delayMs, CameraEngine::kAnswerWindowMs);
    }

    // After the window, the same pass is no longer being answered.
    engine.takeTraffic();
    QTest::qWait(CameraEngine::kAnswerWindowMs + 100);
    send("late");
    waitFor(engine, 2 + static_cast<std::size_t>(total));
    EXPECT_EQ(engine.arrivals.back().pass, 0u);
}

TEST_F(DatagramReaderTest, ALongBacklogLetsTimersRunAndIsStillReadWhole)
{
    // Each datagram takes a while to handle, so the backlog outlasts one drain's budget: a
    // timer due at once must fire before the backlog is through, and nothing may be lost or
    // left waiting for a datagram that never comes.
    constexpr int kBacklog = 200;
    std::size_t readWhenTimerFired = 0;
    bool fired = false;
    engine.afterEach = [&] {
        if (engine.data.size() == 1)
            QTimer::singleShot(0, [&] {
                fired = true;
                readWhenTimerFired = engine.data.size();
            });
        const QDeadlineTimer busy(std::chrono::microseconds(200));
        while (!busy.hasExpired()) {
        }
    };
    for (int i = 0; i < kBacklog; ++i)
        ASSERT_GT(send(QByteArray::number(i)), -1);
    waitFor(engine, kBacklog);
    ASSERT_TRUE(fired);
    EXPECT_LT(readWhenTimerFired, static_cast<std::size_t>(kBacklog)) << "the timer waited for the whole backlog";
    ASSERT_EQ(engine.data.size(), static_cast<std::size_t>(kBacklog));
    for (int i = 0; i < kBacklog; ++i)
        EXPECT_EQ(engine.data[static_cast<std::size_t>(i)], QByteArray::number(i));
    // The socket still announces what comes after.
    send("after");
    waitFor(engine, kBacklog + 1);
    EXPECT_EQ(engine.data.back(), QByteArray("after"));
}

} // namespace
