// The text tables of the main window and the advanced view: complete rows, keys the views can
// rely on, the odd texts that must survive exactly, and the language list.
#include "ui/texts/AdvancedViewTexts.h"
#include "ui/texts/MainWindowTexts.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Every language once, in enum order. static_cast<std::size_t>(language) indexes row.text, so the
// enum values must be the column positions.
constexpr Language kLanguages[] = {Language::English, Language::ChineseSimplified,
                                   Language::ChineseTraditional, Language::Korean,
                                   Language::Turkish, Language::Portuguese};

// A table with a name for SCOPED_TRACE, so a failure says which table it came from.
struct NamedTable {
    const char *name;
    std::span<const TextRow> rows;
};

std::vector<NamedTable> allTables()
{
    return {{"main window", mainWindowTexts()}, {"advanced view", advancedViewTexts()}};
}

std::string code(Language language)
{
    return codeOfLanguage(language).toStdString();
}

// Linear search with exact, case-sensitive key comparison.
bool hasKey(std::span<const TextRow> table, std::string_view key)
{
    return std::any_of(table.begin(), table.end(),
                       [key](const TextRow &row) { return row.key == key; });
}

// Only the space character counts. A tab or other whitespace at either end goes unnoticed.
bool isBlank(char c)
{
    return c == ' ';
}

TEST(TextTables, EveryRowHasSixTextsOfValidUtf8)
{
    for (const NamedTable &table : allTables()) {
        SCOPED_TRACE(table.name);
        ASSERT_FALSE(table.rows.empty());
        for (const TextRow &row : table.rows) {
            for (Language language : kLanguages) {
                SCOPED_TRACE(std::string(row.key) + " " + code(language));
                // The raw column, read by enum value without going through textOf.
                const std::string_view text = row.text[static_cast<std::size_t>(language)];
                EXPECT_FALSE(text.empty());
                // A literal broken in the source would come back altered from the decoder.
                const QString decoded = textOf(table.rows, row.key, language);
                // textOf's result, turned back into UTF-8, must equal the raw bytes. A replacement
                // character would mean bytes that do not decode.
                EXPECT_EQ(decoded.toStdString(), std::string(text));
                EXPECT_FALSE(decoded.contains(QChar::ReplacementCharacter));
            }
        }
    }
}

TEST(TextTables, KeysAreUnique)
{
    for (const NamedTable &table : allTables()) {
        SCOPED_TRACE(table.name);
        // insert's second member is false for a key already seen, so each duplicate fails once,
        // with its key named.
        std::set<std::string_view> seen;
        for (const TextRow &row : table.rows)
            EXPECT_TRUE(seen.insert(row.key).second) << "twice: " << row.key;
    }
}

TEST(TextTables, MainWindowHasEveryKeyItApplies)
{
    for (std::string_view key :
         {"Label2", "btnprev", "btnNext", "btnclose", "caption", "applicationTitle"})
        EXPECT_TRUE(hasKey(mainWindowTexts(), key)) << key;
    // Exactly six rows, so adding a row to the main window's table means adding its key to the
    // list above.
    EXPECT_EQ(mainWindowTexts().size(), 6u);
}

