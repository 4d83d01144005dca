/*
 * Builds a camera's LAN and remote web addresses from its record, and lets through only text that
 * parses as an http or https URL with a host.
 */
#include "ui/AccessAddress.h"

#include "core/TextFields.h"

QString innerAddress(const DeviceRecord &record)
{
    QString address = QStringLiteral("http://") + localText(record.szIP);
    if (record.Port != 80)
        address += QLatin1Char(':') + QString::number(record.Port);
    return address;
}

std::optional<QString> outerAddress(const DeviceRecord &record)
{
    if (record.szDDnsUser.empty() || record.szDDnsServer.empty())
        return std::nullopt;
    const QString server = localText(record.szDDnsServer);
    const qsizetype dot = server.indexOf(QLatin1Char('.'));
    // A server "a.b.c" gives the domain ".b.c", taken from the first dot on. A server without a
    // dot falls back to kRemoteAccessSuffix.
    const QString domain = dot >= 0 ? server.mid(dot) : QString::fromLatin1(kRemoteAccessSuffix);
    return QStringLiteral("http://") + localText(record.szDDnsUser) + domain;
}

std::optional<QUrl> browsableUrl(const QString &text)
{
    // StrictMode makes malformed text fail validation instead of being repaired.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return std::nullopt;
    return url;
}
