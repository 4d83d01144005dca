#include "ui/AdvancedView.h"

#include "ui_AdvancedView.h"

#include "core/DeviceFamily.h"
#include "core/DeviceListModel.h"
#include "core/TextFields.h"
#include "search/EditedRecord.h"
#include "search/SearchSession.h"
#include "ui/AccessAddress.h"
#include "ui/Captions.h"
#include "ui/CredentialsDialog.h"
#include "ui/ListMarks.h"
#include "ui/texts/AdvancedViewTexts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHeaderView>
#include <QTimer>

namespace {


// A field the user cannot change looks it: the button face as its background, which every
// style paints a line edit's panel with once the palette sets it.
void showReadOnly(QLineEdit *edit, bool readOnly)
{
    edit->setReadOnly(readOnly);
    if (!readOnly) {
        edit->setPalette(QPalette()); // the window's colours again
        return;
    }
    const QPalette inherited = QApplication::palette(edit);
    QPalette face;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        face.setColor(group, QPalette::Base, inherited.color(group, QPalette::Button));
    edit->setPalette(face);
}

// Names under .invalid (the remote-access placeholder among them) never resolve.
bool isUnderInvalid(const QString &host)
{
    return (QLatin1Char('.') + host).endsWith(QLatin1String(".invalid"), Qt::CaseInsensitive);
}

// Network-type list items.
constexpr int kPPPoE = 0;
constexpr int kDynamic = 1;
constexpr int kFixed = 2;
// The chosen item is handed on as a NetworkType (apply), so the two orders must agree.
static_assert(kPPPoE == static_cast<int>(NetworkType::PPPoE) &&
              kDynamic == static_cast<int>(NetworkType::Dynamic) &&
              kFixed == static_cast<int>(NetworkType::Fixed));

} // namespace