TEST(TextTables, ControlKeysAreTheControlRowsInTableOrder)
{
    const std::span<const TextRow> table = advancedViewTexts();
    const std::span<const std::string_view> controls = advancedViewControlKeys();

    // Rows that are not a control's caption; everything else must be in the control list, or
    // applying the table would silently skip it.
    const std::set<std::string_view> notControls = {
        "ListView.0",      "ListView.1",         "ListView.2",     "cbbnettype.0",
        "cbbnettype.1",    "cbbnettype.2",       "caption",        "countPrefix",
        "portWarningText", "portWarningCaption", "notAWebAddress", "btnUseSuggestion",
        "noRemoteAccess",
    };
    for (std::string_view key : notControls)
        EXPECT_TRUE(hasKey(table, key)) << key;

    // Expected control keys are the table's keys minus notControls, in table order. With rows A,
    // caption, B, the control list must be exactly A, B.
    std::vector<std::string_view> expected;
    for (const TextRow &row : table)
        if (!notControls.contains(row.key))
            expected.push_back(row.key);
    EXPECT_EQ(std::vector<std::string_view>(controls.begin(), controls.end()), expected);

    // The first and last control of the window, and the two labels no language changes.
    ASSERT_FALSE(controls.empty());
    // Pins the ends of the list as well as its content, so a control keyed in the wrong place
    // shows.
    EXPECT_EQ(controls.front(), "ComputerTabSheet");
    EXPECT_EQ(controls.back(), "lbl2");
    // These labels keep their text in every language, so the table must have no row for them.
    for (std::string_view fixed : {"lbluid", "lblWifi"})
        EXPECT_FALSE(hasKey(table, fixed)) << fixed;
}

TEST(TextTables, TextsStandExactly)
{
    struct Case {
        const char *table; // "main" or "adv"
        std::string_view key;
        Language language;
        std::string_view text;
    };
    // Leading and trailing spaces, runs of spaces, differing version numbers and odd punctuation
    // in these entries are meant to be exactly as written.
    const Case cases[] = {
        // Quirks that must not be "corrected".
        {"adv", "cbbnettype.0", Language::Korean, "ADSL가상(PPPoE"},
        {"adv", "cbbnettype.1", Language::Portuguese, " IP Dinâmico"},
        {"adv", "lbl2", Language::Portuguese, "A versão é SE-2.53.31.29"},
        {"adv", "lbl2", Language::English, "The version is SE-2.53.31.30"},
        {"adv", "lbl2", Language::Turkish, "Versiyon SE-2.53.31.30"},
        {"adv", "ComputerTabSheet", Language::Turkish, " Kullanılan bilgisayar"},
        {"adv", "ComputerTabSheet", Language::Korean, "현재 PC "},
        {"adv", "lblPreMac", Language::ChineseTraditional, "MAC   值"},
        {"adv", "Label1", Language::ChineseTraditional, "IP   地址:"},
        {"adv", "Label7", Language::Korean, "서브넷마스크"},
        {"adv", "Label10", Language::Portuguese, " DNS primário:"},
        {"adv", "portWarningText", Language::Turkish, " HTTP port gir. "},
        {"adv", "portWarningText", Language::ChineseTraditional, "請輸入HTTP端口"},
        {"adv", "portWarningCaption", Language::English, "Warning "},
        {"adv", "portWarningCaption", Language::Portuguese, "Atenção"},
        {"main", "applicationTitle", Language::English, "Search IP Camera  Razuva"},
        {"main", "btnclose", Language::Korean, " 닫기"},
        {"main", "btnprev", Language::Portuguese, "Anterior"},
        {"main", "btnNext", Language::Portuguese, "Próximo"},
        // Full-width punctuation and the middle dot.
        {"adv", "cbbnettype.0", Language::ChineseSimplified, "ADSL虚拟拨号（PPPoE）"},
        {"adv", "cbbnettype.2", Language::ChineseTraditional, "固定的IP地址（靜態IP）"},
        {"adv", "caption", Language::ChineseTraditional, "網絡攝像機·搜索配置設備"},
        // The count label before and after the first pass, in every language.
        {"adv", "lblDevNum", Language::Portuguese, "Count:"},
        {"adv", "countPrefix", Language::English, "Count: "},
        {"adv", "countPrefix", Language::ChineseSimplified, "合计: "},
        {"adv", "countPrefix", Language::ChineseTraditional, "共有設備:"},
        {"adv", "countPrefix", Language::Korean, "공유장치:"},
        {"adv", "countPrefix", Language::Turkish, "Toplam Cihaz: "},
        {"adv", "countPrefix", Language::Portuguese, "Count: "},
        // The list columns at start.
        {"adv", "ListView.0", Language::Portuguese, "Série"},
        {"adv", "ListView.1", Language::Portuguese, "Nome"},
        {"adv", "ListView.2", Language::Portuguese, "IP"},
        // Ordinary entries, a few per language, so a swapped column shows.
        {"adv", "ListView.1", Language::ChineseSimplified, "名称"},
        {"adv", "ListView.1", Language::ChineseTraditional, "名稱"},
        {"adv", "TabSheet2", Language::English, "Others"},
        {"adv", "TabSheet1", Language::Korean, "기본정보"},
        {"adv", "rbfix", Language::Turkish, "Varsayılan"},
        {"adv", "GroupBox1", Language::Portuguese, "Informações do equipamento"},
        {"adv", "Label2", Language::English, "Name:"},
        {"adv", "caption", Language::Korean, "IP카메라.장치검색"},
        {"main", "Label2", Language::English, "Language"},
        {"main", "Label2", Language::Korean, "디스플레이 언어"},
        {"main", "Label2", Language::Turkish, "Dil seçimi"},
        {"main", "btnprev", Language::English, "&Find"},
        {"main", "btnprev", Language::ChineseSimplified, "查找"},
        {"main", "btnprev", Language::ChineseTraditional, "查找(&F)"},
        {"main", "caption", Language::ChineseSimplified, "搜索IPCamera"},
        {"main", "caption", Language::Turkish, "ZOVuv Razuva Norvia 2"},
        {"main", "applicationTitle", Language::Korean, "Search IP Camera"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + std::string(c.key) + " " + code(c.language));
        // Any table name other than "main" selects the advanced view.
        const auto table = std::string_view(c.table) == "main" ? mainWindowTexts()
                                                               : advancedViewTexts();
        EXPECT_EQ(textOf(table, c.key, c.language).toStdString(), std::string(c.text));
    }
}

