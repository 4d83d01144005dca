// Runs inside the program's test namespace, next to a simulator playing one camera of each
// family: the window as users start it lists every camera with its caption and fields, and
// selecting an entry fills the pages.
#include "core/DeviceFamily.h"
#include "core/DeviceListModel.h"
#include "search/OutcomeText.h"
#include "search/SearchSession.h"
#include "ui/AdvancedView.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString cell(const DeviceListModel &list, int row, int column)
{
    return list.data(list.index(row, column)).toString();
}

TEST(WindowProbe, ListsEveryCameraAndShowsTheSelectedOne)
{
    MainWindow window(MainWindow::Options{true});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const DeviceListModel &list = window.session().list();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.rowCount() == 4; }, 10000)) << list.rowCount();

    // Captions descending, " V3" last; name and IP as the cameras sent them.
    const QStringList expected = {QStringLiteral("V|Câmera 1|192.168.77.10"),
                                  QStringLiteral("R3|Garagem|192.168.77.11"),
                                  QStringLiteral("Q6|Sala|192.168.77.13"),
                                  QStringLiteral(" V3|Quintal|192.168.77.12")};
    QStringList rows;
    for (int row = 0; row < list.rowCount(); ++row)
        rows << QStringList{cell(list, row, 0), cell(list, row, 1), cell(list, row, 2)}.join(QLatin1Char('|'));
    EXPECT_EQ(rows, expected);
    auto *view = window.findChild<QTableView *>(QStringLiteral("ListView"));
    EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Série"));

    // The count follows the next tick.
    auto *count = window.findChild<QLabel *>(QStringLiteral("lblDevNum"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count->text() == QStringLiteral("Count: 4"); }, 5000))
        << count->text().toStdString();

    view->selectRow(1); // R3
    const auto text = [&](const char *name) {
        return window.findChild<QLineEdit *>(QLatin1String(name))->text();
    };
    EXPECT_EQ(text("edtname"), QStringLiteral("Garagem"));
    EXPECT_EQ(window.findChild<QSpinBox *>(QStringLiteral("httpport"))->value(), 81);
    EXPECT_EQ(text("edtip"), QStringLiteral("192.168.77.11"));
    EXPECT_EQ(text("edtnetmask"), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(text("edtmaindnsserver"), QStringLiteral("8.8.8.8"));
    EXPECT_EQ(text("edtnetin"), QStringLiteral("http://192.168.77.11:81"));
    EXPECT_EQ(text("lblMac"), QStringLiteral("00:11:22:33:44:55"));
    EXPECT_EQ(window.findChild<QComboBox *>(QStringLiteral("cbbnettype"))->currentIndex(), 2);

    // Selecting the R6 camera asks it for its versions; the answers reach the pages.
    view->selectRow(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return text("edtwebversion") == QStringLiteral("WEB-4.5"); }, 5000))
        << text("edtwebversion").toStdString();
    EXPECT_EQ(text("edVersion"), QStringLiteral("SW-1.2.3"));

    window.close();
    EXPECT_EQ(list.rowCount(), 0);
}

