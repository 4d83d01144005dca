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

    // One drain hands on datagrams for at most this long, so a flood cannot keep the event
    // loop (timers, other sockets, the window) waiting: a frame at 60 Hz lasts about 16 ms.
    static constexpr int kDrainBudgetMs = 8;

    // Calls take(data, arrival) for every datagram queued on socket, with an empty view for one
    // that was too long, until none is left or the budget is spent. Returns false when it
    // stopped for the budget: datagrams are left, and the socket does not announce them again,
    // so the caller drains again soon (from the event loop).
    using Take = std::function<void(QByteArrayView, const Arrival &)>;
    bool drain(QUdpSocket &socket, const Take &take, int budgetMs = kDrainBudgetMs);

    struct Batch; // the system's batch and staging buffers

private:
    std::unique_ptr<Batch> m_batch; // made at the first drain
};
