// The window on the offscreen platform: object names, texts per language, the language choice,
// what a selection shows, and the Qt behaviours the view must defeat. No session here is
// started, so nothing goes on the network: entries are fed to the list directly.
#include "core/DeviceFamily.h"
#include "core/DeviceListModel.h"
#include "search/OutcomeText.h"
#include "search/SearchSession.h"
#include "search/Reachability.h"
#include "ui/AccessAddress.h"
#include "ui/AdvancedView.h"
#include "ui/MainWindow.h"
#include "ui/texts/AdvancedViewTexts.h"
#include "ui/texts/MainWindowTexts.h"
#include "tests/ui/WindowFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QBrush>
#include <QSignalSpy>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace {

// Builds the QString from the view's pointer and explicit length, so a string_view that is not
// NUL-terminated still converts whole; the control keys from advancedViewControlKeys arrive as
// string_views.
QString u8(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

DeviceRecord camera(std::int32_t kind, std::string mac)
{
    DeviceRecord d;
    d.nDevType = kind;
    d.szMac = std::move(mac);
    d.szName = "cam";
    d.szIP = "192.168.1.20";
    d.szSubMask = "255.255.255.0";
    d.szGateway = "192.168.1.1";
    d.szDnsServer = "192.168.1.53";
    d.szDnsServer2 = "8.8.8.8";
    d.Port = 80;
    return d;
}

// Adds lookups by object name and a whole-window snapshot on top of WindowFixture, which supplies
// the window and the helpers the tests call.
class Window : public WindowFixture {
protected:
    // Dereferences the lookup at once, so the table named ListView must exist before any test uses
    // this.
    QTableView &listView() { return *w<QTableView>("ListView"); }
    // Qt's isEnabled is false also when any ancestor is disabled, so this reports what the user
    // can reach, not only the control's own flag.
    bool enabled(const char *name) { return w(name)->isEnabled(); }
    // Shown on its page (pages other than the current one are hidden as a whole).
    bool shown(const char *name) { return !w(name)->isHidden(); }
    // setCurrentIndex emits currentIndexChanged but never activated, which Qt raises only for a
    // user's choice; the window's language switch answers activated, so the test emits it by hand
    // to act as the user would.
    void pick(int languageIndex)
    {
        auto *combo = w<QComboBox>("cbblan");
        combo->setCurrentIndex(languageIndex);
        emit combo->activated(languageIndex);
    }
    // Reads the key under the same organisation and application names the window writes under; an
    // absent key gives an invalid QVariant, whose toInt() is 0.
    QVariant storedLanguage()
    {
        return QSettings(QStringLiteral("Tavri"), QStringLiteral("camfinder")).value(QStringLiteral("Language"));
    }

    // Everything a user can see of every control.
    std::map<QString, QString> snapshot()
    {
        // A std::map keyed by object name, so two snapshots compare with == in a fixed order. If
        // two controls share a name, the one found later overwrites the earlier, and only it is
        // compared.
        std::map<QString, QString> out;
        for (QWidget *c : window->findChildren<QWidget *>()) {
            if (c->objectName().isEmpty() || c->objectName().startsWith(QLatin1String("qt_")))
                continue;
            // Enabled and hidden flags go in as 1 or 0; an enabled, shown, writable line edit
            // holding "cam" ends up as "1 0 cam0", the last digit being its read-only flag.
            QString state = QStringLiteral("%1 %2").arg(c->isEnabled()).arg(c->isHidden());
            if (auto *e = qobject_cast<QLineEdit *>(c))
                state += QLatin1Char(' ') + e->text() + QString::number(e->isReadOnly());
            if (auto *b = qobject_cast<QAbstractButton *>(c))
                state += QStringLiteral(" %1 %2").arg(b->text()).arg(b->isChecked());
            if (auto *cb = qobject_cast<QComboBox *>(c))
                state += QStringLiteral(" %1").arg(cb->currentIndex());
            if (auto *sp = qobject_cast<QSpinBox *>(c))
                state += QStringLiteral(" %1").arg(sp->value());
            // Unnamed widgets and Qt's internal "qt_" children were skipped above, so only named
            // controls are compared.
            out[c->objectName()] = state;
        }
        return out;
    }
};

TEST_F(Window, EveryControlExistsWithItsKindAndTheStartState)
{
    // Before the view is embedded, Find and Apply wait.
    EXPECT_FALSE(window->findChild<QPushButton *>(QStringLiteral("btnprev"))->isEnabled());
    // The window itself is searched here, before any lookup through the fixture has run.
    EXPECT_FALSE(window->findChild<QPushButton *>(QStringLiteral("btnNext"))->isEnabled());
    EXPECT_EQ(window->objectName(), QStringLiteral("frmDev"));
    // The exact starting size, in pixels, is part of the expected start state.
    EXPECT_EQ(window->size(), QSize(713, 501));

    // Pairs of object name and the class each control must be; inherits() accepts subclasses too,
    // so a derived widget still passes.
    const std::vector<std::pair<const char *, const char *>> controls = {
        {"frmDevRazuva", "AdvancedView"}, {"Panel5", "QWidget"}, {"Label2", "QLabel"},
        {"cbblan", "QComboBox"}, {"btnprev", "QPushButton"}, {"btnNext", "QPushButton"},
        {"btnclose", "QPushButton"}, {"lblStatus", "QLabel"}, {"TeGroupBox2", "QGroupBox"},
        {"ListView", "QTableView"}, {"lblDevNum", "QLabel"}, {"GroupBox1", "QGroupBox"},
        {"PageControl1", "QTabWidget"}, {"TabSheet1", "QWidget"}, {"TabSheet2", "QWidget"},
        {"ComputerTabSheet", "QWidget"}, {"edtname", "QLineEdit"}, {"httpport", "QSpinBox"},
        {"cbbnettype", "QComboBox"}, {"edtip", "QLineEdit"}, {"edtnetmask", "QLineEdit"},
        {"edtgateway", "QLineEdit"}, {"rbfix", "QRadioButton"}, {"rbauto", "QRadioButton"},
        {"edtmaindnsserver", "QLineEdit"}, {"edtseconddnsserver", "QLineEdit"},
        {"edtnetin", "QLineEdit"}, {"btnopenin", "QPushButton"}, {"edtnetout", "QLineEdit"},
        {"btnopenout", "QPushButton"}, {"UIDEdit", "QLineEdit"}, {"edVersion", "QLineEdit"},
        {"lblMac", "QLineEdit"}, {"edwifi", "QLineEdit"}, {"GetParamBtn", "QPushButton"},
        {"edtwebversion", "QLineEdit"}, {"lbl1", "QLabel"}, {"lbl2", "QLabel"},
        {"lbluid", "QLabel"}, {"lblWifi", "QLabel"}, {"cmbCards", "QComboBox"},
        {"edCurIP", "QLineEdit"}, {"edCurSubmask", "QLineEdit"}, {"edCurGate", "QLineEdit"},
        {"edCurDNS", "QLineEdit"}, {"edCurDNS2", "QLineEdit"},
    };
    for (const auto &[name, kind] : controls) {
        SCOPED_TRACE(name);
        QWidget *c = w(name);
        ASSERT_TRUE(c);
        EXPECT_TRUE(c->inherits(kind)) << c->metaObject()->className();
    }
    // Each key the view's text table uses must name a control inside the advanced view, or that
    // text would have nowhere to go.
    for (const std::string_view key : advancedViewControlKeys())
        EXPECT_TRUE(window->advancedView()->findChild<QWidget *>(u8(key))) << key;

    // The same two buttons, now expected enabled: the lookups above ran in between.
    EXPECT_TRUE(w("btnprev")->isEnabled());
    EXPECT_TRUE(w("btnNext")->isEnabled());
    // The window opens in Portuguese, at index 5 of the language list, without reading any stored
    // choice.
    EXPECT_EQ(window->language(), Language::Portuguese);
    EXPECT_EQ(w<QComboBox>("cbblan")->currentIndex(), 5);
    // With no count reported yet, the label shows the bare caption with no number after it.
    EXPECT_EQ(w<QLabel>("lblDevNum")->text(), QStringLiteral("Count:"));
    EXPECT_TRUE(w<QRadioButton>("rbfix")->isChecked());
    // With nothing selected, there is no inner address to open.
    EXPECT_FALSE(enabled("btnopenin"));
    // Camera text never becomes markup.
    for (QLabel *label : window->findChildren<QLabel *>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

TEST_F(Window, EveryTextInEveryLanguage)
{
    view();
    const auto items = languageItems();
    // The position in languageItems is the combo index: pick uses it, and the stored value is
    // compared with it.
    for (std::size_t index = 0; index < items.size(); ++index) {
        const Language language = items[index].language;
        SCOPED_TRACE(codeOfLanguage(language).toStdString());
        // The header repaints only when told.
        QSignalSpy captionsChanged(listView().model(), &QAbstractItemModel::headerDataChanged);
        pick(static_cast<int>(index));
        // What is stored is the combo index, not the language code.
        EXPECT_EQ(storedLanguage().toInt(), static_cast<int>(index));
        const auto main = mainWindowTexts();
        for (const char *key : {"Label2", "btnprev", "btnNext", "btnclose"}) {
            // The view has a Label2 of its own.
            QWidget *c = window->findChild<QWidget *>(QLatin1String(key), Qt::FindDirectChildrenOnly);
            // These four keys name either labels or buttons, so the text is taken from whichever
            // kind the control is.
            const QString got = qobject_cast<QLabel *>(c) ? qobject_cast<QLabel *>(c)->text()
                                                           : qobject_cast<QAbstractButton *>(c)->text();
            EXPECT_EQ(got, textOf(main, key, language)) << key;
        }
        EXPECT_EQ(window->windowTitle(), textOf(main, "caption", language));
        EXPECT_EQ(window->applicationTitle(), textOf(main, "applicationTitle", language));

        const auto texts = advancedViewTexts();
        auto *tabs = w<QTabWidget>("PageControl1");
        for (const std::string_view key : advancedViewControlKeys()) {
            QWidget *c = window->advancedView()->findChild<QWidget *>(u8(key));
            QString got;
            if (auto *l = qobject_cast<QLabel *>(c))
                got = l->text();
            else if (auto *b = qobject_cast<QAbstractButton *>(c))
                got = b->text();
            else if (auto *g = qobject_cast<QGroupBox *>(c))
                got = g->title();
            else
                got = tabs->tabText(tabs->indexOf(c));
            EXPECT_EQ(got, textOf(texts, key, language)) << key;
        }
        // The captions are the view's: the list itself has none.
        ASSERT_GE(captionsChanged.count(), 1);
        // The captions are read through the header's own model, which is what is drawn.
        const QAbstractItemModel *shown = listView().horizontalHeader()->model();
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(shown->headerData(column, Qt::Horizontal).toString(),
                      textOf(texts, "ListView." + std::to_string(column), language));
        auto *types = w<QComboBox>("cbbnettype");
        // The network-type list keeps exactly three entries in every language; only their texts
        // change.
        ASSERT_EQ(types->count(), 3);
        for (int item = 0; item < 3; ++item)
            EXPECT_EQ(types->itemText(item), textOf(texts, "cbbnettype." + std::to_string(item), language));
        EXPECT_EQ(window->advancedView()->windowTitle(), textOf(texts, "caption", language));
        // Screen readers find each field by what its label says.
        const auto *view = window->advancedView();
        // Each label must be the buddy of its field. The field's accessible name is the label text
        // trimmed, because the texts may carry leading spaces, like the " 닫기" of another test.
        for (const auto &[label, field] : {std::pair{"Label2", "edtname"}, std::pair{"Label5", "edtip"},
                                           std::pair{"Label11", "edtmaindnsserver"}}) {
            EXPECT_EQ(view->findChild<QLabel *>(QLatin1String(label))->buddy(),
                      view->findChild<QWidget *>(QLatin1String(field)));
            EXPECT_EQ(view->findChild<QWidget *>(QLatin1String(field))->accessibleName(),
                      textOf(texts, label, language).trimmed());
        }
        // The button's accessible name is its own text, trimmed in the same way.
        EXPECT_EQ(w("GetParamBtn")->accessibleName(), textOf(texts, "GetParamBtn", language).trimmed());
    }
}

TEST_F(Window, LanguageIsWrittenOnEveryPickAndNeverRead)
{
    // Stores index 1 before a second window is built; that window still opens in Portuguese, so
    // the stored choice is never read at start.
    QSettings(QStringLiteral("Tavri"), QStringLiteral("camfinder")).setValue(QStringLiteral("Language"), 1);
    MainWindow again(MainWindow::Options{false});
    EXPECT_EQ(again.language(), Language::Portuguese);
    EXPECT_EQ(again.findChild<QComboBox *>(QStringLiteral("cbblan"))->currentIndex(), 5);

    // With the key gone, the next pick must write it even though that language is already shown.
    QSettings(QStringLiteral("Tavri"), QStringLiteral("camfinder")).remove(QStringLiteral("Language"));
    pick(5); // the language already shown
    EXPECT_EQ(storedLanguage().toInt(), 5);
    // Index 3 gives Korean, with the leading space the text table carries.
    pick(3);
    EXPECT_EQ(storedLanguage().toInt(), 3);
    EXPECT_EQ(w<QPushButton>("btnclose")->text(), QStringLiteral(" 닫기"));
    // Neither an unknown code nor a lower-case form of one is accepted.
    EXPECT_FALSE(languageOfCode(u"RUS"));
    EXPECT_FALSE(languageOfCode(u"enu"));
}

TEST_F(Window, SwitchingLanguageKeepsTheNetworkTypeWithoutItsRules)
{
    DeviceRecord r3 = camera(KindR3, "00:00:00:00:00:03");
    list().addSighting(r3);
    select(KindR3, r3.szMac);
    auto *types = w<QComboBox>("cbbnettype");
    types->setCurrentIndex(1);
    // activated runs the window's rules for the chosen type, and here they disable the address
    // fields.
    emit types->activated(1); // Dynamic IP: the address fields go grey
    EXPECT_FALSE(enabled("edtip"));
    // Re-enabled by hand: if the switch to English ran the rules again, edtip would be disabled
    // once more and the last check would fail.
    w("edtip")->setEnabled(true);
    pick(0);
    // The chosen type survives the language switch, now shown with its English text.
    EXPECT_EQ(types->currentIndex(), 1);
    EXPECT_EQ(types->currentText(), QStringLiteral("Dynamic IP"));
    EXPECT_TRUE(enabled("edtip")) << "the rules ran on a language switch";
}

TEST_F(Window, WhatEachKindOfCameraShows)
{
    DeviceRecord v = camera(KindV, "00A1B2C3D4E5");
    v.IpAss = 2;
    v.szDDnsUser = "me";
    v.szDDnsServer = "ddns.example.net";
    DeviceRecord vDhcp = camera(KindV, "00A1B2C3D4E6");
    // For V, an IpAss of 1 is the DHCP case in the table: address fields disabled and the auto
    // radio checked.
    vDhcp.IpAss = 1;
    DeviceRecord vFixed = camera(KindV, "00A1B2C3D4E7");
    vFixed.IpAss = 0;
    vFixed.bDnsServerAuto = true; // a fixed address takes typed DNS servers, whatever the record says
    DeviceRecord r3dhcp = camera(KindR3, "00:11:22:33:44:55");
    r3dhcp.nCHCount = 1;
    r3dhcp.IpAss = 1;
    r3dhcp.Port = 81;
    DeviceRecord r3fixed = camera(KindR3, "00:11:22:33:44:56");
    DeviceRecord r6auto = camera(KindR6, "02:00:00:00:00:07");
    // Apart from the MAC and IpAss, the two R6 cases differ only in this byte: 1 goes with the
    // automatic case and 0 with the fixed one.
    r6auto.szPPPoeUser = std::string(1, '\x01');
    r6auto.IpAss = 1;
    // For R6, szPwd is what the web-version field shows.
    r6auto.szPwd = "WEB-4.5";
    DeviceRecord r6fixed = camera(KindR6, "02:00:00:00:00:08");
    r6fixed.szPPPoeUser = std::string(1, '\0');
    DeviceRecord v3 = camera(KindV3, "aa:bb:cc:00:11:22");
    // Only V3 shows DeviceID in the UID field; every other case expects it empty.
    v3.DeviceID = "V3UID-1";
    v3.szMac = "aa:bb:cc:00:11:22";

    // The fields are the expected visibility, enabled and read-only states, in the order the loop
    // checks them, then the inner address, the outer address and the UID.
    struct Case {
        const char *name;
        DeviceRecord record;
        bool networkShown, radiosShown, webShown, nameEnabled, nameReadOnly;
        bool addressEnabled, dnsEnabled, autoChecked, dns2Enabled;
        const char *inner, *outer, *uid;
    };
    // Read "R3 DHCP" as: network list and radios shown, web version hidden, name enabled and
    // writable, address and both DNS fields disabled, auto checked, inner address with port 81, no
    // outer address, no UID.
    const Case cases[] = {
        {"V", v, false, false, false, true, true, true, true, false, false, "http://192.168.1.20",
         "http://me.example.net", ""},
        // V has no network-type list, but its DHCP state still rules the address fields.
        {"V DHCP", vDhcp, false, false, false, true, true, false, false, true, false, "http://192.168.1.20", "", ""},
        {"V fixed", vFixed, false, false, false, true, true, true, true, false, false, "http://192.168.1.20", "",
         ""},
        {"R3 DHCP", r3dhcp, true, true, false, true, false, false, false, true, false,
         "http://192.168.1.20:81", "", ""},
        {"R3 fixed", r3fixed, true, true, false, true, false, true, true, false, true,
         "http://192.168.1.20", "", ""},
        {"R6 automatic", r6auto, true, true, true, false, false, false, false, true, false,
         "http://192.168.1.20", "", ""},
        {"R6 fixed", r6fixed, true, true, true, false, false, true, true, false, true,
         "http://192.168.1.20", "", ""},
        {"V3", v3, true, true, false, true, false, true, true, false, true, "http://192.168.1.20",
         "", "V3UID-1"},
    };
    // All eight are added before any selection, so each selection is made in the full list.
    for (const Case &c : cases)
        list().addSighting(c.record);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        select(c.record.nDevType, c.record.szMac);
        EXPECT_EQ(shown("cbbnettype"), c.networkShown);
        EXPECT_EQ(shown("Label4"), c.networkShown);
        EXPECT_EQ(shown("rbfix"), c.radiosShown);
        EXPECT_EQ(shown("rbauto"), c.radiosShown);
        EXPECT_EQ(shown("edtwebversion"), c.webShown);
        EXPECT_EQ(shown("lbl1"), c.webShown);
        EXPECT_EQ(enabled("edtname"), c.nameEnabled);
        EXPECT_EQ(w<QLineEdit>("edtname")->isReadOnly(), c.nameReadOnly);
        EXPECT_EQ(enabled("edtip"), c.addressEnabled);
        EXPECT_EQ(enabled("edtnetmask"), c.addressEnabled);
        EXPECT_EQ(enabled("edtgateway"), c.addressEnabled);
        EXPECT_EQ(enabled("Label6"), c.addressEnabled);
        EXPECT_EQ(enabled("edtmaindnsserver"), c.dnsEnabled);
        EXPECT_EQ(enabled("edtseconddnsserver"), c.dns2Enabled);
        EXPECT_EQ(w<QRadioButton>("rbauto")->isChecked(), c.autoChecked);
        EXPECT_EQ(text("edtnetin"), QLatin1String(c.inner));
        EXPECT_EQ(text("edtnetout"), QLatin1String(c.outer));
        // The open-outer button is enabled exactly when an outer address is expected.
        EXPECT_EQ(enabled("btnopenout"), *c.outer != '\0');
        EXPECT_EQ(text("edtname"), QStringLiteral("cam"));
        EXPECT_EQ(w<QSpinBox>("httpport")->value(), c.record.Port);
        EXPECT_EQ(text("edtip"), QStringLiteral("192.168.1.20"));
        EXPECT_EQ(text("UIDEdit"), QLatin1String(c.uid));
        // The web version is checked only where the field is shown.
        if (c.webShown) {
            EXPECT_EQ(text("edtwebversion"), u8(c.record.szPwd));
        }
    }
}

TEST_F(Window, ASelectionShowsTheSameWhateverWasShownBefore)
{
    DeviceRecord v = camera(KindV, "00A1B2C3D4E5");
    DeviceRecord r3 = camera(KindR3, "00:11:22:33:44:55");
    r3.nCHCount = 1;
    r3.IpAss = 1;
    list().addSighting(v);
    list().addSighting(r3);
    select(KindR3, r3.szMac);
    // This is the state after selecting R3 first. Showing V in between must leave nothing behind
    // that changes how R3 looks.
    const auto alone = snapshot();
    select(KindV, v.szMac);
    select(KindR3, r3.szMac);
    EXPECT_EQ(snapshot(), alone);
}

TEST_F(Window, AnEntryThatLeavesOrAFindLeavesNothingSelected)
{
    for (int i = 0; i < 3; ++i)
        list().addSighting(camera(KindV3, "aa:bb:cc:00:11:2" + std::to_string(i)));
    const auto noDevice = [&] {
        EXPECT_TRUE(listView().selectionModel()->selectedRows().isEmpty());
        EXPECT_FALSE(listView().selectionModel()->currentIndex().isValid());
        EXPECT_EQ(text("edtip"), QStringLiteral("0.0.0.0"));
        EXPECT_EQ(text("edtnetin"), QString());
        EXPECT_FALSE(enabled("edtname"));
    };
    // The middle entry stops answering while it is selected.
    select(KindV3, "aa:bb:cc:00:11:21");
    EXPECT_EQ(text("edtnetin"), QStringLiteral("http://192.168.1.20"));
    // Sets the middle entry's counter to 1; the single age step that follows drops it, leaving two
    // rows.
    list().update(KindV3, "aa:bb:cc:00:11:21", [](DeviceRecord &r) {
        r.nCnt = 1;
        return false;
    });
    list().age();
    ASSERT_EQ(list().rowCount(), 3 - 1);
    noDevice();

    select(KindV3, "aa:bb:cc:00:11:20");
    // find() on a session that was never started still empties the list, so the count label reads
    // zero.
    window->session().find();
    noDevice();
    EXPECT_EQ(w<QLabel>("lblDevNum")->text(), QStringLiteral("Count: 0"));
}

TEST_F(Window, AnR6UpdateChangesOnlyTheEntryItBelongsTo)
{
    DeviceRecord shown = camera(KindR6, "02:00:00:00:00:07");
    shown.szVersion = "SW-1";
    DeviceRecord other = camera(KindR6, "02:00:00:00:00:08");
    list().addSighting(shown);
    list().addSighting(other);
    select(KindR6, shown.szMac);
    EXPECT_EQ(text("edVersion"), QStringLiteral("SW-1"));

    other.szVersion = "SW-OTHER";
    other.szDDnsUser = "x";
    other.szDDnsServer = "y.example.net";
    // An update for the other camera: the selected entry's version and outer address must not take
    // that camera's values.
    emit window->session().r6InformationUpdated(KindR6, QStringLiteral("02:00:00:00:00:08"), other);
    EXPECT_EQ(text("edVersion"), QStringLiteral("SW-1"));
    EXPECT_EQ(text("edtnetout"), QString());

    shown.szVersion = "SW-2";
    shown.szPwd = "WEB-2";
    // An update for the selected camera refreshes both its software version and its web version in
    // place.
    emit window->session().r6InformationUpdated(KindR6, QStringLiteral("02:00:00:00:00:07"), shown);
    EXPECT_EQ(text("edVersion"), QStringLiteral("SW-2"));
    EXPECT_EQ(text("edtwebversion"), QStringLiteral("WEB-2"));
}

TEST_F(Window, OnlyWebAddressesReachTheBrowser)
{
    std::vector<QUrl> opened;
    std::vector<QString> messages;
    // The opener and messenger are replaced, so clicks record URLs and messages instead of opening
    // a browser or a dialog.
    view().setUrlOpener([&](const QUrl &url) { opened.push_back(url); });
    view().setMessenger([&](QMessageBox::Icon, const QString &text, const QString &) { messages.push_back(text); });
    DeviceRecord cam = camera(KindV3, "aa:bb:cc:00:11:22");
    cam.Port = 8080;
    list().addSighting(cam);
    select(KindV3, cam.szMac);

    // The inner address carries the camera's port 8080.
    QTest::mouseClick(w<QPushButton>("btnopenin"), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("http://192.168.1.20:8080")));

    struct Case {
        const char *typed;
        bool opens;
    };
    // Only an http or https address with a host opens. A blank one opens nothing and raises no
    // message, and each other case raises exactly one message.
    const Case cases[] = {{"https://cam.example.net/x", true}, {"file:///etc/passwd", false},
                          {"javascript:alert(1)", false}, {"http://", false},
                          {"smb://192.168.1.20/share", false}, {"  ", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        opened.clear();
        messages.clear();
        w<QLineEdit>("edtnetout")->setText(QLatin1String(c.typed));
        // Enabled by hand, so the click reaches the open handler whatever the button's own rule
        // makes of the typed text.
        w("btnopenout")->setEnabled(true);
        QTest::mouseClick(w<QPushButton>("btnopenout"), Qt::LeftButton);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        EXPECT_EQ(messages.size(), (c.opens || QString::fromLatin1(c.typed).trimmed().isEmpty()) ? 0u : 1u);
    }
    // A double click on an entry opens its inner address.
    opened.clear();
    // Row 0 is the only entry; its inner address opens without the button.
    emit listView().doubleClicked(list().index(0, 0));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("http://192.168.1.20:8080")));
}

