// The credentials dialog on the offscreen platform: its texts per language, the field limits
// and the hidden password, the tab order, how each way of closing it answers ask(), where it
// opens and that every caption fits the fixed size.
#include "ui/CredentialsDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

// Readable failures; kept to this file so no other test's printer can clash with it.
static void PrintTo(const Credentials &c, std::ostream *os)
{
    *os << '{' << c.user << ", " << c.password << '}';
}

namespace {

constexpr Language kLanguages[] = {Language::English, Language::ChineseSimplified,
                                   Language::ChineseTraditional, Language::Korean,
                                   Language::Turkish, Language::Portuguese};

std::string code(Language language)
{
    return codeOfLanguage(language).toStdString();
}

QString u8(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

template <typename T = QWidget>
T *child(QWidget &dialog, const char *name)
{
    T *found = dialog.findChild<T *>(QLatin1String(name));
    EXPECT_TRUE(found) << name;
    return found;
}

// Types text character by character; unlike QTest::keyClicks it takes characters beyond Latin-1.
void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void showActive(QWidget &window)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Opens the dialog through ask() and runs act on it once it is up and active. A dialog that act
// does not close is rejected with a failure, so a broken step cannot hang the run.
std::optional<Credentials> askAndAct(QWidget *parent, Language language, const Credentials &preset,
                                     const std::function<void(CredentialsDialog &)> &act)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *dialog = qobject_cast<CredentialsDialog *>(modal);
        if (!dialog) {
            ADD_FAILURE() << "ask() shows no modal credentials dialog";
            if (modal)
                modal->close();
            return;
        }
        ran = true;
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        act(*dialog);
        // Accelerators press their button with a short delay.
        if (!QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 2000)) {
            ADD_FAILURE() << "the dialog is still open";
            dialog->reject();
        }
    });
    std::optional<Credentials> result = CredentialsDialog::ask(parent, language, preset);
    EXPECT_TRUE(ran);
    return result;
}

// A shown top-level window off the screen's centre, so centring on it is not centring on the
// screen by chance.
class CredentialsDialogOverParent : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.setGeometry(40, 60, 500, 360);
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }
    QWidget parent;
};

TEST(CredentialsDialog, TextsOfEveryLanguage)
{
    struct Case {
        Language language;
        std::string_view caption, label1, label2, ok, cancel;
    };
    const Case cases[] = {
        {Language::English, "Validate Authentication", "Account:", "Password:", "&OK", "&Cancel"},
        {Language::ChineseSimplified, "请输入IPCamera 用户及密码", "账号:", "密码:", "确定", "取消"},
        {Language::ChineseTraditional, "權限", "帳號:", "密碼:", "確定(&O)", "取消(&C)"},
        {Language::Korean, "권한", "사용자아이디:", "비밀번호:", "확인(&O)", "취소(&C)"},
        // Field captions without a colon.
        {Language::Turkish, "Giriş", "Kullanıcı adı", "Parola", "&Tamam", "&İptal"},
        // The design texts: a Chinese caption with Polish captions.
        {Language::Portuguese, "请输入IPCamera 用户及密码", "Konto:", "Hasło:", "OK", "Anuluj"},
    };
    ASSERT_EQ(std::size(cases), std::size(kLanguages));
    for (const Case &c : cases) {
        SCOPED_TRACE(code(c.language));
        CredentialsDialog dialog(c.language, {"admin", ""});
        EXPECT_EQ(dialog.objectName(), QStringLiteral("frmAuthInput"));
        EXPECT_EQ(dialog.windowTitle(), u8(c.caption));
        auto *label1 = child<QLabel>(dialog, "Label1");
        auto *label2 = child<QLabel>(dialog, "Label2");
        ASSERT_TRUE(label1 && label2);
        EXPECT_EQ(label1->text(), u8(c.label1));
        EXPECT_EQ(label2->text(), u8(c.label2));
        EXPECT_EQ(child<QPushButton>(dialog, "btnOK")->text(), u8(c.ok));
        EXPECT_EQ(child<QPushButton>(dialog, "btnCancel")->text(), u8(c.cancel));
        // Right-aligned captions, each naming its field.
        for (auto [label, edit] : {std::pair{label1, "edUser"}, std::pair{label2, "edPwd"}}) {
            EXPECT_TRUE(label->alignment() & Qt::AlignRight) << edit;
            EXPECT_EQ(label->buddy(), child(dialog, edit)) << edit;
        }
    }
}

TEST(CredentialsDialog, FieldsShowThePresetAndGiveItBack)
{
    const Credentials cases[] = {
        {"admin", ""},
        {"", ""},
        {"管理员", "Hasło"},
        {"user 1", " spaced "}, // blanks are the caller's business
    };
    for (const Credentials &preset : cases) {
        SCOPED_TRACE(preset.user + "/" + preset.password);
        CredentialsDialog dialog(Language::English, preset);
        EXPECT_EQ(child<QLineEdit>(dialog, "edUser")->text(), u8(preset.user));
        EXPECT_EQ(child<QLineEdit>(dialog, "edPwd")->text(), u8(preset.password));
        EXPECT_EQ(dialog.credentials(), preset);
    }
}

