#include "app/RecordOutput.h"
#include "core/DeviceFamily.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <string>

namespace {

// Characters that act on a terminal must never reach the output raw, in JSON or in text; what
// a JSON reader gets back is still the camera's text.
TEST(RecordOutput, JsonEscapesWhatDrivesATerminalAndKeepsTheText)
{
    struct Case {
        const char *what;
        std::string name;       // as the camera sent it (UTF-8)
        std::string escaped;    // must appear in the JSON
        QString readBack;       // what a JSON reader gets
    };
    const Case cases[] = {
        {"C1 CSI", "a\xC2\x9B" "31mb", "a\\u009b31mb", QStringLiteral("a\u009B31mb")},
        {"C1 NEL", "x\xC2\x85y", "x\\u0085y", QStringLiteral("x\u0085y")},
        {"bidi override", "\xE2\x80\xAE" "gpj.exe", "\\u202egpj.exe", QStringLiteral("\u202Egpj.exe")},
        {"bidi isolate", "\xE2\x81\xA6" "z", "\\u2066z", QStringLiteral("\u2066z")},
        {"line separator", "l\xE2\x80\xA8m", "l\\u2028m", QStringLiteral("l\u2028m")},
        {"C0 escape and DEL", "\x1b[2J\x7f", "\\u001b[2J\\u007f", QStringLiteral("\u001B[2J\u007F")},
        {"quote and backslash", "a\"b\\c", "a\\\"b\\\\c", QStringLiteral("a\"b\\c")},
        {"plain non-ASCII stays as UTF-8", "Câmera 東", "Câmera 東", QStringLiteral("Câmera 東")},
        {"invalid byte", "ok\xFF", "ok\xEF\xBF\xBD", QStringLiteral("ok\uFFFD")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DeviceRecord r;
        r.nDevType = KindV;
        r.szName = c.name;
        const std::string json = recordJson(r, "V");
        EXPECT_NE(json.find(c.escaped), std::string::npos) << json;
        for (const std::string_view raw : {"\xC2\x9B", "\xC2\x85", "\xE2\x80\xAE", "\xE2\x81\xA6", "\xE2\x80\xA8", "\x1b"})
            EXPECT_EQ(json.find(raw), std::string::npos);
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << json;
        EXPECT_EQ(doc.object().value(QStringLiteral("szName")).toString(), c.readBack);
    }
}

TEST(RecordOutput, TerminalTextShowsControlsAsEscapes)
{
    EXPECT_EQ(terminalSafe(QStringLiteral("a\u009B31m\u0085b\u202Ec\u001B")),
              QStringLiteral("a\\x9b31m\\x85b\\u202ec\\x1b"));
    EXPECT_EQ(terminalSafe(QStringLiteral("Câmera 東")), QStringLiteral("Câmera 東"));
}

} // namespace