AdvancedView::AdvancedView(SearchSession *session, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::AdvancedView>()), m_session(session)
{
    m_ui->setupUi(this);
    const DeviceListModel *model = &m_session->list();
    // Connected before the view sees the model: when the selected row goes, the selection
    // is dropped first, so the view has no current row to hand to a neighbour.
    // The rows going are looked at, not the shown entry's row: a full list removes many runs
    // in a row, and finding a row is the costlier question while they go.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, model](const QModelIndex &, int first, int last) {
                for (int row = first; row <= last && m_shownKind != 0; ++row)
                    if (const DeviceRecord *r = model->recordAt(row); r && isShown(*r))
                        forgetSelection();
            });
    m_marks = new ListMarks(*model, this);
    m_ui->ListView->setModel(m_marks);
    QHeaderView *header = m_ui->ListView->horizontalHeader();
    header->setSectionsClickable(false);
    header->resizeSection(DeviceListModel::ColType, 56);
    header->resizeSection(DeviceListModel::ColName, 120);
    m_ui->ListView->verticalHeader()->setDefaultSectionSize(m_ui->ListView->fontMetrics().height() + 6);

    m_openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    m_message = [this](QMessageBox::Icon icon, const QString &text, const QString &caption) {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    m_askCredentials = [this](const Credentials &preset) {
        return CredentialsDialog::ask(this, m_language, preset);
    };
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        if (edit->isReadOnly())
            showReadOnly(edit, true);
    connect(m_ui->edtnetout, &QLineEdit::textChanged, this, &AdvancedView::offerOuterAddress);

    // Rows coming and going around the selection are reported as selection changes too; the
    // page is shown again only for another entry, so edits under way survive them.
    connect(m_ui->ListView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const std::optional<DeviceRecord> selected = selectedRecord();
        if (selected && isShown(*selected))
            return;
        showSelectedDevice();
    });
    // Find resets the model, which drops the selection without saying so.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        forgetSelection();
        showSelectedDevice();
    });
    connect(m_session, &SearchSession::countChanged, this, &AdvancedView::showCount);
    connect(m_session, &SearchSession::r6InformationUpdated, this, &AdvancedView::onR6Update);
    connect(m_ui->ListView, &QAbstractItemView::doubleClicked, this,
            [this] { openAddress(m_ui->edtnetin->text()); });
    connect(m_ui->btnopenin, &QAbstractButton::clicked, this,
            [this] { openAddress(m_ui->edtnetin->text()); });
    connect(m_ui->btnopenout, &QAbstractButton::clicked, this,
            [this] { openAddress(m_ui->edtnetout->text()); });
    connect(m_ui->cbbnettype, &QComboBox::activated, this, &AdvancedView::applyNetworkTypeRules);
    connect(m_ui->rbfix, &QAbstractButton::clicked, this, &AdvancedView::applyDnsRule);
    connect(m_ui->rbauto, &QAbstractButton::clicked, this, &AdvancedView::applyDnsRule);
    connect(m_ui->GetParamBtn, &QAbstractButton::clicked, this, &AdvancedView::getInformation);
    connect(m_session, &SearchSession::applyFinished, this, &AdvancedView::onApplyFinished);
    connect(m_session, &SearchSession::informationFinished, this, &AdvancedView::onInformationFinished);
    // Once the camera shows the new values, the page shows the camera again (its web address
    // follows a new address or port).
    connect(m_session, &SearchSession::confirmationFinished, this,
            [this](const Outcome &outcome, const DeviceRecord &edited) {
                if (outcome.code == OutcomeCode::Confirmed && isShown(edited))
                    showSelectedDevice();
            });
    connect(m_session, &SearchSession::busyChanged, this, &AdvancedView::onBusyChanged);

    connect(m_ui->cmbCards, &QComboBox::activated, this, &AdvancedView::showAdapter);
    // The PC's network can change while the window is open: read it again at every tick.
    connect(m_session, &SearchSession::countChanged, this, &AdvancedView::refreshAdapters);
    connect(m_ui->btnUseSuggestion, &QAbstractButton::clicked, this, [this] {
        const std::optional<DeviceRecord> selected = selectedRecord();
        if (!selected)
            return;
        // Filled in only: nothing goes to the camera before Apply.
        const ReachabilityHint hint = m_marks->hintOf(*selected);
        if (hint.suggestedIp().isEmpty())
            return;
        m_ui->edtip->setText(hint.suggestedIp());
        m_ui->edtnetmask->setText(hint.suggestedMask());
        m_ui->edtgateway->setText(hint.suggestedGateway());
    });

    m_ui->lbl1->hide();
    m_ui->edtwebversion->hide();
    m_ui->lblReach->hide();
    m_ui->btnUseSuggestion->hide();
    m_adapterSource = [] { return localAdapters(); };
    refreshAdapters();
    applyLanguage(m_language);
}

void AdvancedView::setAdapterSource(AdapterSource source)
{
    m_adapterSource = std::move(source);
    refreshAdapters();
}

void AdvancedView::refreshAdapters()
{
    std::vector<LocalAdapter> adapters = m_adapterSource();
    if (adapters == m_adapters && m_ui->cmbCards->count() == static_cast<int>(adapters.size()))
        return;
    // Keep the adapter the user picked where it still exists.
    const QString picked = m_ui->cmbCards->currentText();
    m_adapters = std::move(adapters);
    m_marks->setAdapters(m_adapters);
    const QSignalBlocker blocker(m_ui->cmbCards);
    m_ui->cmbCards->clear();
    int keep = 0;
    for (std::size_t i = 0; i < m_adapters.size(); ++i) {
        m_ui->cmbCards->addItem(m_adapters[i].name);
        if (m_adapters[i].name == picked)
            keep = static_cast<int>(i);
    }
    m_ui->cmbCards->setCurrentIndex(m_adapters.empty() ? -1 : keep);
    showAdapter(m_ui->cmbCards->currentIndex());
    if (const std::optional<DeviceRecord> selected = selectedRecord())
        showReachability(*selected);
}