TEST(TextTables, BlanksAtTheEndsOnlyWhereTheWindowHasThem)
{
    // Every text that starts or ends with a blank; a trimmed or padded text elsewhere is a
    // copying slip.
    const std::set<std::pair<std::string_view, Language>> expectedAdvanced = {
        {"cbbnettype.1", Language::Portuguese},
        {"ComputerTabSheet", Language::Korean},
        {"ComputerTabSheet", Language::Turkish},
        {"Label10", Language::Portuguese},
        {"Label12", Language::Portuguese},
        {"countPrefix", Language::English},
        {"countPrefix", Language::ChineseSimplified},
        {"countPrefix", Language::Turkish},
        {"countPrefix", Language::Portuguese},
        {"portWarningText", Language::English},
        {"portWarningText", Language::ChineseSimplified},
        {"portWarningText", Language::Turkish},
        {"portWarningCaption", Language::English},
        {"portWarningCaption", Language::ChineseSimplified},
        {"portWarningCaption", Language::Turkish},
    };
    const std::set<std::pair<std::string_view, Language>> expectedMain = {
        {"btnclose", Language::Korean},
    };
    // Each table paired with the exact set of (key, language) texts allowed a space at either end.
    const std::pair<std::span<const TextRow>, const std::set<std::pair<std::string_view, Language>> *>
        cases[] = {{advancedViewTexts(), &expectedAdvanced}, {mainWindowTexts(), &expectedMain}};
    for (const auto &[table, expected] : cases) {
        std::set<std::pair<std::string_view, Language>> found;
        for (const TextRow &row : table)
            for (Language language : kLanguages) {
                const std::string_view t = row.text[static_cast<std::size_t>(language)];
                // Empty texts are skipped. A text that is a single space counts, since its front
                // is a blank.
                if (!t.empty() && (isBlank(t.front()) || isBlank(t.back())))
                    found.insert({row.key, language});
            }
        // Set equality fails both for a listed text that lost its blank and for an unlisted one
        // that gained one.
        EXPECT_EQ(found, *expected);
    }
}

