#include "ui/AccessAddress.h"

namespace {

QString local(const std::string &text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

QString innerAddress(const DeviceRecord &record)
{
    QString address = QStringLiteral("http://") + local(record.szIP);
    if (record.Port != 80)
        address += QLatin1Char(':') + QString::number(record.Port);
    return address;
}

std::optional<QString> outerAddress(const DeviceRecord &record)
{
    if (record.szDDnsUser.empty() || record.szDDnsServer.empty())
        return std::nullopt;
    const QString server = local(record.szDDnsServer);
    const qsizetype dot = server.indexOf(QLatin1Char('.'));
    const QString domain = dot >= 0 ? server.mid(dot) : QString::fromLatin1(kRemoteAccessSuffix);
    return QStringLiteral("http://") + local(record.szDDnsUser) + domain;
}

std::optional<QUrl> browsableUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return std::nullopt;
    return url;
}
