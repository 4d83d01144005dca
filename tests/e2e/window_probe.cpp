// Runs inside the program's test namespace, next to a simulator playing one camera of each
// family: the window as users start it lists every camera with its caption and fields, and
// selecting an entry fills the pages.
#include "core/DeviceFamily.h"
#include "core/DeviceListModel.h"
#include "search/SearchSession.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QComboBox>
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
    EXPECT_EQ(list.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Série"));

    // The count follows the next tick.
    auto *count = window.findChild<QLabel *>(QStringLiteral("lblDevNum"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count->text() == QStringLiteral("Count: 4"); }, 5000))
        << count->text().toStdString();

    auto *view = window.findChild<QTableView *>(QStringLiteral("ListView"));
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
