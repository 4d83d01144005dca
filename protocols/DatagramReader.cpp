#include "protocols/DatagramReader.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <sys/mman.h>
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

namespace {

// Staging memory mapped apart from the heap: reserved whole, touched only as far as it fills,
// and its pages handed back to the system after a large burst instead of staying in the heap.
class StagingArea {
public:
    static constexpr std::size_t kBytes = 1 << 20; // some 3,500 answers of 279 bytes

    StagingArea()
    {
        void *p = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        m_bytes = p == MAP_FAILED ? nullptr : static_cast<char *>(p); // without it, reads go one by one
    }
    ~StagingArea()
    {
        if (m_bytes)
            munmap(m_bytes, kBytes);
    }
    StagingArea(const StagingArea &) = delete;
    StagingArea &operator=(const StagingArea &) = delete;

    // How many more datagrams of any length fit.
    std::size_t room() const { return m_bytes ? (kBytes - m_used) / DatagramReader::kLongestDatagram : 0; }
    std::size_t used() const { return m_used; }
    const char *at(std::size_t offset) const { return m_bytes + offset; }
    void append(const char *data, std::size_t size)
    {
        std::copy_n(data, size, m_bytes + m_used);
        m_used += size;
        m_touched = std::max(m_touched, m_used);
    }
    void clear()
    {
        constexpr std::size_t kKept = 256 << 10;
        if (m_touched > kKept) {
            madvise(m_bytes, m_touched, MADV_DONTNEED);
            m_touched = 0;
        }
        m_used = 0;
    }

private:
    char *m_bytes = nullptr;
    std::size_t m_used = 0;
    std::size_t m_touched = 0;
};

} // namespace

struct DatagramReader::Batch {
    static constexpr int kSize = 32;
    std::array<std::array<char, kLongestDatagram>, kSize> data;
    std::array<sockaddr_in, kSize> senders;
    // Room for the packet information and the hop limit QUdpSocket also asks for.
    std::array<std::array<char, 2 * CMSG_SPACE(sizeof(in_pktinfo))>, kSize> controls;
    std::array<iovec, kSize> iov;
    std::array<mmsghdr, kSize> messages;

    // Datagrams read but not yet handed on. Reading runs ahead of decoding, so a burst leaves
    // the socket's buffer (where each small datagram costs a kilobyte or more of the buffer's
    // room) at the speed of a bare read; bounded, so a flood cannot take memory without end.
    struct Staged {
        std::uint32_t offset;
        std::uint32_t size;
        bool tooLong;
        Arrival arrival;
    };
    StagingArea arena;
    std::vector<Staged> staged;
    std::size_t next = 0; // the first not handed on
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

// Reads what the socket holds into the staging area until the socket is empty or the area full.
void stageAvailable(int fd, DatagramReader::Batch &b)
{
    using Batch = DatagramReader::Batch;
    while (true) {
        const int space = static_cast<int>(std::min<std::size_t>(Batch::kSize, b.arena.room()));
        if (space == 0)
            return;
        for (int i = 0; i < space; ++i) {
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
        const int got = recvmmsg(fd, b.messages.data(), static_cast<unsigned>(space), MSG_DONTWAIT, nullptr);
        for (int i = 0; i < got; ++i) {
            msghdr &h = b.messages[i].msg_hdr;
            const bool tooLong = (h.msg_flags & MSG_TRUNC) != 0;
            const std::uint32_t size = tooLong ? 0 : b.messages[i].msg_len;
            const quint32 sender = h.msg_namelen >= sizeof(sockaddr_in) ? ntohl(b.senders[i].sin_addr.s_addr) : 0;
            b.staged.push_back({static_cast<std::uint32_t>(b.arena.used()), size, tooLong, Arrival{interfaceOf(h), sender}});
            b.arena.append(b.data[i].data(), size);
        }
        if (got < space)
            return;
    }
}

} // namespace

bool DatagramReader::drain(QUdpSocket &socket, const Take &take, int budgetMs)
{
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return true;
    if (!m_batch)
        m_batch = std::make_unique_for_overwrite<Batch>(); // pages are touched only as datagrams fill them
    // Asked at every drain, not once: a socket closed and opened again may reuse the number.
    const int on = 1;
    setsockopt(static_cast<int>(fd), IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    // Between slices of decoding the socket is read again, so it never holds more than what
    // arrived while one slice was decoded.
    constexpr std::size_t kSlice = 64;
    Batch &b = *m_batch;
    QElapsedTimer clock;
    clock.start();
    while (true) {
        stageAvailable(static_cast<int>(fd), b);
        if (b.next == b.staged.size()) {
            b.staged.clear();
            b.arena.clear();
            b.next = 0;
            // Read beside QUdpSocket's back, the queue must end with one read of its own: that
            // resets its notion of a datagram waiting, without which it stops announcing new
            // ones. A datagram that came meanwhile is handed on, and more may follow it.
            if (!handOn(socket.receiveDatagram(kLongestDatagram + 1), take))
                return true;
            continue;
        }
        if (clock.elapsed() >= budgetMs)
            return false;
        const std::size_t end = std::min(b.staged.size(), b.next + kSlice);
        for (; b.next < end; ++b.next) {
            const Batch::Staged &d = b.staged[b.next];
            take(d.tooLong ? QByteArrayView() : QByteArrayView(b.arena.at(d.offset), d.size), d.arrival);
        }
    }
}

#else

struct DatagramReader::Batch {};

DatagramReader::DatagramReader() = default;
DatagramReader::~DatagramReader() = default;

bool DatagramReader::drain(QUdpSocket &socket, const Take &take, int budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    while (handOn(socket.receiveDatagram(), take))
        if (clock.elapsed() >= budgetMs)
            return !socket.hasPendingDatagrams();
    return true;
}

#endif
