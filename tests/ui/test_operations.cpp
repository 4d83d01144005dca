// Apply and Get Information from the window, the page rules while the user edits, and a
// window that never freezes. Cameras are loopback servers; no session is started, so UDP
// settings never leave the process (they end as "family not running", which shows the session
// was asked).
#include "core/DeviceFamily.h"
#include "core/DeviceListModel.h"
#include "search/OutcomeText.h"
#include "search/SearchSession.h"
#include "ui/AdvancedView.h"
#include "ui/MainWindow.h"
#include "ui/texts/AdvancedViewTexts.h"
#include "tests/ui/WindowFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// A camera's web interface on loopback: each request's path (with its query) goes to answer,
// which gives the whole reply; an empty reply keeps the connection silent.
class LoopbackCamera {
public:
    // Each accepted connection gets its own readyRead handler. Bytes gather in m_buffer until a
    // blank line ends a request head, and the while loop serves every complete head in the buffer,
    // so pipelined requests on one keep-alive connection each get an answer. Example: "GET
    // /gettutkinfo.cgi?a=1 HTTP/1.1\r\nHost: x\r\n\r\n" splits on spaces into "GET",
    // "/gettutkinfo.cgi?a=1", "HTTP/1.1\r\nHost:", "x", and element 1 is the path recorded and
    // passed to answer.
    explicit LoopbackCamera(std::function<QByteArray(const QByteArray &path)> answer)
    {
        // No port is given, so the system picks a free one; port() reads it back for the records
        // that should reach this server.
        m_server.listen(QHostAddress::LocalHost);
        // answer is captured by value, so each connection's handler keeps its own copy of the
        // function.
        QObject::connect(&m_server, &QTcpServer::newConnection, [this, answer] {
            // One newConnection signal may stand for several waiting connections, so all of them
            // are taken.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                // The socket is the context object, so the handler goes away with its socket.
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, answer] {
                    m_buffer[s] += s->readAll();
                    // A head that arrives over several reads stays in the buffer until its
                    // terminator is there.
                    while (m_buffer[s].contains("\r\n\r\n")) {
                        // end is where the four-byte terminator starts; removing end + 4 bytes
                        // also drops the terminator, leaving any next request at the front.
                        const qsizetype end = m_buffer[s].indexOf("\r\n\r\n");
                        const QByteArray head = m_buffer[s].left(end);
                        m_buffer[s].remove(0, end + 4);
                        // value(1) gives an empty path rather than failing when the head has no
                        // second token.
                        const QByteArray path = head.split(' ').value(1);
                        // Every request is kept in arrival order, whether or not it is answered.
                        paths.push_back(path);
                        const QByteArray reply = answer(path);
                        // An empty reply writes nothing and leaves the socket open, which is how a
                        // camera that never answers is played.
                        if (!reply.isEmpty())
                            s->write(reply);
                    }
                });
            }
        });
    }
    // Meaningful once listen has run in the constructor; tests pass it to camera() as the record's
    // Port.
    quint16 port() const { return m_server.serverPort(); }
    std::vector<QByteArray> paths;

private:
    QTcpServer m_server;
    // Unconsumed bytes per socket, keyed by the socket pointer.
    std::map<QTcpSocket *, QByteArray> m_buffer;
};

// Content-Length counts the body's bytes, so a body "ab" gets "Content-Length: 2", and keep-alive
// lets the client reuse the connection for its next request.
QByteArray http(const QByteArray &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: keep-alive\r\n\r\n" + body;
}

// Every address field is filled with a loopback value, so selecting the record gives the pages a
// complete, valid set; Port is 80 unless a test server's port is passed.
DeviceRecord camera(std::int32_t kind, std::string mac, quint16 port = 80)
{
    DeviceRecord d;
    d.nDevType = kind;
    d.szMac = std::move(mac);
    d.szName = "cam";
    d.szIP = "127.0.0.1";
    d.szSubMask = "255.0.0.0";
    d.szGateway = "127.0.0.1";
    d.szDnsServer = "127.0.0.53";
    d.szDnsServer2 = "";
    d.Port = port;
    return d;
}

