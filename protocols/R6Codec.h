// R6Codec: the R6 family's binary messages (an 8-byte header and 128-byte network blocks):
// discovery, the three per-device queries, the modify request, and merging query answers into
// a listed record. Pure functions.
#pragma once

#include "core/DeviceRecord.h"
#include "protocols/SettingCommands.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

enum R6Command : std::uint16_t {
    R6Search = 0x0F01,
    R6Modify = 0x0F02,
    R6ExtraParams = 0x0F0F,
    R6SoftVersion = 0x0F12,
    R6WebVersion = 0x0F13,
    R6AnswerBit = 0x8000,
};

inline constexpr qsizetype kR6HeaderSize = 8;
inline constexpr qsizetype kR6BlockSize = 128;
inline constexpr qsizetype kR6QuerySize = 136;
inline constexpr qsizetype kR6ModifySize = 264;

// What one datagram turned out to be.
enum class R6Answer { Ignored, Discovery, ExtraParams, SoftVersion, WebVersion };

QByteArray encodeR6Search();

// Decodes one datagram into dev (which should start zeroed).
R6Answer decodeR6Datagram(QByteArrayView datagram, DeviceRecord &dev);

void readR6NetBlock(QByteArrayView data, qsizetype offset, DeviceRecord &dev);
// buf must hold the block; MAC and serial bytes are those the record's texts stand for.
void writeR6NetBlock(QByteArray &buf, qsizetype offset, const DeviceRecord &dev);

// A 136-byte query (R6ExtraParams, R6SoftVersion or R6WebVersion) for the device dev.
QByteArray encodeR6Query(const DeviceRecord &dev, std::uint16_t cmd);

// The 264-byte modify request: current settings at 8, edited settings at 136. Fails, naming
// the address, when one of the edited settings is neither empty nor a dotted address.
SettingCommands encodeR6Modify(const DeviceRecord &current, const DeviceRecord &edited);

// Merging a query answer into the entry's record: sets the entry's count and copies the
// answer's fields when they differ. Returns true when the record's shown values changed.
bool r6MergeExtraParams(DeviceRecord &entry, const DeviceRecord &answer);
bool r6MergeSoftVersion(DeviceRecord &entry, const DeviceRecord &answer);
bool r6MergeWebVersion(DeviceRecord &entry, const DeviceRecord &answer);
