// The bare receiver `camfinder scan` is measured against: it binds the V3 port, broadcasts the
// V3 discovery request on every interface once per pass, and reads the answers with recvmmsg,
// doing nothing else but noting each answer's MAC. It asks the same receive buffer as the
// program. It broadcasts: run it only inside the lab's namespaces (bench/scan_burst.py --bare).
//
//     bare_scan PASSES INTERVAL_MS WAIT_MS      prints the number of distinct cameras heard
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr unsigned short kV3Port = 8600;
constexpr unsigned char kV3Request[] = {0x44, 0x48, 0x01, 0x01};
constexpr int kWantedBuffer = 4 << 20; // as the program asks

void broadcastRequest(int fd)
{
    ifaddrs *all = nullptr;
    if (getifaddrs(&all) != 0)
        return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(kV3Port);
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    for (ifaddrs *a = all; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP) ||
            !(a->ifa_flags & IFF_BROADCAST) || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        // Out of this interface, as the program sends.
        alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(in_pktinfo))> control{};
        iovec iov{const_cast<unsigned char *>(kV3Request), sizeof kV3Request};
        msghdr h{};
        h.msg_name = &to;
        h.msg_namelen = sizeof to;
        h.msg_iov = &iov;
        h.msg_iovlen = 1;
        h.msg_control = control.data();
        h.msg_controllen = control.size();
        cmsghdr *c = CMSG_FIRSTHDR(&h);
        c->cmsg_level = IPPROTO_IP;
        c->cmsg_type = IP_PKTINFO;
        c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_ifindex = static_cast<int>(if_nametoindex(a->ifa_name));
        std::memcpy(CMSG_DATA(c), &info, sizeof info);
        sendmsg(fd, &h, 0);
    }
    freeifaddrs(all);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bare_scan PASSES INTERVAL_MS WAIT_MS\n");
        return 2;
    }
    const int passes = std::atoi(argv[1]);
    const int intervalMs = std::atoi(argv[2]);
    const int waitMs = std::atoi(argv[3]);

    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kWantedBuffer, sizeof kWantedBuffer);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(kV3Port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        std::perror("bind");
        return 1;
    }

    constexpr int kBatch = 64;
    static std::array<std::array<unsigned char, 2048>, kBatch> buffers;
    std::array<iovec, kBatch> iov{};
    std::array<mmsghdr, kBatch> messages{};
    // Counted after the reading: while it runs the loop only copies each MAC out.
    std::vector<unsigned long long> macs;
    macs.reserve(1 << 20);
    long datagrams = 0;

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto end = start + std::chrono::milliseconds((passes - 1) * intervalMs + waitMs);
    int sent = 0;
    while (Clock::now() < end) {
        const auto nextPass = start + std::chrono::milliseconds(sent * intervalMs);
        if (sent < passes && Clock::now() >= nextPass) {
            broadcastRequest(fd);
            ++sent;
        }
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 10);
        while (true) {
            for (int i = 0; i < kBatch; ++i) {
                iov[i] = {buffers[i].data(), buffers[i].size()};
                messages[i].msg_hdr = {};
                messages[i].msg_hdr.msg_iov = &iov[i];
                messages[i].msg_hdr.msg_iovlen = 1;
            }
            const int got = recvmmsg(fd, messages.data(), kBatch, MSG_DONTWAIT, nullptr);
            if (got <= 0)
                break;
            datagrams += got;
            for (int i = 0; i < got; ++i) {
                if (messages[i].msg_len < 90)
                    continue;
                unsigned long long mac = 0;
                for (int b = 84; b < 90; ++b)
                    mac = mac << 8 | buffers[i][b];
                macs.push_back(mac);
            }
        }
    }
    close(fd);
    std::sort(macs.begin(), macs.end());
    const auto cameras = static_cast<std::size_t>(std::unique(macs.begin(), macs.end()) - macs.begin());
    std::printf("%zu\n", cameras);
    std::fprintf(stderr, "bare_scan: %ld datagrams, %zu cameras\n", datagrams, cameras);
    return 0;
}