// The window is shown, and its messages and credential prompts go to recorders instead of modal
// boxes, so no dialog blocks a test. Each session result is appended to a vector that the tests
// inspect afterwards.
class Operations : public WindowFixture {
protected:
    void SetUp() override
    {
        // Must run first: it points the settings at the temporary folder and creates the window
        // used below.
        WindowFixture::SetUp();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Message boxes are recorded, not shown, so a warning cannot stop the run.
        view().setMessenger([this](QMessageBox::Icon icon, const QString &text, const QString &caption) {
            messages.push_back({icon, text, caption});
        });
        // Stands in for the credentials dialog: it records the preset it is given, runs
        // whileAsking at the moment the dialog would be open, and returns answer, where nullopt
        // means the user cancelled.
        view().setCredentialsAsker([this](const Credentials &preset) -> std::optional<Credentials> {
            presets.push_back(preset);
            if (whileAsking)
                whileAsking();
            return answer;
        });
        // applied and sent are pushed together, so index i of each describes the same Apply.
        QObject::connect(&window->session(), &SearchSession::applyFinished,
                         [this](const Outcome &o, const DeviceRecord &edited) {
                             applied.push_back(o);
                             sent.push_back(edited);
                         });
        QObject::connect(&window->session(), &SearchSession::informationFinished,
                         [this](const Outcome &o, const DeviceRecord &) { informed.push_back(o); });
    }

    // A mouse click, so the field being edited loses the focus just as it would for a user.
    void click(const char *name) { QTest::mouseClick(w<QPushButton>(name), Qt::LeftButton); }
    // The whole status line, as a screen reader gets it (the label may show it cut to fit).
    QString status() { return window->findChild<QLabel *>(QStringLiteral("lblStatus"))->accessibleName(); }

    struct Message {
        QMessageBox::Icon icon;
        QString text, caption;
    };
    std::vector<Message> messages;
    std::vector<Credentials> presets;
    // The user's answer to every prompt unless a test changes it.
    std::optional<Credentials> answer = Credentials{"admin", "korvo"};
    // Empty unless a test needs something to happen while the prompt is up.
    std::function<void()> whileAsking;
    std::vector<Outcome> applied, informed;
    // Exactly the record given to the session, so a test can check each field that was sent.
    std::vector<DeviceRecord> sent; // the edited record the session was given
};

// Rows of the table: type 2 enables the addresses and forces typed DNS, and only the fixed choice
// stays enabled. Type 1 disables the addresses and forces automatic DNS. Type 0 disables the
// addresses but keeps whichever DNS choice was set before, with both choices enabled.
TEST_F(Operations, PageRulesWhileTheUserEdits)
{
    const DeviceRecord r3 = camera(KindR3, "00:11:22:33:44:55");
    list().addSighting(r3);
    select(r3);
    struct Case {
        int type;        // the network type picked
        bool autoBefore; // the DNS choice before
        bool addresses, autoAfter, fixEnabled, autoEnabled;
    };
    const Case cases[] = {
        {2, true, true, false, true, false},   // fixed: addresses and typed DNS
        {2, false, true, false, true, false},
        {1, false, false, true, false, true},  // dynamic: automatic DNS
        {1, true, false, true, false, true},
        {0, true, false, true, true, true},    // PPPoE leaves the DNS choice
        {0, false, false, false, true, true},
    };
    auto *types = w<QComboBox>("cbbnettype");
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " auto before " << c.autoBefore);
        // Reselecting refills the page from the record, so no case inherits the previous case's
        // widget states.
        select(r3); // back to the record's own state
        // A previous case may have left a choice disabled, and a disabled radio button ignores the
        // click below.
        w("rbfix")->setEnabled(true);
        w("rbauto")->setEnabled(true);
        QTest::mouseClick(w<QRadioButton>(c.autoBefore ? "rbauto" : "rbfix"), Qt::LeftButton);
        types->setCurrentIndex(c.type);
        // setCurrentIndex does not emit activated, which Qt sends only for user picks, so it is
        // emitted by hand to run the view's handling of a pick.
        emit types->activated(c.type);
        for (const char *address : {"edtip", "edtnetmask", "edtgateway", "Label5", "Label8"})
            EXPECT_EQ(w(address)->isEnabled(), c.addresses) << address;
        EXPECT_EQ(w<QRadioButton>("rbauto")->isChecked(), c.autoAfter);
        EXPECT_EQ(w("rbfix")->isEnabled(), c.fixEnabled);
        EXPECT_EQ(w("rbauto")->isEnabled(), c.autoEnabled);
        // The DNS fields and their captions are enabled exactly when automatic DNS is not chosen.
        for (const char *dns : {"edtmaindnsserver", "edtseconddnsserver", "Label11", "Label13"})
            EXPECT_EQ(w(dns)->isEnabled(), !c.autoAfter) << dns;
    }
    // The DNS rule on its own: Custom enables the servers, Auto disables them.
    select(r3);
    // The last case may leave the automatic choice disabled, and the click needs it enabled.
    w("rbauto")->setEnabled(true);
    QTest::mouseClick(w<QRadioButton>("rbauto"), Qt::LeftButton);
    EXPECT_FALSE(w("edtmaindnsserver")->isEnabled());
    QTest::mouseClick(w<QRadioButton>("rbfix"), Qt::LeftButton);
    EXPECT_TRUE(w("edtmaindnsserver")->isEnabled());
}

