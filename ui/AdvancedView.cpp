#include "ui/AdvancedView.h"

#include "ui_AdvancedView.h"

#include "core/DeviceFamily.h"
#include "core/DeviceListModel.h"
#include "search/SearchSession.h"
#include "ui/AccessAddress.h"
#include "ui/texts/AdvancedViewTexts.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QMessageBox>

namespace {

QString local(const std::string &text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

// Network-type list items.
constexpr int kPPPoE = 0;
constexpr int kDynamic = 1;
constexpr int kFixed = 2;

} // namespace

AdvancedView::AdvancedView(SearchSession *session, QWidget *parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::AdvancedView>()), m_session(session)
{
    m_ui->setupUi(this);
    DeviceListModel *model = &m_session->list();
    // Connected before the view sees the model: when the selected row goes, the selection
    // is dropped first, so the view has no current row to hand to a neighbour.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, model](const QModelIndex &, int first, int last) {
                const int row = model->rowOf(m_shownKind, m_shownMac);
                if (row >= first && row <= last)
                    forgetSelection();
            });
    m_ui->ListView->setModel(model);
    QHeaderView *header = m_ui->ListView->horizontalHeader();
    header->setSectionsClickable(false);
    header->resizeSection(DeviceListModel::ColType, 56);
    header->resizeSection(DeviceListModel::ColName, 120);
    m_ui->ListView->verticalHeader()->setDefaultSectionSize(m_ui->ListView->fontMetrics().height() + 6);

    m_openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    m_message = [this](const QString &text) {
        QMessageBox box(QMessageBox::Information, window()->windowTitle(), text, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };

    connect(m_ui->ListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AdvancedView::showSelectedDevice);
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

    m_ui->lbl1->hide();
    m_ui->edtwebversion->hide();
    applyLanguage(m_language);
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
        const QString caption = text(key);
        if (auto *label = qobject_cast<QLabel *>(w)) {
            label->setText(caption);
            if (QWidget *buddy = label->buddy())
                buddy->setAccessibleName(caption.trimmed());
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            button->setText(caption);
        } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
            group->setTitle(caption);
        } else if (const int tab = m_ui->PageControl1->indexOf(w); tab >= 0) {
            m_ui->PageControl1->setTabText(tab, caption);
        }
        w->setAccessibleName(caption.trimmed());
    }
    m_session->list().setColumnCaptions(text("ListView.0"), text("ListView.1"), text("ListView.2"));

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
}

void AdvancedView::find()
{
    m_session->find();
}

void AdvancedView::showCount(int count)
{
    m_ui->lblDevNum->setText(m_countPrefix + QString::number(count));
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
    for (QWidget *page : {m_ui->TabSheet1, m_ui->TabSheet2, m_ui->ComputerTabSheet})
        for (QWidget *child : page->findChildren<QWidget *>())
            child->setEnabled(false);
    m_ui->edtname->setReadOnly(false);
    m_ui->edtname->clear();
    for (QLineEdit *address : {m_ui->edtip, m_ui->edtnetmask, m_ui->edtgateway,
                               m_ui->edtmaindnsserver, m_ui->edtseconddnsserver})
        address->setText(QStringLiteral("0.0.0.0"));
    for (QLineEdit *edit : {m_ui->edtnetin, m_ui->edtnetout, m_ui->lblMac, m_ui->edVersion})
        edit->clear();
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

    for (QWidget *page : {m_ui->TabSheet1, m_ui->TabSheet2, m_ui->ComputerTabSheet})
        for (QWidget *child : page->findChildren<QWidget *>())
            child->setEnabled(true);
    m_ui->edtname->setReadOnly(false);

    if (kind == KindR6)
        m_session->queryR6(r.szMac);

    m_ui->lbl1->setVisible(kind == KindR6);
    m_ui->edtwebversion->setVisible(kind == KindR6);
    m_ui->edtname->setEnabled(kind != KindR6);
    // V cameras cannot be renamed from here: their name is shown, not edited.
    m_ui->edtname->setReadOnly(kind == KindV);
    m_ui->edtname->setBackgroundRole(kind == KindV ? QPalette::Button : QPalette::Base);
    m_ui->edtname->setAutoFillBackground(kind == KindV);

    m_ui->edtname->setText(local(r.szName));
    m_ui->httpport->setValue(r.Port);

    m_ui->cbbnettype->setCurrentIndex(r.IpAss == 0 ? kFixed : r.IpAss == 1 ? kDynamic : -1);
    // The DNS choice starts from the record; the network-type rules may then force it.
    (r.bDnsServerAuto ? m_ui->rbauto : m_ui->rbfix)->setChecked(true);
    m_ui->rbfix->show();
    m_ui->rbauto->show();
    if (kind != KindV)
        applyNetworkTypeRules();

    m_ui->edtip->setText(local(r.szIP));
    m_ui->edtnetmask->setText(local(r.szSubMask));
    m_ui->edtgateway->setText(local(r.szGateway));
    m_ui->lblMac->setText(local(r.szMac).replace(QLatin1Char(' '), QLatin1Char('0')));
    m_ui->edVersion->setText(local(r.szVersion));
    // The UID read by "Get Information" when there is one, else the identity the camera sent.
    m_ui->UIDEdit->setText(local(r.Uid.empty() ? r.DeviceID : r.Uid));
    m_ui->edwifi->setText(local(r.szWifiMac));
    if (kind == KindR6)
        m_ui->edtwebversion->setText(local(r.szPwd));

    m_ui->edtmaindnsserver->setText(local(r.szDnsServer));
    m_ui->edtseconddnsserver->setText(local(r.szDnsServer2));

    m_ui->edtnetin->setText(innerAddress(r));
    const std::optional<QString> outer = outerAddress(r);
    m_ui->edtnetout->setText(outer.value_or(QString()));
    m_ui->btnopenout->setEnabled(outer.has_value());

    m_ui->rbfix->setVisible(kind != KindV);
    m_ui->rbauto->setVisible(kind != KindV);
    m_ui->cbbnettype->setVisible(kind != KindV);
    m_ui->Label4->setVisible(kind != KindV);
    m_ui->Label13->setEnabled(kind != KindV);
    m_ui->edtseconddnsserver->setEnabled(kind != KindV);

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
    if (kind != KindV)
        applyDnsRule();
    m_ui->Label6->setEnabled(m_ui->edtnetmask->isEnabled());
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
    if (!m_ui->rbfix->isHidden())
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
    m_ui->edVersion->setText(local(record.szVersion));
    m_ui->edtwebversion->setText(local(record.szPwd));
    if (const std::optional<QString> outer = outerAddress(record)) {
        m_ui->edtnetout->setText(*outer);
        m_ui->btnopenout->setEnabled(true);
    }
}

void AdvancedView::openAddress(const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    if (const std::optional<QUrl> url = browsableUrl(text)) {
        m_openUrl(*url);
        return;
    }
    m_message(textOf(advancedViewTexts(), "notAWebAddress", m_language).arg(text));
}