void AdvancedView::showAdapter(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_adapters.size()) {
        for (QLineEdit *e : {m_ui->edCurIP, m_ui->edCurSubmask, m_ui->edCurGate, m_ui->edCurDNS, m_ui->edCurDNS2})
            e->clear();
        return;
    }
    const LocalAdapter &a = m_adapters[static_cast<std::size_t>(index)];
    m_ui->edCurIP->setText(a.ip);
    m_ui->edCurSubmask->setText(a.mask);
    m_ui->edCurGate->setText(a.gateway);
    m_ui->edCurDNS->setText(a.dns1);
    m_ui->edCurDNS2->setText(a.dns2);
}

void AdvancedView::showReachability(const DeviceRecord &record)
{
    const ReachabilityHint hint = m_marks->hintOf(record);
    const bool mark = !hint.reachable() && hint.kind != ReachabilityHint::Kind::NoAdapter;
    m_ui->lblReach->setVisible(mark);
    m_ui->lblReach->setText(mark ? hintText(hint, m_language) : QString());
    m_ui->btnUseSuggestion->setVisible(mark && !hint.suggestedIp().isEmpty());
}

AdvancedView::~AdvancedView() = default;

void AdvancedView::applyLanguage(Language language)
{
    m_language = language;
    const auto table = advancedViewTexts();
    const auto text = [&](std::string_view key) { return textOf(table, key, language); };

    for (const std::string_view key : advancedViewControlKeys()) {
        const QString name = QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
        QWidget *w = findChild<QWidget *>(name);
        if (!w)
            continue;
        applyCaption(w, text(key));
    }

    // New items, same choice, and no network-type rules run for it.
    {
        const QSignalBlocker blocker(m_ui->cbbnettype);
        const int chosen = m_ui->cbbnettype->currentIndex();
        m_ui->cbbnettype->clear();
        for (const char *key : {"cbbnettype.0", "cbbnettype.1", "cbbnettype.2"})
            m_ui->cbbnettype->addItem(text(key));
        m_ui->cbbnettype->setCurrentIndex(chosen);
    }
    setWindowTitle(text("caption"));
    m_countPrefix = text("countPrefix");
    m_ui->btnUseSuggestion->setText(text("btnUseSuggestion"));
    m_ui->btnUseSuggestion->setAccessibleName(text("btnUseSuggestion"));
    m_marks->setLanguage(language); // the column captions and the marks' reasons
    // The caption above replaced the count: it comes back in the new words at once.
    if (m_count)
        showCount(*m_count);
    offerOuterAddress();
    if (const std::optional<DeviceRecord> selected = selectedRecord())
        showReachability(*selected);
}

void AdvancedView::find()
{
    m_session->find();
}

void AdvancedView::showCount(int count)
{
    m_count = count;
    m_ui->lblDevNum->setText(m_countPrefix + QString::number(count));
    // Set with the caption once; a screen reader must hear the count as it is now.
    m_ui->lblDevNum->setAccessibleName(m_ui->lblDevNum->text().trimmed());
}

std::optional<DeviceRecord> AdvancedView::selectedRecord() const
{
    const QModelIndexList rows = m_ui->ListView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    const DeviceRecord *record = m_session->list().recordAt(rows.first().row());
    if (!record)
        return std::nullopt;
    return *record;
}

void AdvancedView::forgetSelection()
{
    QItemSelectionModel *selection = m_ui->ListView->selectionModel();
    const QSignalBlocker blocker(selection);
    selection->clear(); // selection and current index both
    m_shownKind = 0;
    m_shownMac.clear();
    showNoDevice();
}

void AdvancedView::showNoDevice()
{
    // The PC's own page stays usable: it is about the PC, not the camera.
    for (QWidget *page : {m_ui->TabSheet1, m_ui->TabSheet2})
        for (QWidget *child : page->findChildren<QWidget *>())
            child->setEnabled(false);
    m_ui->lblReach->hide();
    m_ui->btnUseSuggestion->hide();
    showReadOnly(m_ui->edtname, false);
    m_ui->edtname->clear();
    m_shownName.clear();
    for (QLineEdit *address : {m_ui->edtip, m_ui->edtnetmask, m_ui->edtgateway,
                               m_ui->edtmaindnsserver, m_ui->edtseconddnsserver})
        address->setText(QStringLiteral("0.0.0.0"));
    for (QLineEdit *edit : {m_ui->edtnetin, m_ui->edtnetout, m_ui->lblMac, m_ui->edVersion})
        edit->clear();
    offerOuterAddress();
}