TEST_F(Operations, ApplyNeedsASelectionAndAReachablePort)
{
    // With nothing selected, Apply neither prompts nor reaches the session.
    click("btnNext");
    EXPECT_TRUE(presets.empty());
    EXPECT_TRUE(applied.empty());

    const DeviceRecord v3 = camera(KindV3, "aa:bb:cc:00:11:22");
    list().addSighting(v3);
    select(v3);
    // An empty field, "0" and "00" all count as no port.
    for (const char *typed : {"", "0", "00"}) {
        SCOPED_TRACE(typed);
        messages.clear();
        auto *port = w<QSpinBox>("httpport");
        port->setFocus();
        // Typing goes into the spin box's own line edit, where Delete on the selected text empties
        // it.
        QLineEdit *edit = port->findChild<QLineEdit *>();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QLatin1String(typed));
        // With the mouse: the spin box loses the focus and may put its old value back.
        click("btnNext");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
        EXPECT_EQ(messages[0].text, QStringLiteral("Insira a porta HTTP."));
        EXPECT_EQ(messages[0].caption, QStringLiteral("Atenção"));
        // The warning puts the focus back on the port so the user can type it.
        EXPECT_TRUE(port->hasFocus());
        EXPECT_TRUE(presets.empty()) << "nothing asked, nothing sent";
        EXPECT_TRUE(applied.empty());
    }
}

TEST_F(Operations, TheHttpPortSentIsTheOneOnScreen)
{
    // The user changes the port with the keyboard, the wheel and the focus, never by a text
    // set from outside; Apply is clicked with the mouse, which takes the focus away.
    const auto wheel = [](QWidget *target, int delta) {
        // angleDelta 120 is one wheel notch; sendEvent delivers it synchronously, so the value has
        // changed when wheel returns.
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    const auto retype = [](QSpinBox *port, const char *typed) {
        port->setFocus();
        // Ctrl+A then Backspace empties the field before the new digits are typed.
        QTest::keyClick(port, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(port, Qt::Key_Backspace);
        QTest::keyClicks(port, QLatin1String(typed));
    };
    struct Case {
        const char *what;
        std::function<void(QSpinBox *)> act;
        const char *shown;
        // 0 marks the cases where the empty-port warning is expected and nothing is sent.
        int sentPort; // 0: the empty-port warning instead
    };
    // From the shown 80: Up gives 81, PageUp adds a page step of 10 for 90, and a wheel notch down
    // from a typed 8080 gives 8079. An emptied field or a typed 0 shows empty after losing focus
    // rather than snapping back to 80.
    const Case cases[] = {
        {"arrow up", [](QSpinBox *p) { p->setFocus(); QTest::keyClick(p, Qt::Key_Up); }, "81", 81},
        {"typed, then arrow up", [&](QSpinBox *p) { retype(p, "8080"); QTest::keyClick(p, Qt::Key_Up); }, "8081", 8081},
        {"page up", [](QSpinBox *p) { p->setFocus(); QTest::keyClick(p, Qt::Key_PageUp); }, "90", 90},
        {"wheel up", [&](QSpinBox *p) { p->setFocus(); wheel(p, 120); }, "81", 81},
        {"typed, then wheel down", [&](QSpinBox *p) { retype(p, "8080"); wheel(p, -120); }, "8079", 8079},
        {"typed only", [&](QSpinBox *p) { retype(p, "554"); }, "554", 554},
        {"emptied, focus elsewhere",
         [&](QSpinBox *p) { retype(p, ""); QTest::mouseClick(w("edtip"), Qt::LeftButton); }, "", 0},
        {"emptied, retyped, focus elsewhere",
         [&](QSpinBox *p) { retype(p, ""); QTest::keyClicks(p, QStringLiteral("82")); QTest::keyClick(p, Qt::Key_Tab); },
         "82", 82},
        {"zero, focus elsewhere", [&](QSpinBox *p) { retype(p, "0"); QTest::keyClick(p, Qt::Key_Tab); }, "", 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Suffixes 10, 11, 12 and so on make each case a new entry, and an R6 camera goes to the
        // session without a prompt.
        const DeviceRecord r6 = camera(KindR6, "02:00:00:00:00:" + std::to_string(10 + n++)); // no credentials asked
        list().addSighting(r6);
        select(r6);
        auto *port = w<QSpinBox>("httpport");
        ASSERT_EQ(port->text(), QStringLiteral("80"));
        c.act(port);
        EXPECT_EQ(port->text(), QLatin1String(c.shown)) << "on screen before Apply";
        messages.clear();
        sent.clear();
        click("btnNext");
        // Losing the focus to the Apply click must not rewrite what the user sees.
        EXPECT_EQ(port->text(), QLatin1String(c.shown)) << "on screen when Apply was clicked";
        if (c.sentPort == 0) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, QStringLiteral("Insira a porta HTTP."));
            EXPECT_TRUE(sent.empty());
        } else {
            EXPECT_TRUE(messages.empty());
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].Port, c.sentPort);
        }
    }
}

