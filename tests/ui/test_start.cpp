// The window's start: its command line, the lock that keeps one copy per user, and a second
// start bringing the running window to the front.
#include "ui/AdvancedView.h"
#include "ui/MainWindow.h"
#include "ui/SingleInstance.h"
#include "ui/WindowArguments.h"
#include "ui/texts/AdvancedViewTexts.h"
#include "ui/texts/MainWindowTexts.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLocalSocket>
#include <QLockFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

// The exact warning a refused start passes to its warn callback, as the text argument. The tests
// compare it character for character, so any change to the message that SingleInstance gives must
// be made here too.
const QString kAlreadyRunning = QStringLiteral("程序已经运行或者旧版本已经运行，不能重复运行!");

// A server name of this test's own, so tests and a real running copy never meet.
QString uniqueServerName(const QTemporaryDir &dir)
{
#ifdef Q_OS_WIN
    Q_UNUSED(dir);
    // Windows local server names are not file paths, so a fresh UUID keeps runs apart. Each call
    // gives a new name, so a test whose copies must meet calls this once and shares the result.
    return QStringLiteral("camfinder-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
#else
    // Elsewhere the socket is a file in the test's temporary directory, so it goes away with the
    // directory. Calls with the same directory give the same path.
    return dir.filePath(QStringLiteral("camfinder.socket"));
#endif
}

// Collects each warning in call order instead of showing it, so a test can count the warnings and
// check that a refused start warns exactly once and a successful one not at all.
struct Told {
    std::vector<std::pair<QString, QString>> messages;
    SingleInstance::Warn warn()
    {
        // The callback captures this, so it is valid only while its Told exists. A temporary
        // Told() lives to the end of the statement that makes it.
        return [this](const QString &text, const QString &caption) { messages.emplace_back(text, caption); };
    }
};

TEST(WindowCommandLine, LanguageCodesAndMistakes)
{
    // Each listed code must parse in both the spaced and the "=" form. The dereference assumes
    // that languageOfCode maps every code that languageCodes lists.
    for (const QString &code : languageCodes()) {
        SCOPED_TRACE(code.toStdString());
        const Language language = *languageOfCode(code);
        for (const QStringList &arguments : {QStringList{QStringLiteral("--language"), code},
                                             QStringList{QStringLiteral("--language=") + code}}) {
            const WindowArguments got = parseWindowArguments(arguments);
            EXPECT_EQ(got.error, QString());
            EXPECT_EQ(got.language, language);
        }
    }

    // When language is set, the parse must succeed with that language. When it is empty, the error
    // must start with errorStart, and namesTheCodes also requires the list of valid codes in the
    // message.
    struct Case {
        const char *name;
        QStringList arguments;
        std::optional<Language> language; // nothing: a usage error
        QString errorStart;
        bool namesTheCodes;
    };
    const QString l = QStringLiteral("--language");
    // "plain start" pins the default to Portuguese. "the last choice counts" parses KOREA and then
    // TKY and must end on Turkish, so a later --language overrides an earlier one.
    const Case cases[] = {
        {"plain start", {}, Language::Portuguese, {}, false},
        {"the last choice counts", {l, QStringLiteral("KOREA"), l, QStringLiteral("TKY")}, Language::Turkish, {}, false},
        {"codes are case-sensitive", {l, QStringLiteral("enu")}, std::nullopt, QStringLiteral("unknown language 'enu'"), true},
        {"unknown code", {l, QStringLiteral("RUS")}, std::nullopt, QStringLiteral("unknown language 'RUS'"), true},
        {"empty code", {QStringLiteral("--language=")}, std::nullopt, QStringLiteral("unknown language ''"), true},
        {"no code", {l}, std::nullopt, QStringLiteral("--language needs a code"), true},
        {"a word after the code", {l, QStringLiteral("ENU"), QStringLiteral("scan")}, std::nullopt,
         QStringLiteral("unknown command 'scan'"), false},
        {"an unknown option", {QStringLiteral("--lang"), QStringLiteral("ENU")}, std::nullopt,
         QStringLiteral("unknown option '--lang'"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WindowArguments got = parseWindowArguments(c.arguments);
        if (c.language) {
            EXPECT_EQ(got.error, QString());
            EXPECT_EQ(got.language, *c.language);
            continue;
        }
        // Only the start of the message is checked, so text after it may change freely.
        EXPECT_TRUE(got.error.startsWith(c.errorStart)) << got.error.toStdString();
        if (c.namesTheCodes) {
            // The codes must appear in this order and spelling, separated by ", ".
            EXPECT_TRUE(got.error.contains(QStringLiteral("ENU, CHS, CHT, KOREA, TKY, portu"))) << got.error.toStdString();
        }
    }
}

TEST(WindowStart, OpensInTheLanguageAskedFor)
{
    QTemporaryDir settings;
    // User-scope settings go to a temporary directory before any window is built, so the test
    // neither reads nor writes the real settings. The check at the end of the loop looks there.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    const auto items = languageItems();
    // The position in languageItems is also the expected combo index, so the combo must list
    // languages in the same order.
    for (std::size_t index = 0; index < items.size(); ++index) {
        const Language language = items[index].language;
        SCOPED_TRACE(codeOfLanguage(language).toStdString());
        MainWindow window(MainWindow::Options{.search = false, .language = language});
        EXPECT_EQ(window.language(), language);
        EXPECT_EQ(window.findChild<QComboBox *>(QStringLiteral("cbblan"))->currentIndex(), static_cast<int>(index));
        EXPECT_EQ(window.windowTitle(), textOf(mainWindowTexts(), "caption", language));
        window.show();
        // The embedded view's checks below need the window shown, so a window that never appears
        // stops the test here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The embedded view opens in the same language, the list's column captions included.
        EXPECT_EQ(window.advancedView()->windowTitle(), textOf(advancedViewTexts(), "caption", language));
        // Reads the captions through the header's own model, so they are what the header actually
        // shows.
        const QAbstractItemModel *shown =
            window.findChild<QTableView *>(QStringLiteral("ListView"))->horizontalHeader()->model();
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(shown->headerData(column, Qt::Horizontal).toString(),
                      textOf(advancedViewTexts(), "ListView." + std::to_string(column), language));
        // A start in another language is no choice of the user's: nothing is stored.
        EXPECT_FALSE(QSettings(QStringLiteral("Tavri"), QStringLiteral("camfinder")).contains(QStringLiteral("Language")));
    }
}

TEST(SingleInstanceLock, SecondCopyIsToldAndAStaleLockIsTakenOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("camfinder.lock"));
    const QString server = uniqueServerName(dir);
    Told told;

    // Both copies share the lock path and the server. The first takes the lock, and the second is
    // refused with one warning.
    SingleInstance first(path, server);
    EXPECT_TRUE(first.acquire(told.warn()));
    SingleInstance second(path, server);
    EXPECT_FALSE(second.acquire(told.warn()));
    ASSERT_EQ(told.messages.size(), 1u);
    EXPECT_EQ(told.messages[0].first, kAlreadyRunning);
    EXPECT_EQ(told.messages[0].second, QStringLiteral("错误"));

    // A lock left by a copy that crashed: its process is gone.
    QTemporaryDir other;
    // A hand-written lock in a separate directory, so the first two copies' lock and server play
    // no part.
    const QString stale = other.filePath(QStringLiteral("camfinder.lock"));
    QFile file(stale);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // QLockFile's format: process id, application name, host name. Because the host name is this
    // machine's, the lock is judged by whether process 999999 still exists. The test expects it
    // not to, so the lock counts as stale.
    file.write("999999\ncamfinder\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    file.close();
    SingleInstance third(stale, uniqueServerName(other));
    EXPECT_TRUE(third.acquire(told.warn()));
    // Still one message: taking over a stale lock adds no warning.
    EXPECT_EQ(told.messages.size(), 1u);
}

TEST(SingleInstanceLock, EverySecondStartAsksTheRunningCopyToShowItself)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("camfinder.lock"));
    const QString server = uniqueServerName(dir);
#ifndef Q_OS_WIN
    // What a crashed copy leaves behind: its socket file. The next copy to hold the lock
    // listens all the same.
    QFile leftover(server);
    // An empty file where the socket would be. The later loop proves the lock holder listens
    // despite it.
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
#endif
    SingleInstance first(path, server);
    ASSERT_TRUE(first.acquire(Told().warn()));
    // The spy is attached after acquire, so it counts only requests from the later starts.
    QSignalSpy asked(&first, &SingleInstance::showRequested);

    // Each later start tells it once, and is told itself; one that fails to get the lock
    // must not take the name from the copy that has it.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        Told told;
        SingleInstance later(path, server);
        EXPECT_FALSE(later.acquire(told.warn()));
        EXPECT_EQ(told.messages.size(), 1u);
        // wait returns once one more signal arrives. With count equal to start, each later start
        // gives exactly one showRequested, and the second still reaches the first copy's server.
        EXPECT_TRUE(asked.wait(2000));
        EXPECT_EQ(asked.count(), start);
    }

    // A stranger on the socket is not a request to show.
    QLocalSocket stranger;
    stranger.connectToServer(server);
    // A plain client connects and sends text that is not a show request.
    ASSERT_TRUE(stranger.waitForConnected(1000));
    stranger.write("hello, are you there?\n");
    stranger.waitForBytesWritten(1000);
    // 300 ms with no signal, and the count stays at 2.
    EXPECT_FALSE(asked.wait(300));
    EXPECT_EQ(asked.count(), 2);
}