// Apply from the window for each family, and Get Information; the test script checks on the
// cameras' side what arrived.
TEST(WindowProbe, ApplyReachesEachFamilyAndGetInformationShowsTheUid)
{
    MainWindow window(MainWindow::Options{true});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const DeviceListModel &list = window.session().list();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.rowCount() == 4; }, 10000)) << list.rowCount();
    AdvancedView *view = window.advancedView();
    QStringList boxes;
    view->setMessenger([&](QMessageBox::Icon, const QString &text, const QString &caption) {
        boxes << caption + QLatin1Char('|') + text;
    });
    Credentials given;
    view->setCredentialsAsker([&](const Credentials &) { return std::optional<Credentials>(given); });
    auto *table = window.findChild<QTableView *>(QStringLiteral("ListView"));
    const auto edit = [&](const char *name) { return window.findChild<QLineEdit *>(QLatin1String(name)); };
    const auto selectMac = [&](std::int32_t kind, const char *mac) {
        table->selectRow(list.rowOf(kind, mac));
        ASSERT_TRUE(view->selectedRecord());
    };
    QSignalSpy applied(&window.session(), &SearchSession::applyFinished);
    QSignalSpy confirmed(&window.session(), &SearchSession::confirmationFinished);
    auto *apply = window.findChild<QPushButton *>(QStringLiteral("btnNext"));
    const auto status = [&] { return window.findChild<QLabel *>(QStringLiteral("lblStatus"))->accessibleName(); };
    // The camera's next answers show the change: the status line says so, naming the camera,
    // and the entry is listed with its new address.
    const auto expectConfirmed = [&](std::int32_t kind, const char *mac, const char *ip) {
        ASSERT_TRUE(confirmed.count() == 1 || confirmed.wait(15000)) << "no confirmation";
        const auto outcome = confirmed[0][0].value<Outcome>();
        EXPECT_EQ(outcome.code, OutcomeCode::Confirmed) << outcome.value;
        EXPECT_TRUE(status().contains(QLatin1String(mac))) << status().toStdString();
        EXPECT_TRUE(status().contains(outcomeText(outcome, Language::Portuguese))) << status().toStdString();
        const DeviceRecord *entry = list.find(kind, mac);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->szIP, ip);
    };

    struct Case {
        std::int32_t kind;
        const char *mac;
        Credentials credentials;
        const char *ip;
    };
    const Case cases[] = {
        {KindV, "00A1B2C3D4E5", {"admin", "admin"}, "192.168.77.61"},
        {KindR3, "00:11:22:33:44:55", {"admin", "korvo"}, "192.168.77.62"},
        {KindR6, "02:00:00:00:00:07", {}, "192.168.77.63"},
    };
    // A bad address is told before any password is asked for.
    int asked = 0;
    view->setCredentialsAsker([&](const Credentials &) {
        ++asked;
        return std::optional<Credentials>(given);
    });
    selectMac(KindR3, "00:11:22:33:44:55");
    edit("edtgateway")->setText(QStringLiteral("192.168.77.300"));
    applied.clear();
    QTest::mouseClick(apply, Qt::LeftButton);
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied[0][0].value<Outcome>().code, OutcomeCode::BadField);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(edit("edtgateway")->hasFocus());
    edit("edtgateway")->setText(QStringLiteral("192.168.77.1"));

    for (const Case &c : cases) {
        SCOPED_TRACE(c.mac);
        selectMac(c.kind, c.mac);
        given = c.credentials;
        edit("edtip")->setText(QLatin1String(c.ip));
        applied.clear();
        confirmed.clear();
        QTest::mouseClick(apply, Qt::LeftButton);
        ASSERT_TRUE(applied.count() == 1 || applied.wait(5000));
        const auto outcome = applied[0][0].value<Outcome>();
        EXPECT_EQ(outcome.code, OutcomeCode::Sent) << outcome.field << outcome.detail;
        expectConfirmed(c.kind, c.mac, c.ip);
        // The page shows the camera as it now answers: its web address follows the new IP.
        EXPECT_TRUE(edit("edtnetin")->text().contains(QLatin1String(c.ip))) << edit("edtnetin")->text().toStdString();
    }

    // Get Information of the V3 camera shows its UID.
    selectMac(KindV3, "aa:bb:cc:00:11:22");
    given = {"admin", "korvo"};
    QSignalSpy informed(&window.session(), &SearchSession::informationFinished);
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("GetParamBtn")), Qt::LeftButton);
    ASSERT_TRUE(informed.wait(10000));
    EXPECT_EQ(edit("UIDEdit")->text(), QStringLiteral("V3UID-000123-ABCDE"));

    // A V3 change the camera accepts: the box, then the list is rebuilt.
    selectMac(KindV3, "aa:bb:cc:00:11:22");
    given = {"admin", ""};
    edit("edtip")->setText(QStringLiteral("192.168.77.64"));
    applied.clear();
    confirmed.clear();
    QTest::mouseClick(apply, Qt::LeftButton);
    ASSERT_TRUE(applied.count() == 1 || applied.wait(10000));
    EXPECT_EQ(applied[0][0].value<Outcome>().code, OutcomeCode::Accepted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }, 2000));
    EXPECT_EQ(boxes.first(), QStringLiteral("提示|设置成功！"));
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("lblDevNum"))->text(), QStringLiteral("Count: 0"));
    expectConfirmed(KindV3, "aa:bb:cc:00:11:22", "192.168.77.64");
    window.close();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