// Every state below comes from the selected record alone: nothing the previously shown entry
// left behind decides what this one shows.
void AdvancedView::showSelectedDevice()
{
    const std::optional<DeviceRecord> selected = selectedRecord();
    if (!selected) {
        m_shownKind = 0;
        m_shownMac.clear();
        showNoDevice();
        return;
    }
    const DeviceRecord &r = *selected;
    const std::int32_t kind = r.nDevType;
    m_shownKind = kind;
    m_shownMac = r.szMac;

    for (QWidget *page : {m_ui->TabSheet1, m_ui->TabSheet2})
        for (QWidget *child : page->findChildren<QWidget *>())
            child->setEnabled(true);

    if (kind == KindR6)
        m_session->queryR6(r.szMac);

    m_ui->lbl1->setVisible(kind == KindR6);
    m_ui->edtwebversion->setVisible(kind == KindR6);
    m_ui->edtname->setEnabled(kind != KindR6);
    // V cameras cannot be renamed from here: their name is shown, not edited.
    showReadOnly(m_ui->edtname, kind == KindV);

    m_shownName = localText(r.szName);
    m_ui->edtname->setText(m_shownName);
    m_ui->httpport->setValue(r.Port);

    // V cameras have no network-type list nor DNS choice on the page; their DHCP state still
    // decides which addresses can be edited.
    const bool choices = kind != KindV;
    m_ui->rbfix->setVisible(choices);
    m_ui->rbauto->setVisible(choices);
    m_ui->lblDns->setVisible(choices); // the caption of the radio pair
    m_ui->cbbnettype->setVisible(choices);
    m_ui->Label4->setVisible(choices);

    m_ui->cbbnettype->setCurrentIndex(r.IpAss == 0 ? kFixed : r.IpAss == 1 ? kDynamic : -1);
    // The DNS choice starts from the record; the network-type rules may then force it.
    (r.bDnsServerAuto ? m_ui->rbauto : m_ui->rbfix)->setChecked(true);
    applyNetworkTypeRules();

    m_ui->edtip->setText(localText(r.szIP));
    m_ui->edtnetmask->setText(localText(r.szSubMask));
    m_ui->edtgateway->setText(localText(r.szGateway));
    m_ui->lblMac->setText(localText(r.szMac).replace(QLatin1Char(' '), QLatin1Char('0')));
    m_ui->edVersion->setText(localText(r.szVersion));
    // The UID read by "Get Information" when there is one, else the identity the camera sent.
    m_ui->UIDEdit->setText(localText(r.Uid.empty() ? r.DeviceID : r.Uid));
    m_ui->edwifi->setText(localText(r.szWifiMac));
    if (kind == KindR6)
        m_ui->edtwebversion->setText(localText(r.szPwd));

    m_ui->edtmaindnsserver->setText(localText(r.szDnsServer));
    m_ui->edtseconddnsserver->setText(localText(r.szDnsServer2));

    m_ui->edtnetin->setText(innerAddress(r));
    const std::optional<QString> outer = outerAddress(r);
    m_ui->edtnetout->setText(outer.value_or(QString()));
    // Addresses read from their start, also when the field is narrower than they are.
    m_ui->edtnetin->setCursorPosition(0);
    m_ui->edtnetout->setCursorPosition(0);
    offerOuterAddress();

    if (kind == KindR6) {
        // The camera's address-mode byte.
        if (r.szPPPoeUser == std::string(1, '\x01')) {
            m_ui->rbauto->setChecked(true);
            m_ui->rbfix->setEnabled(false);
        } else if (r.szPPPoeUser == std::string(1, '\x00')) {
            m_ui->rbfix->setEnabled(true);
            m_ui->rbfix->setChecked(true);
            m_ui->rbauto->setEnabled(false);
        }
    } else if (kind == KindR3) {
        // The DHCP flag.
        const bool dhcp = r.nCHCount == 1;
        m_ui->rbfix->setEnabled(!dhcp);
        m_ui->rbauto->setEnabled(dhcp);
        (dhcp ? m_ui->rbauto : m_ui->rbfix)->setChecked(true);
    }
    applyDnsRule();
    if (kind == KindV) {
        // V cameras carry one DNS server.
        m_ui->Label13->setEnabled(false);
        m_ui->edtseconddnsserver->setEnabled(false);
    }
    m_ui->Label6->setEnabled(m_ui->edtnetmask->isEnabled());
    m_ui->GetParamBtn->setEnabled(!m_session->isBusy());
    showReachability(r);
}