TEST_F(Window, StatusLineSpeaksTheCurrentLanguage)
{
    view();
    // The outcome is first shown in Portuguese; after the switch the same outcome must read in
    // Chinese, so the window keeps the outcome and renders it again.
    emit window->session().applyFinished(Outcome::of(OutcomeCode::Accepted), DeviceRecord{});
    EXPECT_EQ(w<QLabel>("lblStatus")->text(), outcomeText(Outcome::of(OutcomeCode::Accepted), Language::Portuguese));
    pick(1);
    EXPECT_EQ(w<QLabel>("lblStatus")->text(),
              outcomeText(Outcome::of(OutcomeCode::Accepted), Language::ChineseSimplified));
}

TEST_F(Window, StatusLineShowsWhatFitsAndTellsScreenReadersAllOfIt)
{
    QLabel *status = w<QLabel>("lblStatus");
    // The name a screen reader gets for the status label, or empty if Qt gives no accessible
    // interface for it.
    const auto spoken = [&] {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(status);
        return a ? a->text(QAccessible::Name) : QString();
    };
    // Every outcome with values as long as real ones get (the camera's address, interface names,
    // the system's reason), so the longest text of each language is among them.
    std::vector<Outcome> outcomes;
    // Runs every code from 0 through kLastOutcomeCode inclusive, each filled with long values, so
    // every text variant is as wide as it gets.
    for (int code = 0; code <= static_cast<int>(kLastOutcomeCode); ++code) {
        Outcome o = Outcome::of(static_cast<OutcomeCode>(code));
        o.field = "szDnsServer2";
        o.value = "192.168.177.229:65535";
        o.detail = "enp0s31f6, enx00e04c680123: Connection refused by the remote host";
        o.count = 295721;
        o.kind = KindV3;
        o.notCarried = {"szDnsServer2", "szGateway"};
        outcomes.push_back(o);
    }
    const auto items = languageItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Language language = items[i].language;
        SCOPED_TRACE(codeOfLanguage(language).toStdString());
        pick(static_cast<int>(i));
        const auto width = [&](const Outcome &o) {
            return status->fontMetrics().horizontalAdvance(outcomeText(o, language));
        };
        // The widest by pixels in the label's own font for this language, not by character count.
        const Outcome longest = *std::max_element(outcomes.begin(), outcomes.end(),
                                                  [&](const Outcome &a, const Outcome &b) { return width(a) < width(b); });
        struct Case {
            const char *what;
            Outcome outcome;
            std::function<void(const Outcome &)> raise;
        };
        // The longest outcome reaches the line both as an apply result and as a notice, and a
        // short one checks the case where nothing is cut.
        const Case cases[] = {
            {"the longest, as an apply's outcome", longest,
             [&](const Outcome &o) { emit window->session().applyFinished(o, DeviceRecord{}); }},
            {"the longest, as a notice", longest, [&](const Outcome &o) { emit window->session().noticeRaised(o); }},
            {"a short one", Outcome::of(OutcomeCode::Accepted),
             [&](const Outcome &o) { emit window->session().applyFinished(o, DeviceRecord{}); }},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            c.raise(c.outcome);
            const QString whole = outcomeText(c.outcome, language);
            EXPECT_EQ(spoken(), whole);
            EXPECT_EQ(status->toolTip(), whole);
            EXPECT_FALSE(status->text().isEmpty()) << "never hidden";
            // Whatever is shown fits the label's content width.
            EXPECT_LE(status->fontMetrics().horizontalAdvance(status->text()), status->contentsRect().width());
            // A cut text ends in "…" (U+2026), and what comes before it is the start of the whole
            // text; chopped(1) drops the ellipsis.
            if (status->text() != whole) {
                EXPECT_TRUE(status->text().endsWith(QChar(0x2026))) << status->text().toStdString();
                EXPECT_TRUE(whole.startsWith(status->text().chopped(1)));
            }
        }
        // The longest of every language is too long for the line: it must have been cut.
        emit window->session().noticeRaised(longest);
        // The spoken text stays whole while the shown one is cut, so the two differ.
        EXPECT_NE(status->text(), spoken());
    }
}

