#include "ui/SingleInstance.h"

#include "ui/texts/MainWindowTexts.h"

#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdio>

namespace {

QString defaultLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/camfinder.lock");
}

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

SingleInstance::SingleInstance(QString lockPath)
    : m_lock(std::make_unique<QLockFile>(lockPath.isEmpty() ? defaultLockPath() : lockPath))
{
    // A running copy holds the lock for hours: only a lock whose process is gone is stale.
    m_lock->setStaleLockTime(0);
}

bool SingleInstance::acquire(const Warn &warn)
{
    if (m_lock->tryLock(0))
        return true;
    warn(fromUtf8(kAlreadyRunningText), fromUtf8(kAlreadyRunningCaption));
    return false;
}

void SingleInstance::warnWithMessageBox(const QString &text, const QString &caption)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