void AdvancedView::applyNetworkTypeRules()
{
    const int item = m_ui->cbbnettype->currentIndex();
    if (item < 0)
        return;
    const bool fixed = item == kFixed;
    for (QWidget *w : std::initializer_list<QWidget *>{m_ui->Label5, m_ui->edtip, m_ui->Label6,
                                                       m_ui->edtnetmask, m_ui->Label8,
                                                       m_ui->edtgateway}) {
        w->show();
        w->setEnabled(fixed);
    }
    if (item == kDynamic) {
        m_ui->rbauto->setEnabled(true);
        m_ui->rbfix->setEnabled(false);
        m_ui->rbauto->setChecked(true);
    } else if (item == kFixed) {
        m_ui->rbauto->setEnabled(false);
        m_ui->rbfix->setChecked(true);
        m_ui->rbfix->setEnabled(true);
    }
    applyDnsRule();
}

void AdvancedView::applyDnsRule()
{
    const bool custom = m_ui->rbfix->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{m_ui->Label11, m_ui->Label13,
                                                       m_ui->edtmaindnsserver,
                                                       m_ui->edtseconddnsserver})
        w->setEnabled(custom);
}

void AdvancedView::onR6Update(std::int32_t kind, const QString &mac, const DeviceRecord &record)
{
    // Only the entry on show: another camera's answers must not overwrite its fields.
    if (kind != m_shownKind || mac.toStdString() != m_shownMac)
        return;
    m_ui->edVersion->setText(localText(record.szVersion));
    m_ui->edtwebversion->setText(localText(record.szPwd));
    if (const std::optional<QString> outer = outerAddress(record)) {
        m_ui->edtnetout->setText(*outer);
        offerOuterAddress();
    }
}

void AdvancedView::offerOuterAddress()
{
    // Open is offered for an address a browser can reach; an address composed without a
    // remote-access service says why not.
    const std::optional<QUrl> url = browsableUrl(m_ui->edtnetout->text());
    const bool unserved = url && isUnderInvalid(url->host());
    m_ui->btnopenout->setEnabled(m_shownKind != 0 && url && !unserved);
    const QString why = unserved ? textOf(advancedViewTexts(), "noRemoteAccess", m_language) : QString();
    m_ui->btnopenout->setToolTip(why);
    m_ui->btnopenout->setAccessibleDescription(why);
}

void AdvancedView::openAddress(const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    if (const std::optional<QUrl> url = browsableUrl(text)) {
        m_openUrl(*url);
        return;
    }
    m_message(QMessageBox::Information, textOf(advancedViewTexts(), "notAWebAddress", m_language).arg(text),
              QGuiApplication::applicationDisplayName());
}

bool AdvancedView::isShown(const DeviceRecord &record) const
{
    return m_shownKind != 0 && record.nDevType == m_shownKind && record.szMac == m_shownMac;
}