TEST_F(Window, CloseShutsTheSessionDownOnce)
{
    list().addSighting(camera(KindV3, "aa:bb:cc:00:11:22"));
    view();
    // Escape hides the window, and the list emptying shows the session was shut down.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(list().rowCount(), 0);
    // A second close after shutdown must not fail.
    window->close(); // twice is harmless
}

std::vector<LocalAdapter> twoAdapters()
{
    return {{QStringLiteral("eth0"), 4, QStringLiteral("10.213.0.1"), QStringLiteral("255.255.255.0"),
             QStringLiteral("10.213.0.254"), QStringLiteral("10.213.0.53"), QStringLiteral("8.8.8.8"), false},
            {QStringLiteral("wlan0"), 5, QStringLiteral("192.168.1.5"), QStringLiteral("255.255.255.0"),
             QStringLiteral("192.168.1.1"), QStringLiteral("192.168.1.1"), QString(), true}};
}

TEST_F(Window, TheComputerPageShowsTheAdapterPicked)
{
    std::vector<LocalAdapter> adapters = twoAdapters();
    // The lambda captures the vector by reference, so later edits to it are seen on the next read.
    view().setAdapterSource([&] { return adapters; });
    auto *cards = w<QComboBox>("cmbCards");
    ASSERT_EQ(cards->count(), 2);
    EXPECT_EQ(cards->currentIndex(), 0);
    EXPECT_EQ(text("edCurIP"), QStringLiteral("10.213.0.1"));
    EXPECT_EQ(text("edCurDNS2"), QStringLiteral("8.8.8.8"));
    // Changed the user's way, through activated, so the page reacts.
    cards->setCurrentIndex(1);
    emit cards->activated(1);
    EXPECT_EQ(text("edCurIP"), QStringLiteral("192.168.1.5"));
    EXPECT_EQ(text("edCurSubmask"), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(text("edCurGate"), QStringLiteral("192.168.1.1"));
    EXPECT_EQ(text("edCurDNS"), QStringLiteral("192.168.1.1"));
    EXPECT_EQ(text("edCurDNS2"), QString());
    // Usable without a camera selected: the page is about the PC.
    EXPECT_TRUE(cards->isEnabled());
    for (const char *edit : {"edCurIP", "edCurSubmask", "edCurGate", "edCurDNS", "edCurDNS2"})
        EXPECT_TRUE(w<QLineEdit>(edit)->isReadOnly()) << edit;

    // The network changes: the picked adapter stays picked, with its new values.
    adapters[1].ip = QStringLiteral("192.168.1.77");
    // Putting usb0 first moves wlan0 to index 2; the checks below show the choice follows the
    // adapter's name, not its index.
    adapters.insert(adapters.begin(), LocalAdapter{QStringLiteral("usb0"), 9, QStringLiteral("172.16.0.2"),
                                                   QStringLiteral("255.255.0.0"), {}, {}, {}, {}});
    // The tick reads the adapters again, giving three entries and wlan0's new address.
    window->session().tick(); // not started: no pass goes out, but the tick reads the PC again
    ASSERT_EQ(cards->count(), 3);
    EXPECT_EQ(cards->currentText(), QStringLiteral("wlan0"));
    EXPECT_EQ(text("edCurIP"), QStringLiteral("192.168.1.77"));

    // With no adapters, the list and the fields are emptied rather than keeping stale values.
    adapters.clear();
    view().refreshAdapters();
    EXPECT_EQ(cards->count(), 0);
    EXPECT_EQ(text("edCurIP"), QString());
    EXPECT_EQ(text("edCurGate"), QString());
}

TEST_F(Window, ACameraOutOfReachIsMarkedAndGivenAnAddress)
{
    view().setAdapterSource([] { return twoAdapters(); });
    DeviceRecord far = camera(KindV3, "aa:bb:cc:00:11:22");
    far.szIP = "192.168.77.10";
    DeviceRecord twin1 = camera(KindV3, "aa:bb:cc:00:11:23");
    twin1.szIP = "10.213.0.20";
    DeviceRecord twin2 = camera(KindR3, "00:11:22:33:44:55");
    twin2.szIP = "10.213.0.20";
    DeviceRecord fine = camera(KindR6, "02:00:00:00:00:07");
    fine.szIP = "10.213.0.30";
    for (const DeviceRecord &r : {far, twin1, twin2, fine})
        list().addSighting(r, Arrival{4, {}});
    // Colours and tips are read from the table's model, the one drawn, at the row the list reports
    // for each record.
    QAbstractItemModel *viewModel = listView().model();
    const auto ipCell = [&](const DeviceRecord &r) {
        return viewModel->index(list().rowOf(r.nDevType, r.szMac), DeviceListModel::ColIP);
    };
    EXPECT_EQ(viewModel->data(ipCell(far), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_TRUE(viewModel->data(ipCell(far), Qt::ToolTipRole).toString().contains(QStringLiteral("10.213.0.253")));
    EXPECT_FALSE(viewModel->data(ipCell(fine), Qt::ForegroundRole).isValid());
    // The displayed address itself is unchanged; only its colour and tip mark it.
    EXPECT_EQ(viewModel->data(ipCell(far), Qt::DisplayRole).toString(), QStringLiteral("192.168.77.10"));

    // Counts applies, so the test can show that using the suggestion only fills the fields.
    QSignalSpy applied(&window->session(), &SearchSession::applyFinished);
    select(far.nDevType, far.szMac);
    EXPECT_TRUE(shown("lblReach"));
    EXPECT_TRUE(w<QLabel>("lblReach")->text().contains(QStringLiteral("10.213.0.253")));
    ASSERT_TRUE(shown("btnUseSuggestion"));
    QTest::mouseClick(w<QPushButton>("btnUseSuggestion"), Qt::LeftButton);
    // The mask and gateway filled in are eth0's, next to the suggested address.
    EXPECT_EQ(text("edtip"), QStringLiteral("10.213.0.253"));
    EXPECT_EQ(text("edtnetmask"), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(text("edtgateway"), QStringLiteral("10.213.0.254"));
    EXPECT_EQ(applied.count(), 0) << "filled in, not sent";

    select(twin1.nDevType, twin1.szMac);
    EXPECT_TRUE(shown("lblReach"));
    EXPECT_FALSE(shown("btnUseSuggestion"));
    // Two cameras on one address get the duplicate hint and no suggestion button.
    EXPECT_EQ(w<QLabel>("lblReach")->text(),
              hintText(ReachabilityHint{ReachabilityHint::Kind::DuplicateAddress, {}},
                       Language::Portuguese));
    select(fine.nDevType, fine.szMac);
    // A reachable camera with a unique address shows neither the hint nor the button.
    EXPECT_FALSE(shown("lblReach"));
    EXPECT_FALSE(shown("btnUseSuggestion"));
}

TEST_F(Window, TextsThatChangeReachScreenReaders)
{
    const auto spoken = [](QWidget *control, QAccessible::Text what = QAccessible::Name) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(control);
        return a ? a->text(what) : QString();
    };
    auto *count = w<QLabel>("lblDevNum");
    // The count is reported by signal; the label and its accessible name must both follow.
    emit window->session().countChanged(8);
    EXPECT_EQ(count->text(), QStringLiteral("Count: 8"));
    EXPECT_EQ(spoken(count), QStringLiteral("Count: 8"));
    // A new language keeps the count, on screen and for the screen reader.
    pick(4);
    EXPECT_EQ(count->text(), QStringLiteral("Toplam Cihaz: 8"));
    EXPECT_EQ(spoken(count), QStringLiteral("Toplam Cihaz: 8"));
    emit window->session().countChanged(9);
    EXPECT_EQ(spoken(count), QStringLiteral("Toplam Cihaz: 9"));

    // The reachability hint and the read-only fields speak what they show now.
    view().setAdapterSource([] { return twoAdapters(); });
    DeviceRecord far = camera(KindV3, "aa:bb:cc:00:11:22");
    far.szIP = "192.168.77.10";
    list().addSighting(far, Arrival{4, {}});
    // Selects by record rather than by kind and MAC.
    select(far);
    auto *hint = w<QLabel>("lblReach");
    ASSERT_FALSE(hint->text().isEmpty());
    EXPECT_EQ(spoken(hint), hint->text());
    // Read-only line edits give their text as the accessible value.
    EXPECT_EQ(spoken(w("edCurIP"), QAccessible::Value), QStringLiteral("10.213.0.1"));
    EXPECT_EQ(spoken(w("lblMac"), QAccessible::Value), QStringLiteral("aa:bb:cc:00:11:22"));
}

TEST_F(Window, ReadOnlyFieldsLookReadOnlyInEveryStyle)
{
    // Saved so the application's style can be put back after the loop.
    const QString before = QApplication::style()->name();
    for (const QString &key : QStyleFactory::keys()) {
        SCOPED_TRACE(key.toStdString());
        QApplication::setStyle(key);
        // A window made under the style, as at start.
        window = std::make_unique<MainWindow>(MainWindow::Options{false});
        list().addSighting(camera(KindV, "00A1B2C3D4E5"));
        list().addSighting(camera(KindV3, "aa:bb:cc:00:11:22"));
        const auto background = [](QLineEdit *edit) {
            // Samples a pixel 6 px in from the right at mid-height, away from the frame and from
            // the text at the left.
            const QImage picture = edit->grab().toImage();
            return picture.pixelColor(picture.width() - 6, picture.height() / 2);
        };
        const QPalette palette = QApplication::palette(w("edtip"));
        // Some styles paint both roles alike, and then read-only and writable fields cannot be
        // told apart by colour.
        ASSERT_NE(palette.color(QPalette::Button), palette.color(QPalette::Base)) << "the test cannot tell them apart";
        struct Case {
            std::int32_t kind;
            const char *field;
            int page;
            bool readOnly;
        };
        // A V camera's name is read-only while a V3's is writable, and fields on page 2 and the
        // MAC on page 1 are read-only.
        const Case cases[] = {
            {KindV, "edtname", 0, true},  {KindV3, "edtname", 0, false}, {KindV3, "edtip", 0, false},
            {KindV3, "edCurIP", 2, true}, {KindV3, "edCurDNS", 2, true}, {KindV3, "lblMac", 1, true},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.field);
            select(c.kind, c.kind == KindV ? "00A1B2C3D4E5" : "aa:bb:cc:00:11:22");
            // Switches to the field's page so the field is shown when grabbed.
            w<QTabWidget>("PageControl1")->setCurrentIndex(c.page);
            auto *edit = w<QLineEdit>(c.field);
            EXPECT_EQ(edit->isReadOnly(), c.readOnly);
            EXPECT_EQ(background(edit), palette.color(c.readOnly ? QPalette::Button : QPalette::Base));
            // And typing changes nothing in a read-only field.
            const QString shownBefore = edit->text();
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("x"));
            // Typing "x" changes the text only in a writable field.
            EXPECT_EQ(edit->text() == shownBefore, c.readOnly);
        }
        // Destroyed before the next style, so no window outlives the style it was made under.
        window.reset();
    }
    QApplication::setStyle(before);
}

TEST_F(Window, TheOuterAddressOpensOnlyWhereItCanBeReached)
{
    DeviceRecord served = camera(KindV, "00A1B2C3D4E5");
    served.szDDnsUser = "me";
    served.szDDnsServer = "ddns.example.net";
    DeviceRecord unserved = camera(KindV, "00A1B2C3D4E6");
    unserved.szDDnsUser = "me";
    // The placeholder domain makes outerAddress end in kRemoteAccessSuffix, as AccessAddresses
    // shows.
    unserved.szDDnsServer = "nodomain"; // no service of its own: the placeholder domain
    DeviceRecord none = camera(KindV, "00A1B2C3D4E7");
    for (const DeviceRecord &r : {served, unserved, none})
        list().addSighting(r);
    // The reason given in the tooltip and the accessible description when the outer address cannot
    // be reached.
    const QString why = textOf(advancedViewTexts(), "noRemoteAccess", Language::Portuguese);
    auto *open = w<QPushButton>("btnopenout");
    struct Case {
        const char *what;
        std::function<void()> act;
        bool offered;
        QString toolTip;
    };
    // A served address opens with no tip. The placeholder and a typed .invalid host are refused
    // with the reason. No address disables the button without a reason. An address typed over the
    // placeholder enables it again.
    const Case cases[] = {
        {"a served address", [&] { select(served); }, true, QString()},
        {"the placeholder domain", [&] { select(unserved); }, false, why},
        {"no address", [&] { select(none); }, false, QString()},
        {"an address typed over the placeholder",
         [&] {
             select(unserved);
             w<QLineEdit>("edtnetout")->selectAll();
             QTest::keyClicks(w("edtnetout"), QStringLiteral("http://cam.example.org"));
         },
         true, QString()},
        {"a typed .invalid address",
         [&] {
             select(served);
             w<QLineEdit>("edtnetout")->setText(QStringLiteral("http://x.invalid:8080/"));
         },
         false, why},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(open->isEnabled(), c.offered);
        EXPECT_EQ(open->toolTip(), c.toolTip);
        EXPECT_EQ(open->accessibleDescription(), c.toolTip);
    }
    select(unserved);
    pick(0);
    // After switching to English, the reason is shown in English.
    EXPECT_EQ(open->toolTip(), textOf(advancedViewTexts(), "noRemoteAccess", Language::English));
}

TEST_F(Window, PlainMessagesCarryTheApplicationTitle)
{
    std::vector<QString> captions;
    view().setMessenger([&](QMessageBox::Icon, const QString &, const QString &caption) { captions.push_back(caption); });
    list().addSighting(camera(KindV3, "aa:bb:cc:00:11:22"));
    select(KindV3, "aa:bb:cc:00:11:22");
    const auto items = languageItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(codeOfLanguage(items[i].language).toStdString());
        pick(static_cast<int>(i));
        const QString title = textOf(mainWindowTexts(), "applicationTitle", items[i].language);
        // A language switch also sets the application display name to that language's title.
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), title);
        captions.clear();
        // An ftp address is not a web address, so opening it raises one message, whose caption is
        // the title.
        w<QLineEdit>("edtnetin")->setText(QStringLiteral("ftp://cam"));
        QTest::mouseClick(w<QPushButton>("btnopenin"), Qt::LeftButton);
        ASSERT_EQ(captions.size(), 1u);
        EXPECT_EQ(captions[0], title);
    }
}