TEST_F(Operations, ANameLeftAloneGoesBackAsTheCameraGaveIt)
{
    struct Case {
        const char *what;
        std::string given;                // the camera's bytes
        std::function<void(QLineEdit *)> edit;
        std::string sent;
    };
    // Leaves the name exactly as the camera sent it.
    const auto none = [](QLineEdit *) {};
    // Untouched names go back byte for byte, blanks and invalid UTF-8 included; a name the user
    // really retypes is trimmed and sent as UTF-8, so á goes out as the bytes C3 A1.
    const Case cases[] = {
        {"not valid UTF-8, untouched", "C\xe2m\xff\xfe", none, "C\xe2m\xff\xfe"},
        {"blanks around, untouched", " Sala 1 ", none, " Sala 1 "},
        {"changed and changed back", "Port\xe3o",
         [](QLineEdit *e) {
             QTest::keyClick(e, Qt::Key_End);
             QTest::keyClicks(e, QStringLiteral("x"));
             QTest::keyClick(e, Qt::Key_Backspace);
         },
         "Port\xe3o"},
        {"retyped with blanks and non-ASCII", "cam",
         [](QLineEdit *e) {
             e->selectAll();
             QTest::keyClicks(e, QStringLiteral(" P"));
             // A key press carrying á as its text, delivered straight to the field.
             QKeyEvent accented(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u00e1"));
             QApplication::sendEvent(e, &accented);
             QTest::keyClicks(e, QStringLiteral("tio 2 "));
         },
         "P\xc3\xa1tio 2"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A distinct MAC per case, so each sighting becomes its own entry.
        DeviceRecord r3 = camera(KindR3, "00:11:22:33:44:" + std::to_string(10 + n++));
        r3.szName = c.given;
        list().addSighting(r3);
        select(r3);
        auto *name = w<QLineEdit>("edtname");
        name->setFocus();
        c.edit(name);
        sent.clear();
        click("btnNext");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].szName, c.sent);
    }
}

TEST_F(Operations, EachFamilyIsAskedWithItsPresetAndCancelSendsNothing)
{
    struct Case {
        std::int32_t kind;
        std::string mac;
        std::optional<Credentials> preset; // nothing: no prompt
    };
    const Case cases[] = {
        {KindV, "00A1B2C3D4E5", Credentials{"admin", ""}},
        {KindR3, "00:11:22:33:44:55", Credentials{"admin", "korvo"}},
        {KindV3, "aa:bb:cc:00:11:22", Credentials{"admin", ""}},
        {KindR6, "02:00:00:00:00:07", std::nullopt},
    };
    // Every prompt is cancelled in this test.
    answer = std::nullopt; // the user cancels
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mac);
        presets.clear();
        applied.clear();
        const DeviceRecord r = camera(c.kind, c.mac);
        list().addSighting(r);
        select(r);
        click("btnNext");
        if (c.preset) {
            ASSERT_EQ(presets.size(), 1u);
            EXPECT_EQ(presets[0], *c.preset);
            EXPECT_TRUE(applied.empty()) << "cancelled, yet the session was asked";
        } else {
            EXPECT_TRUE(presets.empty());
            // R6 skips the prompt; with no session started the result is FamilyUnavailable, which
            // shows the session was asked.
            ASSERT_EQ(applied.size(), 1u); // straight to the session
            EXPECT_EQ(applied[0].code, OutcomeCode::FamilyUnavailable);
        }
    }
}

