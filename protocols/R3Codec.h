// R3Codec: the R3 family's "HDS/1.0" text messages over UDP multicast: the discovery request,
// its answer, and the setting commands. Pure functions.
#pragma once

#include "core/Credentials.h"
#include "core/DeviceRecord.h"
#include "protocols/SettingCommands.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <string>
#include <string_view>

QByteArray encodeR3Search(std::string_view clientId);

// Value of item key (the bare name, without '=') in an answer: the first line, at the start of
// the text or after CR LF, that begins with "key=" gives the text after '=' up to the next CR,
// at most 256 characters. Empty when no line begins so.
std::string r3ItemValue(std::string_view text, std::string_view key);

// A discovery answer for clientId; nothing for anything else.
std::optional<DeviceRecord> decodeR3Answer(QByteArrayView datagram, std::string_view clientId);

// One "CMD * HDS/1.0" command. Content-Length counts countedBody only; trailer follows it.
QByteArray encodeR3Command(int cseq, std::string_view clientId, std::string_view user,
                           std::string_view pwd, std::string_view deviceId,
                           std::string_view countedBody, std::string_view trailer = {});

QByteArray encodeR3NetworkCmd(const DeviceRecord &n, std::string_view clientId, std::string_view user,
                              std::string_view pwd);
QByteArray encodeR3HttpPortCmd(const DeviceRecord &n, std::string_view clientId, std::string_view user,
                               std::string_view pwd);
QByteArray encodeR3NameCmd(std::string_view clientId, std::string_view user, std::string_view pwd,
                           std::string_view deviceId, std::string_view name);
QByteArray encodeR3DdnsCmd(const DeviceRecord &n, std::string_view clientId);

// The commands that move a camera from current to edited, in sending order (CSeq 2, 3, 4, 5);
// none when nothing changed. When the network command is due and one of its addresses is not
// a dotted address (empty ones pass), that address is named and no command is given.
SettingCommands r3SettingCommands(const DeviceRecord &current, const DeviceRecord &edited,
                                  std::string_view clientId, const Credentials &credentials);
