// DatagramReader: empties a bound UDP socket of the datagrams it holds, each with its sender
// and the interface it came in on. On Linux it reads in batches (recvmmsg) ahead of the
// decoding, into a bounded staging area kept from one drain to the next; elsewhere it reads
// one datagram per call through QUdpSocket.
#pragma once

#include "core/DeviceListModel.h"

#include <QByteArrayView>

#include <functional>
#include <memory>

class QUdpSocket;

class DatagramReader {
public:
    // Datagrams longer than this are no camera's answer: they are counted, never handed on.
    static constexpr qsizetype kLongestDatagram = 8192;

    DatagramReader();
    ~DatagramReader();
    DatagramReader(const DatagramReader &) = delete;
    DatagramReader &operator=(const DatagramReader &) = delete;

    // Calls take(data, arrival) for every datagram queued on socket until none is left, with
    // an empty view for one that was too long. Returns how many datagrams were read.
    using Take = std::function<void(QByteArrayView, const Arrival &)>;
    int drain(QUdpSocket &socket, const Take &take);

    struct Batch; // the system's batch and staging buffers

private:
    std::unique_ptr<Batch> m_batch; // made at the first drain
};