TEST(TextTables, AcceleratorsMarkALetter)
{
    for (const TextRow &row : mainWindowTexts())
        for (Language language : kLanguages) {
            const QString text = textOf(mainWindowTexts(), row.key, language);
            // Each search restarts just past the last '&', so every '&' is checked. For "&Find", i
            // is 0 and the next character is 'F'.
            for (qsizetype i = text.indexOf(u'&'); i >= 0; i = text.indexOf(u'&', i + 1)) {
                SCOPED_TRACE(std::string(row.key) + " " + code(language));
                // A trailing '&' ends the test here, before at(i + 1) reads past the end. A
                // doubled "&&" fails the letter check below.
                ASSERT_LT(i + 1, text.size());
                EXPECT_TRUE(text.at(i + 1).isLetter());
            }
        }
}

TEST(TextTables, UnknownKeyGivesNullString)
{
    // The key is compared as is: an empty key, unlisted keys, wrong case and the other table's
    // keys all have no row.
    const std::pair<std::span<const TextRow>, std::string_view> cases[] = {
        {advancedViewTexts(), ""},
        {advancedViewTexts(), "lbluid"},
        {advancedViewTexts(), "lblWifi"},
        {advancedViewTexts(), "ListView.3"},
        {advancedViewTexts(), "cbbnettype.3"},
        {advancedViewTexts(), "countprefix"}, // keys are compared exactly
        {advancedViewTexts(), "btnprev"},     // a main-window key
        {mainWindowTexts(), "applicationtitle"},
        {mainWindowTexts(), "lbl2"}, // an advanced-view key
    };
    for (const auto &[table, key] : cases)
        for (Language language : kLanguages) {
            SCOPED_TRACE(std::string(key) + " " + code(language));
            // Null, not merely empty, so callers can tell "no row" from a row whose text is empty.
            EXPECT_TRUE(textOf(table, key, language).isNull());
        }
}

TEST(TextTables, LanguageItemsInComboOrder)
{
    const std::pair<std::string_view, Language> expected[] = {
        {"English", Language::English},
        {"中文简体", Language::ChineseSimplified},
        {"中文繁体", Language::ChineseTraditional},
        {"Korean", Language::Korean},
        {"Türkçe", Language::Turkish},
        {"Português", Language::Portuguese},
    };
    const std::span<const LanguageItem> items = languageItems();
    // Sizes are checked first, so indexing expected below stays in range.
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].label, expected[i].first);
        EXPECT_EQ(items[i].language, expected[i].second);
    }
}

TEST(TextTables, NotAWebAddressNamesTheTextOnce)
{
    const QString given = QStringLiteral("ftp://192.168.1.10");
    for (Language language : kLanguages) {
        SCOPED_TRACE(code(language));
        const QString message = textOf(advancedViewTexts(), "notAWebAddress", language);
        // One %1 and no %2, so a single arg call fills the only place.
        EXPECT_EQ(message.count(QStringLiteral("%1")), 1);
        EXPECT_FALSE(message.contains(QStringLiteral("%2")));
        EXPECT_TRUE(message.contains(QStringLiteral("http://")));
        EXPECT_TRUE(message.contains(QStringLiteral("https://")));
        // arg fills the lowest-numbered placeholder. With one %1, the given text appears exactly
        // once.
        const QString filled = message.arg(given);
        EXPECT_EQ(filled.count(given), 1);
        // Since the given text holds no '%', any '%' left over means the message has a marker that
        // arg did not fill.
        EXPECT_FALSE(filled.contains(u'%'));
    }
    // The English message is pinned in full, quotes and final full stop included.
    EXPECT_EQ(textOf(advancedViewTexts(), "notAWebAddress", Language::English).toStdString(),
              "\"%1\" is not a web address (http:// or https://); nothing was opened.");
}

} // namespace