TEST_F(Window, EvictionKeepsTheSelectionAndPageOfACameraThatStays)
{
    // Sixteen places, which the sixteen cameras below fill.
    list().setMaxEntries(16);
    // MACs run from ":10" to ":25", alternating R3 and V3.
    for (int i = 0; i < 16; ++i)
        list().addSighting(camera(i % 2 ? KindV3 : KindR3, "00:00:00:00:00:" + std::to_string(10 + i)));
    // Seen again, all but the first two outrank the newcomers to come.
    for (int i = 2; i < 16; ++i)
        list().addSighting(camera(i % 2 ? KindV3 : KindR3, "00:00:00:00:00:" + std::to_string(10 + i)));
    // The same MAC as the last camera above, seen a third time, now named "Portaria".
    DeviceRecord kept = camera(KindV3, "00:00:00:00:00:25");
    kept.szName = "Portaria";
    list().addSighting(kept);
    select(kept);
    w<QTabWidget>("PageControl1")->setCurrentIndex(1);
    // An edit that has not been applied, which must survive the eviction.
    w<QLineEdit>("edtip")->setText(QStringLiteral("192.168.1.99")); // an edit under way

    // A seventeenth camera: the entry at ":10" is expected to leave, being among the lowest.
    list().addSighting(camera(KindV, "00A1B2C3D4E5")); // the list is full: the lowest leave
    ASSERT_FALSE(list().find(KindR3, "00:00:00:00:00:10")) << "no eviction happened";
    const std::optional<DeviceRecord> selected = view().selectedRecord();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->szMac, kept.szMac);
    // The current row follows the kept camera's new row after rows leave.
    EXPECT_EQ(listView().currentIndex().row(), list().rowOf(KindV3, kept.szMac));
    EXPECT_EQ(text("edtname"), QStringLiteral("Portaria"));
    EXPECT_EQ(text("edtip"), QStringLiteral("192.168.1.99"));
    EXPECT_EQ(w<QTabWidget>("PageControl1")->currentIndex(), 1);
}

