// CredentialsDialog: the small modal question for a camera's user name and password, asked
// before a command goes to the camera. It only collects the texts; the caller checks them.
#pragma once

#include "core/Credentials.h"
#include "search/Language.h"

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class CredentialsDialog;
}

class CredentialsDialog : public QDialog {
    Q_OBJECT
public:
    // Texts of language, fields preset with preset (UTF-8).
    CredentialsDialog(Language language, const Credentials &preset, QWidget *parent = nullptr);
    ~CredentialsDialog() override;

    // The fields as typed, in UTF-8.
    Credentials credentials() const;

    // Asks modally, centred on parent's window: the typed credentials after OK, nothing after
    // Cancel, Escape or the close box.
    static std::optional<Credentials> ask(QWidget *parent, Language language,
                                          const Credentials &preset);

private:
    std::unique_ptr<Ui::CredentialsDialog> m_ui;
};