TEST(CredentialsDialog, FieldsRefuseAFourteenthCharacter)
{
    for (const char *name : {"edUser", "edPwd"}) {
        SCOPED_TRACE(name);
        CredentialsDialog dialog(Language::Portuguese, {});
        auto *edit = child<QLineEdit>(dialog, name);
        ASSERT_TRUE(edit);
        QTest::keyClicks(edit, QStringLiteral("abcdefghijklmn"));
        EXPECT_EQ(edit->text(), QStringLiteral("abcdefghijklm"));
        // Nor can one more go in once the field is full.
        QTest::keyClick(edit, Qt::Key_Z);
        EXPECT_EQ(edit->text(), QStringLiteral("abcdefghijklm"));
    }
    CredentialsDialog dialog(Language::Portuguese, {});
    QTest::keyClicks(child<QLineEdit>(dialog, "edUser"), QStringLiteral("0123456789abcd"));
    QTest::keyClicks(child<QLineEdit>(dialog, "edPwd"), QStringLiteral("ABCDEFGHIJKLMN"));
    EXPECT_EQ(dialog.credentials(), (Credentials{"0123456789abc", "ABCDEFGHIJKLM"}));
}

TEST(CredentialsDialog, PasswordShowsAStarForEachCharacter)
{
    CredentialsDialog dialog(Language::English, {"admin", "pw"});
    auto *pwd = child<QLineEdit>(dialog, "edPwd");
    auto *user = child<QLineEdit>(dialog, "edUser");
    ASSERT_TRUE(pwd && user);
    EXPECT_EQ(pwd->echoMode(), QLineEdit::Password);
    EXPECT_EQ(pwd->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, pwd), u'*');
    QTest::keyClicks(pwd, QStringLiteral("x1"));
    EXPECT_EQ(pwd->displayText(), QStringLiteral("****"));
    EXPECT_EQ(pwd->text(), QStringLiteral("pwx1"));
    EXPECT_EQ(user->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(user->displayText(), QStringLiteral("admin"));
}

TEST(CredentialsDialog, OpensOnTheUserFieldAndTabsThroughTheControlsInOrder)
{
    CredentialsDialog dialog(Language::English, {"admin", ""});
    showActive(dialog);
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("edUser"));
    // Selected, so a different user name simply replaces the preset.
    EXPECT_EQ(child<QLineEdit>(dialog, "edUser")->selectedText(), QStringLiteral("admin"));

    struct Step {
        Qt::Key key;
        const char *focus; // after the key
    };
    // Round the chain and back: no other control takes the focus on the way.
    const Step steps[] = {
        {Qt::Key_Tab, "edPwd"},   {Qt::Key_Tab, "btnOK"},       {Qt::Key_Tab, "btnCancel"},
        {Qt::Key_Tab, "edUser"},  {Qt::Key_Backtab, "btnCancel"}, {Qt::Key_Backtab, "btnOK"},
    };
    for (const Step &step : steps) {
        QWidget *from = QApplication::focusWidget();
        ASSERT_TRUE(from);
        QTest::keyClick(from, step.key);
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(step.focus))
            << "from " << from->objectName().toStdString();
    }
}

