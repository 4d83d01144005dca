// V3Codec: the V3 family's 4-byte discovery request, its packed 279-byte answer, and the URLs
// of the camera's CGI pages that take settings and reboot it. Pure functions.
#pragma once

#include "core/Credentials.h"
#include "core/DeviceRecord.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <string>

inline constexpr qsizetype kV3AnswerSize = 279;

QByteArray encodeV3Search();

// An answer, read as far as it goes, when it names a MAC (not all zero) and a dotted address.
std::optional<DeviceRecord> decodeV3Answer(QByteArrayView datagram);

// True when a field the settings request carries differs, so a request is worth sending.
bool v3SettingsDiffer(const DeviceRecord &current, const DeviceRecord &edited);

// "http://ip:port/set_network.cgi?..." to the camera's current address; query values are
// percent-encoded so any password reaches the camera intact.
std::string v3SettingsUrl(const DeviceRecord &current, const DeviceRecord &edited,
                          const Credentials &credentials);
std::string v3RebootUrl(const DeviceRecord &current, const Credentials &credentials);
