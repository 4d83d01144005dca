// MainWindow: the fixed-size frame with the embedded advanced view and the bottom bar
// (language choice, status line, Find / Apply / Close). It owns the search session.
#pragma once

#include "core/Outcome.h"
#include "search/Language.h"

#include <QWidget>

#include <memory>
#include <vector>

class AdvancedView;
class SearchSession;

namespace Ui {
class MainWindow;
}

class MainWindow : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // Bind the sockets and send discovery once the view is embedded; tests without a
        // network namespace of their own leave this off.
        bool search = true;
        // The language the window opens in (a choice on the command line).
        Language language = kStartLanguage;
    };

    explicit MainWindow(Options options, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Every text of this window in language, and the language list's selection.
    void applyLanguage(Language language);
    Language language() const { return m_language; }
    // The program-wide title that plain message boxes carry.
    const QString &applicationTitle() const { return m_applicationTitle; }
    // Un-minimised, on top and active: for a second start, which the user meant as "show it".
    void bringToFront();

    AdvancedView *advancedView() const { return m_view; }
    SearchSession &session() const { return *m_session; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void embedAdvancedView();
    void pickLanguage(int index);
    void showOutcomes();
    void fitStatusLine();

    std::unique_ptr<Ui::MainWindow> m_ui;
    Options m_options;
    SearchSession *m_session;
    AdvancedView *m_view = nullptr;
    Language m_language = kStartLanguage;
    QString m_applicationTitle;
    std::vector<Outcome> m_status; // shown in the status line, in the current language
    QString m_statusSubject;       // the camera the status is about, when it names one
    QString m_statusText;          // the whole line, before it is cut to fit
    bool m_closed = false;
};