// Each way of closing the dialog and what ask() returns for it.
TEST_F(CredentialsDialogOverParent, AskAnswersWithTheTypedTextsOnlyAfterOk)
{
    using Act = std::function<void(CredentialsDialog &)>;
    const auto type = [](const char *name, const QString &text) {
        return [=](CredentialsDialog &d) { typeText(child(d, name), text); };
    };
    const auto key = [](const char *name, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        return [=](CredentialsDialog &d) { QTest::keyClick(child(d, name), k, mods); };
    };
    const auto then = [](Act first, Act second) {
        return [=](CredentialsDialog &d) {
            first(d);
            second(d);
        };
    };
    const Act close = [](CredentialsDialog &d) { d.close(); };
    const auto click = [](const char *name) {
        return [=](CredentialsDialog &d) {
            QTest::mouseClick(child(d, name), Qt::LeftButton);
        };
    };

    struct Case {
        const char *name;
        Language language;
        Credentials preset;
        Act act;
        std::optional<Credentials> expected;
    };
    const Case cases[] = {
        {"Enter in the user field", Language::Portuguese, {"admin", ""},
         then(type("edPwd", QStringLiteral("secret")), key("edUser", Qt::Key_Return)),
         Credentials{"admin", "secret"}},
        // The preset is selected on opening, so typing a user name replaces it.
        {"keypad Enter in the password field", Language::English, {"admin", ""},
         then(then(type("edUser", QStringLiteral("operator")),
                   type("edPwd", QStringLiteral("hasło9"))),
              key("edPwd", Qt::Key_Enter)),
         Credentials{"operator", "hasło9"}},
        // The dialog sees Enter before the focused control does.
        {"Enter with the focus on Cancel", Language::ChineseSimplified, {"admin", "pw"},
         key("btnCancel", Qt::Key_Return), Credentials{"admin", "pw"}},
        {"empty fields are no reason to refuse", Language::Korean, {"", ""},
         key("edUser", Qt::Key_Return), Credentials{"", ""}},
        {"OK clicked", Language::Turkish, {"admin", ""}, click("btnOK"),
         Credentials{"admin", ""}},
        {"accelerator of OK", Language::English, {"admin", "pw"},
         key("edUser", Qt::Key_O, Qt::AltModifier), Credentials{"admin", "pw"}},
        {"Escape in the user field", Language::English, {"admin", ""},
         then(type("edPwd", QStringLiteral("secret")), key("edUser", Qt::Key_Escape)),
         std::nullopt},
        {"Escape in the password field", Language::Portuguese, {"admin", "pw"},
         key("edPwd", Qt::Key_Escape), std::nullopt},
        {"Escape with the focus on OK", Language::Turkish, {"admin", "pw"},
         key("btnOK", Qt::Key_Escape), std::nullopt},
        {"Cancel clicked", Language::English, {"admin", "pw"}, click("btnCancel"), std::nullopt},
        {"accelerator of Cancel", Language::ChineseTraditional, {"admin", "pw"},
         key("edPwd", Qt::Key_C, Qt::AltModifier), std::nullopt},
        {"close box", Language::Portuguese, {"admin", "secret"}, close, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(askAndAct(&parent, c.language, c.preset, c.act), c.expected);
        EXPECT_FALSE(QApplication::activeModalWidget());
    }
}

TEST_F(CredentialsDialogOverParent, AskOpensModallyCentredOnTheCallersWindow)
{
    // The caller may be a widget inside its window, as the embedded advanced view is.
    QWidget *inner = new QWidget(&parent);
    inner->setGeometry(300, 200, 150, 100);
    inner->show();
    for (QWidget *caller : {&parent, inner}) {
        SCOPED_TRACE(caller == inner ? "inner widget" : "window");
        askAndAct(caller, Language::ChineseSimplified, {"admin", ""},
                  [&](CredentialsDialog &dialog) {
                      EXPECT_TRUE(dialog.isModal());
                      EXPECT_EQ(dialog.parentWidget(), caller);
                      const QPoint offset =
                          dialog.frameGeometry().center() - parent.frameGeometry().center();
                      EXPECT_LE(offset.manhattanLength(), 4)
                          << offset.x() << "," << offset.y();
                      dialog.close();
                  });
    }
    // Nothing of the dialog stays with the caller once the question is answered.
    EXPECT_FALSE(parent.findChild<CredentialsDialog *>());
}

TEST(CredentialsDialog, AskGivesNothingWhenItsCallerGoesWhileItIsOpen)
{
    // As when the program quits under the open dialog: the caller takes the dialog with it.
    auto caller = std::make_unique<QWidget>();
    caller->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(caller.get()));
    bool open = false;
    QTimer::singleShot(0, [&] {
        open = qobject_cast<CredentialsDialog *>(QApplication::activeModalWidget()) != nullptr;
        caller.reset();
    });
    EXPECT_EQ(CredentialsDialog::ask(caller.get(), Language::English, {"admin", ""}),
              std::nullopt);
    EXPECT_TRUE(open);
    EXPECT_FALSE(QApplication::activeModalWidget());
}

TEST(CredentialsDialog, FixedSizeFitsEveryCaptionOfEveryLanguage)
{
    for (Language language : kLanguages) {
        SCOPED_TRACE(code(language));
        CredentialsDialog dialog(language, {"admin", ""});
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
        EXPECT_EQ(dialog.size(), dialog.minimumSize());
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_FALSE(dialog.isSizeGripEnabled());

        for (const char *name : {"Label1", "Label2", "btnOK", "btnCancel"}) {
            QWidget *w = child(dialog, name);
            ASSERT_TRUE(w);
            EXPECT_GE(w->width(), w->sizeHint().width()) << name;
            EXPECT_GE(w->height(), w->sizeHint().height()) << name;
            EXPECT_TRUE(dialog.rect().contains(QRect(w->mapTo(&dialog, QPoint()), w->size())))
                << name;
        }
        // The fields never shrink to nothing beside a long caption.
        for (const char *name : {"edUser", "edPwd"}) {
            QWidget *w = child(dialog, name);
            ASSERT_TRUE(w);
            EXPECT_GE(w->width(), w->sizeHint().width()) << name;
        }
    }
}

} // namespace