// Pictures of the window in every language, for checking by eye that no text is clipped:
// CAMFINDER_SHOTS=folder writes one PNG per language there.
TEST_F(Window, PicturesInEveryLanguage)
{
    // Without the variable set, the test skips.
    const QString folder = qEnvironmentVariable("CAMFINDER_SHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "CAMFINDER_SHOTS not set";
    DeviceRecord cam = camera(KindR6, "02:00:00:00:00:07");
    cam.szName = "Sala";
    cam.szPwd = "WEB-4.5";
    list().addSighting(cam);
    list().addSighting(camera(KindV, "00A1B2C3D4E5"));
    list().addSighting(camera(KindV3, "aa:bb:cc:00:11:22"));
    // The R6 camera is selected so the web-version field shows too.
    select(KindR6, cam.szMac);
    const auto items = languageItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        pick(static_cast<int>(i));
        for (int page = 0; page < 3; ++page) {
            w<QTabWidget>("PageControl1")->setCurrentIndex(page);
            // Lets the layouts settle on the new texts before the picture is taken.
            QTest::qWait(50); // let the layouts settle on the new texts
            // Names each picture folder/CODE-page.png, for example "…/POR-0.png" if the code were
            // POR.
            const QString path = QStringLiteral("%1/%2-%3.png").arg(folder, codeOfLanguage(items[i].language)).arg(page);
            ASSERT_TRUE(window->grab().save(path)) << path.toStdString();
        }
    }
}