TEST(SingleInstanceLock, WithoutAnyoneListeningTheSecondStartStillWarns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("camfinder.lock"));
    // A running copy that holds the lock but has no socket (an older copy, or its listen failed).
    QLockFile held(path);
    // Held by this process, which is alive, so the lock is not stale and the second copy must be
    // refused.
    ASSERT_TRUE(held.tryLock(0));
    Told told;
    SingleInstance second(path, uniqueServerName(dir));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(second.acquire(told.warn()));
    // With nobody on the socket, a refused acquire must still return within 900 ms, so failing to
    // reach a server may not wait long.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
    ASSERT_EQ(told.messages.size(), 1u);
    EXPECT_EQ(told.messages[0].first, kAlreadyRunning);
}

#ifndef Q_OS_WIN
TEST(SingleInstanceLock, TheDefaultSocketIsTheUsersAndSitsBesideTheLock)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("camfinder.lock"));
    SingleInstance first(path);
    // Without a server name, the socket sits in the lock's directory and carries the user id in
    // place of %1. For example, user 1000 gets "camfinder-1000.socket" beside the lock.
    EXPECT_EQ(first.serverName(), dir.filePath(QStringLiteral("camfinder-%1.socket").arg(::getuid())));
    ASSERT_TRUE(first.acquire(Told().warn()));
    QSignalSpy asked(&first, &SingleInstance::showRequested);
    SingleInstance second(path);
    EXPECT_FALSE(second.acquire(Told().warn()));
    EXPECT_TRUE(asked.wait(2000));
}
#endif

TEST(WindowStart, ASecondStartBringsTheMinimisedWindowBack)
{
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("camfinder.lock"));
    const QString server = uniqueServerName(dir);
    SingleInstance first(path, server);
    ASSERT_TRUE(first.acquire(Told().warn()));
    MainWindow window(MainWindow::Options{.search = false});
    // This is the link between a second start and the window. Without it, showRequested would
    // reach nothing.
    QObject::connect(&first, &SingleInstance::showRequested, &window, &MainWindow::bringToFront);
    window.showMinimized();
    // A minimise can take effect later, so the test waits for it before the second start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMinimized(); }, 2000));

    SingleInstance second(path, server);
    EXPECT_FALSE(second.acquire(Told().warn()));
    // The window must come back un-minimised and visible, and then become active.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isMinimized() && window.isVisible(); }, 2000));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

} // namespace
