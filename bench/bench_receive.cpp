// CPU per answer of the program's receive path (socket → V3 engine → list) against a bare
// recvmmsg loop that only reads, on the same loopback socket and the same queued burst.
//
//     bench_receive [N ...]        (default 4000 20000; medians of 5 runs)
//
// Loopback only: nothing leaves the machine. Root lets the socket hold a whole chunk of the
// burst (SO_RCVBUFFORCE); without it the chunks are smaller and the figures the same.
#include "core/DeviceListModel.h"
#include "protocols/V3Codec.h"
#include "protocols/V3Engine.h"

#include <QCoreApplication>
#include <QUdpSocket>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kChunk = 1000; // datagrams queued at once: fits a 4 MiB receive buffer
constexpr int kRuns = 5;

double threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

QByteArray v3Answer(int i)
{
    QByteArray d(kV3AnswerSize, '\0');
    auto put = [&d](int at, const QByteArray &text) { std::memcpy(d.data() + at, text.constData(), static_cast<std::size_t>(text.size())); };
    put(4, QStringLiteral("10.%1.%2.%3").arg(i >> 16 & 255).arg(i >> 8 & 255).arg((i & 255) | 1).toLatin1());
    put(20, "255.0.0.0");
    put(36, "10.0.0.254");
    put(52, "10.0.0.254");
    const std::array<char, 6> mac{2, 0, static_cast<char>(i >> 16), static_cast<char>(i >> 8), static_cast<char>(i), 1};
    std::memcpy(d.data() + 84, mac.data(), mac.size());
    d[90] = static_cast<char>(80);
    put(92, QStringLiteral("SN%1").arg(i).toLatin1());
    put(124, QStringLiteral("camera %1").arg(i).toLatin1());
    return d;
}

class Burst {
public:
    Burst(int n, quint16 port) : m_sender(socket(AF_INET, SOCK_DGRAM, 0))
    {
        for (int i = 0; i < n; ++i)
            m_datagrams.push_back(v3Answer(i));
        m_to.sin_family = AF_INET;
        m_to.sin_port = htons(port);
        m_to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~Burst() { close(m_sender); }
    int size() const { return static_cast<int>(m_datagrams.size()); }
    // Queues datagrams [from, from + count) on the receiving socket.
    void queue(int from, int count) const
    {
        for (int i = from; i < from + count; ++i)
            sendto(m_sender, m_datagrams[static_cast<std::size_t>(i)].constData(), static_cast<std::size_t>(kV3AnswerSize), 0,
                   reinterpret_cast<const sockaddr *>(&m_to), sizeof m_to);
    }

private:
    int m_sender;
    sockaddr_in m_to{};
    std::vector<QByteArray> m_datagrams;
};

// The program's reader alone: every datagram is read and counted, none decoded.
class ReaderOnly : public CameraEngine {
public:
    ReaderOnly(DeviceListModel *list, QUdpSocket *socket) : CameraEngine(KindV3, list) { receiveFrom(socket); }
    void sendDiscovery(const SendInterfaces &) override {}
    void apply(const DeviceRecord &, const DeviceRecord &, const Credentials &) override {}

private:
    bool handleDatagram(QByteArrayView, const Arrival &) override { return true; }
};

// The bare loop: batches of 64 into reused buffers, sender and packet information kept, as a
// reader that must know the arrival interface would.
int bareDrain(int fd)
{
    constexpr int kBatch = 64;
    static std::array<std::array<char, 1500>, kBatch> buffers;
    static std::array<sockaddr_in, kBatch> senders;
    static std::array<std::array<char, 64>, kBatch> controls;
    std::array<iovec, kBatch> iov{};
    std::array<mmsghdr, kBatch> msgs{};
    int got = 0;
    while (true) {
        for (int i = 0; i < kBatch; ++i) {
            iov[i] = {buffers[i].data(), buffers[i].size()};
            msgs[i].msg_hdr = {};
            msgs[i].msg_hdr.msg_iov = &iov[i];
            msgs[i].msg_hdr.msg_iovlen = 1;
            msgs[i].msg_hdr.msg_name = &senders[i];
            msgs[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
            msgs[i].msg_hdr.msg_control = controls[i].data();
            msgs[i].msg_hdr.msg_controllen = controls[i].size();
        }
        const int n = recvmmsg(fd, msgs.data(), kBatch, MSG_DONTWAIT, nullptr);
        if (n <= 0)
            return got;
        got += n;
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double program = 0; // ns per answer
    double reader = 0;
    double bare = 0;
    int listed = 0;
};

// Queues the burst chunk by chunk and lets the event loop hand each chunk to whatever reads
// the socket; the CPU spent in the loop, per datagram.
double throughEventLoop(const Burst &burst)
{
    double spent = 0;
    for (int from = 0; from < burst.size(); from += kChunk) {
        burst.queue(from, std::min(kChunk, burst.size() - from));
        const double t0 = threadCpuNs();
        QCoreApplication::processEvents();
        spent += threadCpuNs() - t0;
    }
    return spent / burst.size();
}

Figures measure(int n, bool known)
{
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    int bytes = 8 << 20;
    setsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes);
    const Burst burst(n, socket.localPort());
    std::vector<double> program, reader, bare;
    int listed = 0;
    for (int run = 0; run < kRuns; ++run) {
        {
            DeviceListModel list;
            V3Engine engine(&list, &socket, nullptr);
            if (known) // a later pass: every camera is listed already
                throughEventLoop(burst);
            program.push_back(throughEventLoop(burst));
            listed = list.rowCount();
        }
        {
            DeviceListModel none;
            ReaderOnly alone(&none, &socket);
            reader.push_back(throughEventLoop(burst));
        }
        double spent = 0;
        int got = 0;
        for (int from = 0; from < n; from += kChunk) {
            burst.queue(from, std::min(kChunk, n - from));
            const double t0 = threadCpuNs();
            got += bareDrain(static_cast<int>(socket.socketDescriptor()));
            spent += threadCpuNs() - t0;
        }
        bare.push_back(spent / std::max(got, 1));
    }
    return {median(program), median(reader), median(bare), listed};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {4000, 20000};
    std::printf("%8s %-6s %10s %10s %10s %7s %8s\n", "answers", "pass", "program", "reader", "bare", "ratio", "listed");
    for (const int n : sizes)
        for (const bool known : {false, true}) {
            const Figures f = measure(n, known);
            std::printf("%8d %-6s %8.0fns %8.0fns %8.0fns %6.2fx %8d\n", n, known ? "later" : "first", f.program,
                        f.reader, f.bare, f.program / f.bare, f.listed);
        }
    return 0;
}