TEST_F(Operations, AnEntryThatLeavesWhileTheDialogIsOpenGetsNothing)
{
    const DeviceRecord v = camera(KindV, "00A1B2C3D4E5");
    list().addSighting(v);
    select(v);
    // find() empties the list while the prompt is up, so when the user answers, the selected entry
    // is gone.
    whileAsking = [this] { window->session().find(); }; // the list is emptied meanwhile
    click("btnNext");
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].code, OutcomeCode::NotFound);
    EXPECT_EQ(status(), outcomeText(applied[0], Language::Portuguese));
}

TEST_F(Operations, ASilentCameraNeverFreezesTheWindow)
{
    // The server accepts the request and never answers, so only the session's timeout can end Get
    // Information.
    LoopbackCamera silent([](const QByteArray &) { return QByteArray(); });
    const DeviceRecord v3 = camera(KindV3, "aa:bb:cc:00:11:22", silent.port());
    list().addSighting(v3);
    select(v3);
    int ticks = 0;
    QTimer tick;
    // Ticks every 100 ms count only while the event loop runs, so more than 50 shows over five
    // seconds of a live window during the wait.
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(100);
    QElapsedTimer clock;
    clock.start();
    click("GetParamBtn");
    EXPECT_FALSE(w("GetParamBtn")->isEnabled());
    EXPECT_FALSE(w("btnNext")->isEnabled());
    // Without an override cursor the shape counts as an arrow, so the busy-cursor check fails
    // instead of dereferencing null.
    EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
              Qt::BusyCursor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !informed.empty(); }, 15000));
    EXPECT_GT(ticks, 50) << "the event loop went on";
    EXPECT_LT(clock.elapsed(), 12000);
    EXPECT_EQ(informed[0].code, OutcomeCode::TimedOut);
    EXPECT_TRUE(w("GetParamBtn")->isEnabled());
    EXPECT_TRUE(w("btnNext")->isEnabled());
    // Finishing removes the override cursor instead of leaving it set.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(status(), outcomeText(informed[0], Language::Portuguese));
}

