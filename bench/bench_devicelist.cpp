// How a sighting and a tick of ageing scale with the number of cameras listed.
#include "core/DeviceFamily.h"
#include "core/DeviceListModel.h"
#include "protocols/V3Codec.h"
#include "protocols/VCodec.h"

#include <benchmark/benchmark.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstring>
#include <string>

namespace {

DeviceRecord camera(int i)
{
    DeviceRecord d;
    d.nDevType = KindV3;
    d.szMac = "00:11:22:" + std::to_string(i);
    d.szName = "camera " + std::to_string(i);
    d.szIP = "192.168.1." + std::to_string(i % 250);
    d.Port = 80;
    return d;
}

void fill(DeviceListModel &model, int n)
{
    for (int i = 0; i < n; ++i)
        model.addSighting(camera(i));
}

// A repeated answer of one camera in a list of n.
void BM_SightingUnchanged(benchmark::State &state)
{
    DeviceListModel model;
    const int n = static_cast<int>(state.range(0));
    fill(model, n);
    const DeviceRecord s = camera(n / 2);
    for (auto _ : state)
        model.addSighting(s);
}
BENCHMARK(BM_SightingUnchanged)->Arg(10)->Arg(1000)->Arg(10000);

// One full pass: every one of n cameras answers once.
void BM_FullPass(benchmark::State &state)
{
    DeviceListModel model;
    const int n = static_cast<int>(state.range(0));
    fill(model, n);
    std::vector<DeviceRecord> answers;
    for (int i = 0; i < n; ++i)
        answers.push_back(camera(i));
    for (auto _ : state) {
        for (const DeviceRecord &a : answers)
            model.addSighting(a);
        model.age();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FullPass)->Arg(10)->Arg(1000)->Arg(10000);

// Filling an empty list with n new cameras whose answers come in mixed family order, as a
// pass over a large segment brings them: every insert lands inside the list, not at its end.
void BM_InsertMixedFamilies(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    constexpr std::int32_t kinds[] = {KindV3, KindV, KindR6, KindR3};
    std::vector<DeviceRecord> answers;
    for (int i = 0; i < n; ++i) {
        DeviceRecord d = camera(i);
        d.nDevType = kinds[i % 4];
        answers.push_back(d);
    }
    for (auto _ : state) {
        DeviceListModel model;
        model.setMaxEntries(n);
        for (const DeviceRecord &a : answers)
            model.addSighting(a);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InsertMixedFamilies)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

// Decoding one V answer datagram.
void BM_DecodeV(benchmark::State &state)
{
    QByteArray d(23 + 195, '\0');
    d.replace(0, 4, "MO_I");
    d[4] = 1;
    d[15] = static_cast<char>(195);
    d.replace(23, 12, "001122334455");
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeVAnswer(d));
}
BENCHMARK(BM_DecodeV);

// Decoding n V3 answers and listing them: into an empty list (range 1 = 0) or into a list
// that has every camera already (range 1 = 1), as the receive path does after the read.
void BM_DecodeAndListV3(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<QByteArray> datagrams;
    for (int i = 0; i < n; ++i) {
        QByteArray d(kV3AnswerSize, '\0');
        const std::string ip = "10.0." + std::to_string(i >> 8 & 255) + "." + std::to_string((i & 255) | 1);
        std::memcpy(d.data() + 4, ip.data(), ip.size());
        const char mac[6] = {2, 0, 0, static_cast<char>(i >> 16), static_cast<char>(i >> 8), static_cast<char>(i)};
        std::memcpy(d.data() + 84, mac, 6);
        const std::string name = "camera " + std::to_string(i);
        std::memcpy(d.data() + 124, name.data(), name.size());
        datagrams.push_back(d);
    }
    const bool known = state.range(1) != 0;
    DeviceListModel model;
    for (const QByteArray &d : datagrams)
        model.addSighting(*decodeV3Answer(d));
    for (auto _ : state) {
        if (!known) {
            state.PauseTiming();
            model.clear();
            state.ResumeTiming();
        }
        for (const QByteArray &d : datagrams)
            if (std::optional<DeviceRecord> r = decodeV3Answer(d))
                model.addSighting(std::move(*r));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DecodeAndListV3)->Args({4000, 0})->Args({4000, 1})->Args({20000, 0})->Args({20000, 1})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Freed memory stays in the process, so every size measures the list and none the
    // allocator handing pages back to the system and faulting them in again next iteration
    // (glibc does that only above some heap size, which made large sizes look superlinear).
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
