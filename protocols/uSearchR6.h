#pragma once

#include "core/ByteFields.h"
#include "core/uPublic.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>

class QUdpSocket;

#include <cstdint>

// R6 family: binary messages with an 8-byte header and 128-byte network blocks, broadcast to
// UDP port 6801 from local port 10111.
inline constexpr quint16 kR6Port = 6801;
inline constexpr quint16 kR6LocalPort = 10111;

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
R6Answer decodeR6Datagram(QByteArrayView datagram, TDevInfo &dev);

void readR6NetBlock(QByteArrayView data, qsizetype offset, TDevInfo &dev);
// buf must hold the block; MAC and serial bytes are those the record's texts stand for.
void writeR6NetBlock(QByteArray &buf, qsizetype offset, const TDevInfo &dev);

// A 136-byte query (R6ExtraParams, R6SoftVersion or R6WebVersion) for the device dev.
QByteArray encodeR6Query(const TDevInfo &dev, std::uint16_t cmd);

// The 264-byte modify request: current settings at 8, new settings at 136. Fails, naming the
// field, when an address of the new settings is neither empty nor a dotted address.
EncodedCommand encodeR6Modify(const TDevInfo &oldInfo, const TDevInfo &newInfo);

// Merging a query answer into the entry's record: sets the entry's count and copies the
// answer's fields when they differ. Returns true when the record's shown values changed.
bool r6MergeExtraParams(TDevInfo &entry, const TDevInfo &answer);
bool r6MergeSoftVersion(TDevInfo &entry, const TDevInfo &answer);
bool r6MergeWebVersion(TDevInfo &entry, const TDevInfo &answer);

// The R6 engine: discovery, the three per-device queries and their merging into the list.
class TMYSearchR6 : public QObject {
    Q_OBJECT
public:
    TMYSearchR6(DeviceListModel *lv, QUdpSocket *udp, QObject *parent = nullptr);

    void FindDev();

    // One query for dev (R6ExtraParams, R6SoftVersion or R6WebVersion).
    void sendQuery(const TDevInfo &dev, std::uint16_t cmd);
    // The three queries a selection sends, spaced as cameras expect (0, 10 and 110 ms) without
    // blocking the event loop.
    void queryDevice(const TDevInfo &dev);

    // Broadcasts the modify request (current settings, then new); nothing when an address of
    // the new settings is not valid.
    SendOutcome ModifyDevParams(const TDevInfo &oldinfo, const TDevInfo &newinfo);

signals:
    // An entry's record changed through a query answer; emitted synchronously with the entry's
    // own record, valid only during the call.
    void deviceInfoChanged(const TDevInfo &record);
    // A query answer reached a listed entry (changed or not); for callers waiting on answers.
    void queryAnswered(R6Answer kind, const TDevInfo &record);

private:
    void OnReadData();
    void handleDatagram(QByteArrayView datagram);

    DeviceListModel *Flistview;
    QUdpSocket *Fudp;
};