TEST_F(Operations, GetInformationFillsThePagesPerFamily)
{
    // The UID comes from the gettutkinfo path; every other path answers with the version, device
    // id and Wi-Fi MAC.
    LoopbackCamera v3cam([](const QByteArray &path) {
        if (path.startsWith("/gettutkinfo.cgi"))
            return http("var uid=\"V3-UID-1\";\r\n");
        return http("var sys_ver=\"48.1.2.3\";\r\nvar deviceid=\"DEV-1\";\r\nvar wifimac=\"aa:bb:cc:00:11:33\";\r\n");
    });
    // The UID still reads, but the other request answers result="Failed", which ends as
    // CredentialsRefused, keeps the record's old version and leaves the Wi-Fi field empty.
    LoopbackCamera failing([](const QByteArray &path) {
        if (path.startsWith("/gettutkinfo.cgi"))
            return http("var uid=\"V3-UID-2\";\r\n");
        return http("var result=\"Failed\";\r\n");
    });
    LoopbackCamera vcam([](const QByteArray &) { return http("P2PUID= \"VUID-000000000000001\";\r\n"); });
    // No Content-Length header: this reply's body is read without one.
    LoopbackCamera r3cam([](const QByteArray &) {
        return QByteArray("HTTP/1.1 200 OK\r\n\r\nvar p2p_enable=\"1\";\r\nvar p2p_uid=\"R3-UID-1\";\r\n");
    });

    DeviceRecord v3 = camera(KindV3, "aa:bb:cc:00:11:22", v3cam.port());
    DeviceRecord v3failing = camera(KindV3, "aa:bb:cc:00:11:23", failing.port());
    v3failing.szVersion = "old";
    const DeviceRecord v = camera(KindV, "00A1B2C3D4E5", vcam.port());
    const DeviceRecord r3 = camera(KindR3, "00:11:22:33:44:55", r3cam.port());
    struct Case {
        DeviceRecord record;
        OutcomeCode code;
        const char *uid, *version, *wifi;
    };
    const Case cases[] = {
        {v3, OutcomeCode::InformationRead, "V3-UID-1", "48.1.2.3", "aa:bb:cc:00:11:33"},
        {v3failing, OutcomeCode::CredentialsRefused, "V3-UID-2", "old", ""},
        {v, OutcomeCode::InformationRead, "VUID-000000000000001", "", ""},
        {r3, OutcomeCode::InformationRead, "R3-UID-1", "", ""},
    };
    // All four entries are listed before the loop, so selecting one does not depend on the order
    // in which they were added.
    for (const Case &c : cases)
        list().addSighting(c.record);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.uid);
        informed.clear();
        presets.clear();
        select(c.record);
        click("GetParamBtn");
        ASSERT_EQ(presets.size(), 1u);
        EXPECT_EQ(presets[0], (Credentials{"admin", "korvo"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !informed.empty(); }, 15000));
        EXPECT_EQ(informed[0].code, c.code);
        EXPECT_EQ(text("UIDEdit"), QLatin1String(c.uid));
        EXPECT_EQ(text("edVersion"), QLatin1String(c.version));
        EXPECT_EQ(text("edwifi"), QLatin1String(c.wifi));
        // The UID read is stored in the listed record as well as shown on the page.
        EXPECT_EQ(list().find(c.record.nDevType, c.record.szMac)->Uid, c.uid);
        EXPECT_EQ(status(), outcomeText(informed[0], Language::Portuguese));
    }

    // R6: no query, no prompt; the pages show what the selection's queries brought.
    DeviceRecord r6 = camera(KindR6, "02:00:00:00:00:07");
    r6.szVersion = "SW-1";
    list().addSighting(r6);
    select(r6);
    presets.clear();
    // Emptied first, so the SW-1 seen afterwards was put back by Get Information from the record,
    // without a prompt.
    w<QLineEdit>("edVersion")->clear();
    click("GetParamBtn");
    EXPECT_TRUE(presets.empty());
    EXPECT_EQ(text("edVersion"), QStringLiteral("SW-1"));
}

TEST_F(Operations, AResultForAnotherEntryStaysInItsOwnRecord)
{
    LoopbackCamera slow([](const QByteArray &) { return QByteArray(); });
    // The V camera answers at once, while the V3 camera stays silent.
    LoopbackCamera late([&](const QByteArray &) { return http("P2PUID= \"LATE-000000000000001\";\r\n"); });
    const DeviceRecord first = camera(KindV, "00A1B2C3D4E5", late.port());
    DeviceRecord second = camera(KindV3, "aa:bb:cc:00:11:22", slow.port());
    second.DeviceID = "SHOWN";
    list().addSighting(first);
    list().addSighting(second);
    select(first);
    click("GetParamBtn");
    // The selection changes before the V answer is handled, so that answer must not overwrite the
    // page now showing the V3 entry.
    select(second); // before the answer is handled
    ASSERT_TRUE(QTest::qWaitFor([&] { return !informed.empty(); }, 15000));
    // The page keeps the V3 entry's own DeviceID in the UID field.
    EXPECT_EQ(text("UIDEdit"), QStringLiteral("SHOWN"));
    EXPECT_EQ(list().find(KindV, first.szMac)->Uid, "LATE-000000000000001");
}

TEST_F(Operations, ARefusedAddressGetsTheFocus)
{
    const DeviceRecord v3 = camera(KindV3, "aa:bb:cc:00:11:22");
    list().addSighting(v3);
    select(v3);
    // A widget reports focus only in the active window, so the window is activated first.
    window->activateWindow();
    for (const auto &[field, widget] : {std::pair{"szGateway", "edtgateway"}, std::pair{"szIP", "edtip"},
                                        std::pair{"szDnsServer", "edtmaindnsserver"}}) {
        SCOPED_TRACE(field);
        // The focus starts elsewhere, so the check below sees it move.
        w("edtname")->setFocus();
        // A BadField outcome is emitted directly; the view maps the record field's name to its
        // widget, as szGateway to edtgateway.
        emit window->session().applyFinished(Outcome::badField(field, "1.2.3"), v3);
        EXPECT_TRUE(w(widget)->hasFocus());
        EXPECT_EQ(status(), outcomeText(Outcome::badField(field, "1.2.3"), Language::Portuguese));
    }
}

} // namespace
