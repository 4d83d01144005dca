/*
 * Reads the leftover arguments in order. Each --language option, spaced or joined by '=', replaces
 * the language. The first bad word stops the loop with an error line.
 */
#include "ui/WindowArguments.h"

namespace {

QString validCodes()
{
    return QStringLiteral("valid codes: %1").arg(languageCodes().join(QStringLiteral(", ")));
}

} // namespace

WindowArguments parseWindowArguments(const QStringList &arguments)
{
    // With no arguments the result keeps kStartLanguage and an empty error.
    WindowArguments out;
    const QString option = QStringLiteral("--language");
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &word = arguments[i];
        QString code;
        if (word == option) {
            if (i + 1 == arguments.size()) {
                out.error = QStringLiteral("--language needs a code (%1)").arg(validCodes());
                return out;
            }
            code = arguments[++i];
        } else if (word.startsWith(option + QLatin1Char('='))) {
            code = word.mid(option.size() + 1);
        } else {
            // '-x' reports unknown option '-x', and 'foo' reports unknown command 'foo'.
            const char *what = word.startsWith(QLatin1Char('-')) ? "option" : "command";
            out.error = QStringLiteral("unknown %1 '%2'").arg(QLatin1String(what), word);
            return out;
        }
        const std::optional<Language> language = languageOfCode(code);
        if (!language) {
            out.error = QStringLiteral("unknown language '%1' (%2)").arg(code, validCodes());
            return out;
        }
        // A later valid option overrides an earlier one; after an error, the language from earlier
        // options stays set.
        out.language = *language;
    }
    return out;
}
