// What the window tests share: a main window on a settings folder of its own (its session is
// never started, so nothing reaches the network) and the ways to reach its controls and list.
#pragma once

#include "core/DeviceListModel.h"
#include "search/SearchSession.h"
#include "ui/AdvancedView.h"
#include "ui/MainWindow.h"
#include "tests/support/SessionTestAccess.h"

#include <QLineEdit>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        window = std::make_unique<MainWindow>(MainWindow::Options{false});
    }

    // Shown, so the advanced view is embedded.
    AdvancedView &view()
    {
        if (!window->isVisible()) {
            window->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        }
        return *window->advancedView();
    }
    template <typename T = QWidget>
    T *w(const char *name)
    {
        view();
        T *found = window->findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Stands in for cameras: the window itself only reads the list.
    DeviceListModel &list() { return SessionTestAccess::list(window->session()); }
    void select(std::int32_t kind, const std::string &mac)
    {
        w<QTableView>("ListView")->selectRow(list().rowOf(kind, mac));
    }
    void select(const DeviceRecord &r) { select(r.nDevType, r.szMac); }
    QString text(const char *name) { return w<QLineEdit>(name)->text(); }

    QTemporaryDir m_settings;
    std::unique_ptr<MainWindow> window;
};