void AdvancedView::apply()
{
    const std::optional<DeviceRecord> selected = selectedRecord();
    if (!selected)
        return;
    // Copies only: the list may change while the credentials dialog is open.
    const DeviceRecord entry = *selected;
    PageValues page;
    // A name left as shown goes back as the camera gave it, byte for byte; an edited one in
    // the encoding it was shown in.
    page.name = m_ui->edtname->text() == m_shownName ? entry.szName : localBytes(m_ui->edtname->text());
    page.port = m_ui->httpport->shownPort().toStdString();
    page.netType = static_cast<NetworkType>(m_ui->cbbnettype->currentIndex());
    page.ip = m_ui->edtip->text().toStdString();
    page.mask = m_ui->edtnetmask->text().toStdString();
    page.gateway = m_ui->edtgateway->text().toStdString();
    page.dnsAuto = m_ui->rbauto->isChecked();
    page.dns1 = m_ui->edtmaindnsserver->text().toStdString();
    page.dns2 = m_ui->edtseconddnsserver->text().toStdString();
    const std::optional<DeviceRecord> edited = readEditedRecord(entry, page);
    if (!edited) {
        // Empty, zero (no reachable web page) or not a port at all.
        const auto texts = advancedViewTexts();
        m_message(QMessageBox::Warning, textOf(texts, "portWarningText", m_language),
                  textOf(texts, "portWarningCaption", m_language));
        m_ui->httpport->setFocus();
        return;
    }
    const DeviceFamily *family = familyOf(entry.nDevType);
    if (!family)
        return;
    // A bad address or nothing to change is told before the password is asked for.
    if (m_session->refuseEarly(*edited))
        return;
    Credentials credentials;
    if (family->asksCredentials) {
        const std::optional<Credentials> given = m_askCredentials(family->applyPreset);
        if (!given)
            return; // cancelled: nothing is sent
        credentials = *given;
    }
    // The session looks the entry up again: if it left the list meanwhile, nothing is sent.
    m_session->apply(*edited, credentials);
}

void AdvancedView::getInformation()
{
    const std::optional<DeviceRecord> selected = selectedRecord();
    if (!selected)
        return;
    const DeviceRecord entry = *selected;
    if (entry.nDevType == KindR6) {
        // R6 cameras have no web query: their versions come with the selection's queries.
        m_ui->edVersion->setText(localText(entry.szVersion));
        m_ui->edwifi->setText(localText(entry.szWifiMac));
        return;
    }
    const std::optional<Credentials> given = m_askCredentials(informationPreset());
    if (!given)
        return;
    m_session->queryInformation(entry.nDevType, entry.szMac, *given);
}

void AdvancedView::onApplyFinished(const Outcome &outcome, const DeviceRecord &edited)
{
    if ((outcome.code == OutcomeCode::BadField || outcome.code == OutcomeCode::BadCameraField) &&
        isShown(edited)) {
        const std::pair<const char *, QWidget *> fields[] = {
            {"szIP", m_ui->edtip},
            {"szSubMask", m_ui->edtnetmask},
            {"szGateway", m_ui->edtgateway},
            {"szDnsServer", m_ui->edtmaindnsserver},
            {"szDnsServer2", m_ui->edtseconddnsserver},
            {"szName", m_ui->edtname},
            {"Port", m_ui->httpport},
        };
        for (const auto &[field, widget] : fields)
            if (outcome.field == field && widget->isEnabled())
                widget->setFocus();
    }
    if (outcome.code == OutcomeCode::Accepted && edited.nDevType == KindV3) {
        // Shown once the network callback has returned, not inside it.
        QTimer::singleShot(0, this, [this] {
            m_message(QMessageBox::Information, QStringLiteral("设置成功！"), QStringLiteral("提示"));
        });
    }
}

void AdvancedView::onInformationFinished(const Outcome &, const DeviceRecord &record)
{
    // A result for another entry is in that entry's record; the pages show this one's.
    if (!isShown(record))
        return;
    m_ui->UIDEdit->setText(localText(record.Uid.empty() ? record.DeviceID : record.Uid));
    m_ui->edVersion->setText(localText(record.szVersion));
    m_ui->edwifi->setText(localText(record.szWifiMac));
}

void AdvancedView::onBusyChanged(bool busy)
{
    m_ui->GetParamBtn->setEnabled(!busy && m_shownKind != 0);
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}
