// AccessAddress: the web addresses under which a camera is reached, from the LAN (inner) and
// through the remote-access service (outer), and which addresses may go to the browser.
#pragma once

#include "core/DeviceRecord.h"

#include <QString>
#include <QUrl>

#include <optional>

// The remote-access service's domain, used when a camera's DDNS server names no domain.
inline constexpr const char *kRemoteAccessSuffix = ".ddns.invalid";

// "http://" + szIP, then ":" + Port unless the port is 80.
QString innerAddress(const DeviceRecord &record);

// "http://" + szDDnsUser + the DDNS server from its first dot (or the service's suffix when it
// has none); nothing when the user or the server is empty.
std::optional<QString> outerAddress(const DeviceRecord &record);

// The address as a URL the browser may be given: http:// or https:// with a host; nothing
// for anything else (camera text may hold any scheme).
std::optional<QUrl> browsableUrl(const QString &text);