TEST(AccessAddresses, InnerAndOuter)
{
    // A bare record: no DDNS user or server yet.
    DeviceRecord r;
    r.szIP = "192.168.1.20";
    r.Port = 80;
    // Port 80 is left out of the address; 8080 is written after the host.
    EXPECT_EQ(innerAddress(r), QStringLiteral("http://192.168.1.20"));
    r.Port = 8080;
    EXPECT_EQ(innerAddress(r), QStringLiteral("http://192.168.1.20:8080"));
    EXPECT_FALSE(outerAddress(r));
    r.szDDnsUser = "me";
    EXPECT_FALSE(outerAddress(r)) << "a user without a server gives no address";
    r.szDDnsServer = "abc.ddns.example.net";
    EXPECT_EQ(*outerAddress(r), QStringLiteral("http://me.ddns.example.net"));
    r.szDDnsServer = "nodot";
    // A server with no dot has no label to replace, so the user takes kRemoteAccessSuffix instead.
    EXPECT_EQ(*outerAddress(r), QStringLiteral("http://me") + QLatin1String(kRemoteAccessSuffix));
}

} // namespace

int main(int argc, char **argv)
{
    // Test mode points Qt's standard paths at test locations instead of the user's real ones.
    QStandardPaths::setTestModeEnabled(true);
    // No display needed, also when the tests are only listed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication takes argc by reference and removes the arguments Qt recognises, before Google
    // Test parses what is left.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
