#include "ui/MainWindow.h"

#include "ui_MainWindow.h"

#include "core/TextFields.h"
#include "search/OutcomeText.h"
#include "search/SearchSession.h"
#include "ui/AdvancedView.h"
#include "ui/Captions.h"
#include "ui/texts/MainWindowTexts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QSettings>
#include <QShortcut>

namespace {

constexpr int kClientWidth = 713;
constexpr int kClientHeight = 501;

} // namespace

MainWindow::MainWindow(Options options, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_ui(std::make_unique<Ui::MainWindow>()), m_options(options),
      m_session(new SearchSession(this))
{
    m_ui->setupUi(this);
    setFixedSize(kClientWidth, kClientHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    for (const LanguageItem &item : languageItems())
        m_ui->cbblan->addItem(QString::fromUtf8(item.label.data(),
                                                static_cast<qsizetype>(item.label.size())));
    m_ui->btnprev->setEnabled(false);
    m_ui->btnNext->setEnabled(false);
    m_ui->lblStatus->installEventFilter(this);

    // activated, not currentIndexChanged: picking the language already shown counts too.
    connect(m_ui->cbblan, &QComboBox::activated, this, &MainWindow::pickLanguage);
    connect(m_ui->btnprev, &QAbstractButton::clicked, this, [this] {
        if (m_view)
            m_view->find();
        applyLanguage(m_language);
    });
    connect(m_ui->btnclose, &QAbstractButton::clicked, this, &QWidget::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    applyLanguage(m_options.language);
}

MainWindow::~MainWindow()
{
    // The view goes before the session it shows.
    delete std::exchange(m_view, nullptr);
    m_session->shutdown();
}

void MainWindow::applyLanguage(Language language)
{
    m_language = language;
    const auto table = mainWindowTexts();
    const auto text = [&](std::string_view key) { return textOf(table, key, language); };
    {
        const QSignalBlocker blocker(m_ui->cbblan);
        const auto items = languageItems();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].language == language)
                m_ui->cbblan->setCurrentIndex(static_cast<int>(i));
    }
    for (const char *key : {"Label2", "btnprev", "btnNext", "btnclose"}) {
        // Direct children only: the embedded view has a Label2 of its own.
        applyCaption(findChild<QWidget *>(QLatin1String(key), Qt::FindDirectChildrenOnly), text(key));
    }
    setWindowTitle(text("caption"));
    m_applicationTitle = text("applicationTitle");
    // The program-wide title: plain message boxes take it as their caption.
    QGuiApplication::setApplicationDisplayName(m_applicationTitle);
    showOutcomes();
}

void MainWindow::bringToFront()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void MainWindow::pickLanguage(int index)
{
    const auto items = languageItems();
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        return;
    // Written for whoever wants to know the last choice; the program itself never reads it.
    QSettings(QStringLiteral("Tavri"), QStringLiteral("camfinder"))
        .setValue(QStringLiteral("Language"), index);
    const Language language = items[static_cast<std::size_t>(index)].language;
    applyLanguage(language);
    if (m_view)
        m_view->applyLanguage(language);
}

void MainWindow::showOutcomes()
{
    QStringList lines;
    for (const Outcome &outcome : m_status)
        lines << outcomeText(outcome, m_language);
    if (!m_statusSubject.isEmpty() && !lines.isEmpty())
        lines.first().prepend(m_statusSubject + QStringLiteral(": "));
    m_statusText = lines.join(QStringLiteral("  "));
    m_ui->lblStatus->setToolTip(lines.join(QLatin1Char('\n')));
    // A screen reader gets the whole line, whatever the label has room to show.
    m_ui->lblStatus->setAccessibleName(m_statusText);
    fitStatusLine();
}

void MainWindow::fitStatusLine()
{
    // The line sits between fixed controls: a longer text is cut with an ellipsis, so it is
    // plain that there is more (in the tooltip).
    QLabel *label = m_ui->lblStatus;
    const int room = label->contentsRect().width();
    label->setText(room > 0 ? label->fontMetrics().elidedText(m_statusText, Qt::ElideRight, room) : m_statusText);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->lblStatus && event->type() == QEvent::Resize)
        fitStatusLine();
    return QWidget::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    embedAdvancedView();
}

void MainWindow::embedAdvancedView()
{
    if (m_view || m_closed)
        return;
    m_view = new AdvancedView(m_session, m_ui->Panel5);
    m_ui->Panel5->layout()->addWidget(m_view);
    m_view->applyLanguage(m_language);
    m_view->show();
    if (m_options.search) {
        m_session->start();
        m_status = m_session->bindFailures();
        m_status.insert(m_status.end(), m_session->startNotices().begin(), m_session->startNotices().end());
        showOutcomes();
        m_session->sendDiscovery();
        m_session->startTimer();
    }
    connect(m_session, &SearchSession::applyFinished, this, [this](const Outcome &outcome) {
        m_status = {outcome};
        m_statusSubject.clear();
        showOutcomes();
    });
    // What the camera's answers showed of a setting follows what was sent.
    connect(m_session, &SearchSession::confirmationFinished, this,
            [this](const Outcome &outcome, const DeviceRecord &edited) {
                // It comes seconds later, maybe with another camera selected: say whose it is.
                m_status = {outcome};
                m_statusSubject = localText(edited.szName);
                const QString mac = QString::fromStdString(edited.szMac);
                m_statusSubject = m_statusSubject.isEmpty() ? mac : m_statusSubject + QStringLiteral(" (") + mac + QLatin1Char(')');
                showOutcomes();
            });
    connect(m_session, &SearchSession::informationFinished, this, [this](const Outcome &outcome) {
        m_status = {outcome};
        m_statusSubject.clear();
        showOutcomes();
    });
    connect(m_session, &SearchSession::noticeRaised, this, [this](const Outcome &notice) {
        m_status = {notice};
        m_statusSubject.clear();
        showOutcomes();
    });
    connect(m_ui->btnNext, &QAbstractButton::clicked, m_view, &AdvancedView::apply);
    // One camera operation at a time: Apply waits while one runs.
    connect(m_session, &SearchSession::busyChanged, this,
            [this](bool busy) { m_ui->btnNext->setEnabled(!busy); });
    m_ui->btnprev->setEnabled(true);
    m_ui->btnNext->setEnabled(true);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Close button, Esc and the title bar all end here: one orderly shutdown.
    if (!m_closed) {
        m_closed = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_session->shutdown();
        QApplication::restoreOverrideCursor();
    }
    event->accept();
}
