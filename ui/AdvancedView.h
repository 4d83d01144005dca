// AdvancedView: the camera list and the selected camera's pages, embedded in the main window.
// It shows the session's list model and reacts to its signals; it never talks to an engine.
#pragma once

#include "core/Credentials.h"
#include "core/DeviceRecord.h"
#include "core/LocalAdapters.h"
#include "core/Outcome.h"
#include "search/Language.h"

#include <QMessageBox>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class ListMarks;
class SearchSession;

namespace Ui {
class AdvancedView;
}

class AdvancedView : public QWidget {
    Q_OBJECT
public:
    // session belongs to the caller and outlives the view.
    explicit AdvancedView(SearchSession *session, QWidget *parent = nullptr);
    ~AdvancedView() override;

    // Every text of the view in language (the network type keeps its choice).
    void applyLanguage(Language language);
    Language language() const { return m_language; }

    // Find: the list emptied, a pass sent; the count shows 0.
    void find();

    // Apply: the page's values to the selected camera, after asking for credentials where its
    // family needs them. Nothing without a selection; the port must be 1 to 65535.
    void apply();
    // Get Information of the selected camera, after asking for credentials.
    void getInformation();

    // The record of the selected entry (a copy), or nothing.
    std::optional<DeviceRecord> selectedRecord() const;

    // How an address reaches the browser, and how a message reaches the user; tests replace
    // them.
    using UrlOpener = std::function<void(const QUrl &)>;
    using Messenger = std::function<void(QMessageBox::Icon icon, const QString &text, const QString &caption)>;
    // Asks for credentials starting from preset; nothing when the user cancels.
    using CredentialsAsker = std::function<std::optional<Credentials>(const Credentials &preset)>;
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }
    void setMessenger(Messenger messenger) { m_message = std::move(messenger); }
    void setCredentialsAsker(CredentialsAsker asker) { m_askCredentials = std::move(asker); }
    // Where the PC's adapters come from; read now and again at every tick.
    using AdapterSource = std::function<std::vector<LocalAdapter>()>;
    void setAdapterSource(AdapterSource source);
    // Reads the adapters again; the page follows when they changed.
    void refreshAdapters();

private:
    void showSelectedDevice();
    void showNoDevice();
    void showCount(int count);
    void onR6Update(std::int32_t kind, const QString &mac, const DeviceRecord &record);
    void applyNetworkTypeRules(); // the rules of a network-type choice
    void applyDnsRule();          // DNS fields follow the Custom / Auto choice
    void offerOuterAddress();     // Open for the outer address only when it can be reached
    void openAddress(const QString &text);
    void forgetSelection();
    void onApplyFinished(const Outcome &outcome, const DeviceRecord &edited);
    void onInformationFinished(const Outcome &outcome, const DeviceRecord &record);
    void onBusyChanged(bool busy);
    bool isShown(const DeviceRecord &record) const;
    void showAdapter(int index);
    void showReachability(const DeviceRecord &record);

    std::unique_ptr<Ui::AdvancedView> m_ui;
    SearchSession *m_session;
    Language m_language = kStartLanguage;
    QString m_countPrefix;
    // The entry shown, by kind and MAC (rows move as entries come and go).
    std::int32_t m_shownKind = 0;
    std::string m_shownMac;
    UrlOpener m_openUrl;
    Messenger m_message;
    CredentialsAsker m_askCredentials;
    // The name as shown, to tell whether the user changed it.
    QString m_shownName;
    // The last count shown; nothing before the first.
    std::optional<int> m_count;
    AdapterSource m_adapterSource;
    std::vector<LocalAdapter> m_adapters;
    ListMarks *m_marks = nullptr;
};
