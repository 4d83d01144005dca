// Runs inside the program's test namespace, next to a simulator playing one V and one R6
// camera: checks the search session's Find, the R6 device-changed signal and bind failures.
#include "core/DeviceFamily.h"
#include "search/OutcomeText.h"
#include "search/SearchSession.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

bool waitFor(const std::function<bool()> &done, int ms = 5000)
{
    return QTest::qWaitFor(done, ms);
}

TEST(SessionProbe, FindEmptiesTheListThenCamerasComeBack)
{
    SearchSession session;
    ASSERT_TRUE(session.start());
    EXPECT_TRUE(session.bindFailures().empty());
    // What the system granted of the receive buffers asked for, for the test log.
    for (const QString &line : session.receiveBuffers())
        std::printf("receive buffer %s\n", qPrintable(line));
    session.sendDiscovery();
    ASSERT_TRUE(waitFor([&] { return session.list().rowCount() == 2; }));
    session.find();
    EXPECT_EQ(session.list().rowCount(), 0);
    ASSERT_TRUE(waitFor([&] { return session.list().rowCount() == 2; }));
}

TEST(SessionProbe, R6QueryAnswersReachTheEntryAndAreSignalled)
{
    SearchSession session;
    ASSERT_TRUE(session.start());
    session.sendDiscovery();
    ASSERT_TRUE(waitFor([&] { return session.list().find(KindR6, "02:00:00:00:00:07"); }));
    std::vector<std::string> seen;
    QObject::connect(&session, &SearchSession::r6InformationUpdated, &session,
                     [&](std::int32_t kind, const QString &mac, const DeviceRecord &record) {
                         // A copy of the entry's record, already updated, naming its entry.
                         EXPECT_EQ(kind, KindR6);
                         EXPECT_EQ(mac, QStringLiteral("02:00:00:00:00:07"));
                         EXPECT_EQ(record, *session.list().find(KindR6, "02:00:00:00:00:07"));
                         seen.push_back(record.szVersion + "|" + record.szPwd);
                     });
    session.queryR6("02:00:00:00:00:07");
    ASSERT_TRUE(waitFor([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen.back(), "SW-1.2.3|WEB-4.5");
    // Asking again changes nothing, so nothing more is signalled.
    session.queryR6("02:00:00:00:00:07");
    QTest::qWait(400);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(SessionProbe, SecondSessionReportsEveryPortItCannotBind)
{
    SearchSession first;
    ASSERT_TRUE(first.start());
    SearchSession second;
    EXPECT_FALSE(second.start());
    QString errors;
    for (const Outcome &failure : second.bindFailures())
        errors += outcomeText(failure, Language::English) + QLatin1Char('\n');
    for (const char *expected : {"V: cannot bind UDP port 3565", "R3: cannot bind UDP port 10113",
                                 "V3: cannot bind UDP port 8600", "R6: cannot bind UDP port 10111"})
        EXPECT_TRUE(errors.contains(QLatin1String(expected))) << errors.toStdString();
    second.sendDiscovery(); // nothing started: a no-op, not a crash
    second.tick();
    EXPECT_EQ(second.list().rowCount(), 0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
