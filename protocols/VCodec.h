// VCodec: the V family's binary "MO_I" messages: the discovery request, its answer and the
// 84-byte setting command. Pure functions.
#pragma once

#include "core/Credentials.h"
#include "core/DeviceRecord.h"
#include "protocols/SettingCommands.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

inline constexpr qsizetype kVSetCmdSize = 84;

// The 27-byte discovery request.
QByteArray encodeVSearch();

// A discovery answer (code 1, payload 65 or 195); nothing for anything else.
std::optional<DeviceRecord> decodeVAnswer(QByteArrayView datagram);

// The 84-byte network-setting command for the camera whose MAC is edited.szMac, carrying the
// credentials as given. Fails, naming the address, when szIP, szSubMask, szGateway or
// szDnsServer is not a dotted address.
SettingCommands encodeVSetting(const DeviceRecord &edited, const Credentials &credentials);
