#include "ui/CredentialsDialog.h"

#include "ui_CredentialsDialog.h"

#include "ui/texts/CredentialsDialogTexts.h"

#include <QFont>
#include <QFontMetrics>
#include <QPointer>

#include <string>
#include <string_view>

namespace {

QString fromUtf8(const std::string &s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

CredentialsDialog::CredentialsDialog(Language language, const Credentials &preset,
                                     QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ui(std::make_unique<Ui::CredentialsDialog>())
{
    m_ui->setupUi(this);

    // Each dialog asks one question, so its texts are set once, here.
    const auto table = credentialsDialogTexts();
    const auto text = [&](std::string_view key) { return textOf(table, key, language); };
    setWindowTitle(text("caption"));
    m_ui->Label1->setText(text("Label1"));
    m_ui->Label2->setText(text("Label2"));
    m_ui->btnOK->setText(text("btnOK"));
    m_ui->btnCancel->setText(text("btnCancel"));

    m_ui->edUser->setText(fromUtf8(preset.user));
    m_ui->edPwd->setText(fromUtf8(preset.password));

    // Enter means OK wherever the focus is, Cancel included: neither button is auto-default,
    // so btnOK stays the default button and the dialog presses it. Escape and the close box
    // reject.
    connect(m_ui->btnOK, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(m_ui->btnCancel, &QAbstractButton::clicked, this, &QDialog::reject);

    // Sized for this language's captions, once the style has had its say on the fonts. The
    // title bar is the platform's: its caption gets room judged by a bold copy of our font,
    // beside the icon and the close box.
    ensurePolished();
    QFont titleFont = font();
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    const int titleWidth = title.horizontalAdvance(windowTitle()) + 4 * title.height();
    setFixedSize(sizeHint().expandedTo(QSize(titleWidth, 0)));

    // The user field opens with its preset selected: typing another name replaces it.
    m_ui->edUser->setFocus();
    m_ui->edUser->selectAll();
}

CredentialsDialog::~CredentialsDialog() = default;

Credentials CredentialsDialog::credentials() const
{
    return {m_ui->edUser->text().toStdString(), m_ui->edPwd->text().toStdString()};
}

std::optional<Credentials> CredentialsDialog::ask(QWidget *parent, Language language,
                                                  const Credentials &preset)
{
    auto dialog = std::make_unique<CredentialsDialog>(language, preset, parent);
    // Should the parent go while the dialog is open, it takes the dialog with it.
    const QPointer<CredentialsDialog> alive = dialog.get();
    const int result = dialog->exec();
    if (!alive) {
        static_cast<void>(dialog.release());
        return std::nullopt;
    }
    if (result != QDialog::Accepted)
        return std::nullopt;
    return dialog->credentials();
}
