#include "protocols/DatagramReader.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>
#include <array>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace {

using Take = DatagramReader::Take;

// Hands a datagram QUdpSocket read to take; false when there was none.
bool handOn(const QNetworkDatagram &datagram, const Take &take)
{
    if (!datagram.isValid())
        return false;
    const QByteArray data = datagram.data();
    take(data.size() > DatagramReader::kLongestDatagram ? QByteArrayView() : QByteArrayView(data),
         Arrival{static_cast<int>(datagram.interfaceIndex()), datagram.senderAddress().toIPv4Address()});
    return true;
}

} // namespace

#ifdef Q_OS_LINUX

struct DatagramReader::Batch {
    static constexpr int kSize = 32;
    std::array<std::array<char, kLongestDatagram>, kSize> data;
    std::array<sockaddr_in, kSize> senders;
    std::array<std::array<char, CMSG_SPACE(sizeof(in_pktinfo))>, kSize> controls;
    std::array<iovec, kSize> iov;
    std::array<mmsghdr, kSize> messages;
};

DatagramReader::DatagramReader() = default;
DatagramReader::~DatagramReader() = default;

namespace {

int interfaceOf(msghdr &header)
{
    for (cmsghdr *c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c))
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            std::copy_n(CMSG_DATA(c), sizeof info, reinterpret_cast<unsigned char *>(&info));
            return info.ipi_ifindex;
        }
    return 0;
}

} // namespace

int DatagramReader::drain(QUdpSocket &socket, const Take &take)
{
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return 0;
    if (!m_batch)
        m_batch = std::make_unique_for_overwrite<Batch>(); // pages are touched only as datagrams fill them
    if (std::find(m_prepared.begin(), m_prepared.end(), fd) == m_prepared.end()) {
        const int on = 1;
        setsockopt(static_cast<int>(fd), IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
        m_prepared.push_back(fd);
    }
    Batch &b = *m_batch;
    int read = 0;
    while (true) {
        int got = Batch::kSize;
        while (got == Batch::kSize) {
            for (int i = 0; i < Batch::kSize; ++i) {
                b.iov[i] = {b.data[i].data(), b.data[i].size()};
                msghdr &h = b.messages[i].msg_hdr;
                h = {};
                h.msg_iov = &b.iov[i];
                h.msg_iovlen = 1;
                h.msg_name = &b.senders[i];
                h.msg_namelen = sizeof(sockaddr_in);
                h.msg_control = b.controls[i].data();
                h.msg_controllen = b.controls[i].size();
            }
            got = recvmmsg(static_cast<int>(fd), b.messages.data(), Batch::kSize, MSG_DONTWAIT, nullptr);
            for (int i = 0; i < got; ++i) {
                msghdr &h = b.messages[i].msg_hdr;
                const bool tooLong = (h.msg_flags & MSG_TRUNC) != 0;
                const quint32 sender = h.msg_namelen >= sizeof(sockaddr_in) ? ntohl(b.senders[i].sin_addr.s_addr) : 0;
                take(tooLong ? QByteArrayView() : QByteArrayView(b.data[i].data(), b.messages[i].msg_len),
                     Arrival{interfaceOf(h), sender});
            }
            read += std::max(got, 0);
        }
        // Read beside QUdpSocket's back, the queue must end with one read of its own: that
        // resets its notion of a datagram waiting, without which it stops announcing new ones.
        // A datagram that came meanwhile is handed on, and more may follow it.
        if (!handOn(socket.receiveDatagram(kLongestDatagram + 1), take))
            return read;
        ++read;
    }
}

#else

struct DatagramReader::Batch {};

DatagramReader::DatagramReader() = default;
DatagramReader::~DatagramReader() = default;

int DatagramReader::drain(QUdpSocket &socket, const Take &take)
{
    int read = 0;
    while (handOn(socket.receiveDatagram(), take))
        ++read;
    return read;
}

#endif
