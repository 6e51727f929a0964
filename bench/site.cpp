// What a transponder costs: its memory when made and after traffic, the time of its reset (run on
// every mode entry, on the GUI thread) and of one serial frame through it.
//
// Memory is measured as heap growth (mallinfo2) over many transponders, plus the object itself;
// "fixedTableBytes" is what a table of every [address][code] record made up front would take.
#include "configuration/Transponder.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMS.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMS.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

DataPacket serialFrame(uint8_t address, uint8_t code, uint8_t data1, uint8_t data2)
{
    uint8_t bytes[5] = {address, code, data1, data2, 0};
    bytes[4] = static_cast<uint8_t>(bytes[0] ^ bytes[1] ^ bytes[2] ^ bytes[3]);
    return DataPacket(bytes, 5);
}

// A site as a test engineer's configuration makes it: devices at the first addresses, each of which
// has sent and received a few kinds of message, and some IP stations.
struct Site {
    explicit Site(int devices, int trafficAddresses, int ipStations) : tpr(nullptr, 0, "UNKNOWN")
    {
        for (int i = 0; i < devices; ++i) {
            const auto address = static_cast<uint8_t>(i + 1);
            if (i % 2 == 0) {
                configured.push_back(
                    std::make_unique<StaticEMI>(&tpr, address, "M1/1234A", 0, "EMI442", "1"));
                live.push_back(std::make_unique<DynamicEMI>(&tpr, address));
            } else {
                configured.push_back(std::make_unique<StaticEMS>(&tpr, address, "M1/1234A", 1, "EMS", "1"));
                live.push_back(std::make_unique<DynamicEMS>(&tpr, address));
            }
            tpr.addStaticSign(configured.back().get());
            tpr.addDynamicSign(live.back().get());
        }
        for (int a = 0; a < trafficAddresses; ++a)
            for (uint8_t code : {0x20, 0x21, 0x22, 0x23}) {
                const DataPacket frame = serialFrame(static_cast<uint8_t>(a), code, 0, 1);
                tpr.processRs485Message(&frame, 0, DateTimestamp());
            }
        for (int s = 0; s < ipStations; ++s) {
            const std::string name = "10.0.0." + std::to_string(s + 1) + ":4000";
            const uint8_t bytes[] = {0x23, 0, 1};
            const DataPacket message(bytes, 3);
            tpr.processIpMessage(name, &message, 2, DateTimestamp());
        }
    }

    Transponder tpr;
    std::vector<std::unique_ptr<StaticSign>> configured;
    std::vector<std::unique_ptr<DynamicSign>> live;
};

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

void BM_TransponderMemory(benchmark::State &state)
{
    const int trafficAddresses = static_cast<int>(state.range(0));
    constexpr int count = 64;
    double perTransponder = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Transponder>> made;
        made.reserve(count);
        const size_t before = heapInUse();
        for (int i = 0; i < count; ++i) {
            made.push_back(std::make_unique<Transponder>(nullptr, static_cast<uint8_t>(i), "UNKNOWN"));
            for (int a = 0; a < trafficAddresses; ++a) {
                const DataPacket frame = serialFrame(static_cast<uint8_t>(a), 0x23, 0, 1);
                made.back()->processRs485Message(&frame, 0, DateTimestamp());
            }
        }
        perTransponder = static_cast<double>(heapInUse() - before) / count;
    }
    state.counters["bytesPerTransponder"] = perTransponder;
    state.counters["objectBytes"] = sizeof(Transponder);
    state.counters["fixedTableBytes"] = static_cast<double>(sizeof(Transponder::Message)) * 256 * 256;
}
// Fresh, with traffic from 20 addresses, and from every address.
BENCHMARK(BM_TransponderMemory)->Arg(0)->Arg(20)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TransponderConstruct(benchmark::State &state)
{
    for (auto _ : state) {
        auto tpr = std::make_unique<Transponder>(nullptr, 0, "UNKNOWN");
        benchmark::DoNotOptimize(tpr.get());
    }
}
BENCHMARK(BM_TransponderConstruct)->Unit(benchmark::kMicrosecond);

// Arguments: devices, addresses with traffic, IP stations.
void BM_TransponderReset(benchmark::State &state)
{
    Site site(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
              static_cast<int>(state.range(2)));
    for (auto _ : state)
        site.tpr.reset();
}
BENCHMARK(BM_TransponderReset)
    ->Args({0, 0, 0})
    ->Args({20, 20, 0})
    ->Args({60, 60, 20})
    ->Args({254, 256, 50})
    ->Unit(benchmark::kMicrosecond);

void BM_SerialFrameToDevice(benchmark::State &state)
{
    Site site(20, 20, 0);
    const DataPacket frame = serialFrame(3, 0x22, 0, 0);
    for (auto _ : state)
        site.tpr.processRs485Message(&frame, 0, DateTimestamp());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SerialFrameToDevice);

} // namespace
