// What a transponder costs: its memory when made with its devices and after traffic, the time of
// its reset (run on every mode entry, on the GUI thread) and of one serial frame through it.
//
// The devices are made as a configuration file makes them, from the shipped catalogue: a
// transponder full of one kind (254 addresses; 127 two-part signs, whose indicator parts take the
// other 127). Memory is measured as heap growth (mallinfo2) plus the objects themselves;
// "fixedTableBytes" is what a table of every [address][code] record made up front would take.
#include "configuration/DeviceFactory.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/catalogue/SignFamily.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMS.h"
#include "devices/StaticEMI.h"
#include "devices/StaticEMS.h"
#include "support/Require.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using DeviceType = DeviceFactory::DeviceType;

constexpr int addressCount = 254;
constexpr const char *resetGoal = "goal: reset under 10 ms";

DataPacket serialFrame(uint8_t address, uint8_t code, uint8_t data1, uint8_t data2)
{
    uint8_t bytes[5] = {address, code, data1, data2, 0};
    bytes[4] = static_cast<uint8_t>(bytes[0] ^ bytes[1] ^ bytes[2] ^ bytes[3]);
    return DataPacket(bytes, 5);
}

// A device kind with a type of the shipped catalogue (and, for a two-part sign, its indicator's).
struct Kind {
    const char *name;
    DeviceType type;
    int family;
    const char *mnemonic;
    const char *indicator;
};

const Kind kinds[] = {
    {"EMI", DeviceType::EMI, sfEMI, "EMI442", ""},
    {"EMS", DeviceType::EMS, sfEMS, "EMS2x12", ""},
    {"VMS SET", DeviceType::VMSSET, sfVMS, "TR2095", ""},
    {"VMS MM", DeviceType::VMSMM, sfVMS, "VMS_MM", ""},
    {"VMS CIE", DeviceType::VMSCIE, sfVMS, "VMS_CIE", ""},
    {"MS3", DeviceType::MS3Normal, sfMS3, "MS3_2x16", "EMI442"},
    {"MS3 Int", DeviceType::MS3Int, sfMS3, "MS3_2x16", "EMI94xx"},
    {"MS4", DeviceType::MS4Normal, sfMS4, "MS4_2", "EMI443"},
    {"MS4 Int", DeviceType::MS4Int, sfMS4, "MS4_2", "EMI94xx"},
    {"EMI94xx", DeviceType::EMI94xx, sfEMI94xx, "EMI94xx", ""},
};
constexpr int kindCount = static_cast<int>(std::size(kinds));

// Whether the shipped catalogue is loaded (once); without it the figures would be of other devices.
bool loadShippedCatalogue()
{
    static const bool loaded =
        ConfigurationManager::getInstance()->load(std::string(QUARNEL_BIN_DIR) + "/quarnel.csv");
    return loaded;
}

// Every address of the transponder taken by a device of the kind; returns how many devices were
// made (fewer than the addresses when the catalogue lacks the kind's type).
int fill(Transponder &transponder, const Kind &kind)
{
    int made = 0;
    const bool twoPart = DeviceFactory::isTwoPart(kind.type);
    const int signs = twoPart ? addressCount / 2 : addressCount;
    for (int i = 0; i < signs; ++i) {
        DeviceFactory::Entry entry;
        entry.type = kind.type;
        entry.family = kind.family;
        entry.mnemonic = kind.mnemonic;
        entry.address = static_cast<uint8_t>(i + 1);
        if (twoPart) {
            entry.emiMnemonic = kind.indicator;
            entry.emiAddress = static_cast<uint8_t>(signs + i + 1);
        }
        made += DeviceFactory::create(transponder, entry) ? 1 : 0;
    }
    return made;
}

// Whether every address was given its device: the figures are of a full transponder.
bool filled(benchmark::State &state, const Kind &kind, int devices)
{
    const int addresses = DeviceFactory::isTwoPart(kind.type) ? addressCount / 2 : addressCount;
    return require(state, devices == addresses, [&] {
        return "only " + std::to_string(devices) + " of " + std::to_string(addresses) + " " + kind.mnemonic +
               " devices were made";
    });
}

// Traffic from every address: a few kinds of message each.
void traffic(Transponder &transponder)
{
    for (int a = 0; a < 256; ++a)
        for (uint8_t code : {0x20, 0x21, 0x22, 0x23}) {
            const DataPacket frame = serialFrame(static_cast<uint8_t>(a), code, 0, 1);
            transponder.processRs485Message(&frame, 0, DateTimestamp());
        }
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// Argument: the kind (kindCount: a transponder without devices).
void BM_TransponderMemory(benchmark::State &state)
{
    if (!require(state, loadShippedCatalogue(), "the shipped catalogue cannot be loaded"))
        return;
    const int k = static_cast<int>(state.range(0));
    constexpr int count = 4;
    double made = 0, withTraffic = 0;
    int devices = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Transponder>> transponders;
        transponders.reserve(count);
        const size_t before = heapInUse();
        for (int i = 0; i < count; ++i) {
            transponders.push_back(std::make_unique<Transponder>(static_cast<uint8_t>(i), "UNKNOWN"));
            devices = k < kindCount ? fill(*transponders.back(), kinds[k]) : 0;
        }
        if (k < kindCount && !filled(state, kinds[k], devices))
            return;
        const size_t afterMade = heapInUse();
        for (auto &transponder : transponders)
            traffic(*transponder);
        made = static_cast<double>(afterMade - before) / count;
        withTraffic = static_cast<double>(heapInUse() - before) / count;
    }
    state.SetLabel(std::string(k < kindCount ? kinds[k].name : "no devices") +
                   "; goal: say what a transponder costs");
    state.counters["devices"] = devices;
    state.counters["bytesPerTransponder"] = made;
    state.counters["bytesWithTraffic"] = withTraffic;
    state.counters["bytesPerDevice"] = devices > 0 ? (made - sizeof(Transponder)) / devices : 0;
    state.counters["objectBytes"] = sizeof(Transponder);
    state.counters["fixedTableBytes"] = static_cast<double>(sizeof(Transponder::Message)) * 256 * 256;
}
BENCHMARK(BM_TransponderMemory)->DenseRange(0, kindCount)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TransponderConstruct(benchmark::State &state)
{
    for (auto _ : state) {
        auto tpr = std::make_unique<Transponder>(0, "UNKNOWN");
        benchmark::DoNotOptimize(tpr.get());
    }
    state.SetLabel("goal: say what a transponder costs");
}
BENCHMARK(BM_TransponderConstruct)->Unit(benchmark::kMicrosecond);

// Argument: the kind (kindCount: a transponder without devices); traffic from every address.
void BM_TransponderReset(benchmark::State &state)
{
    if (!require(state, loadShippedCatalogue(), "the shipped catalogue cannot be loaded"))
        return;
    const int k = static_cast<int>(state.range(0));
    Transponder transponder(0, "UNKNOWN");
    const int devices = k < kindCount ? fill(transponder, kinds[k]) : 0;
    if (k < kindCount && !filled(state, kinds[k], devices))
        return;
    traffic(transponder);
    for (auto _ : state)
        transponder.reset();
    state.SetLabel(std::string(k < kindCount ? kinds[k].name : "no devices") + "; " + resetGoal);
    state.counters["devices"] = devices;
}
BENCHMARK(BM_TransponderReset)->DenseRange(0, kindCount)->Unit(benchmark::kMillisecond);

// One serial frame through a transponder of 20 configured indicators and message signs.
void BM_SerialFrameToDevice(benchmark::State &state)
{
    Transponder transponder(0, "UNKNOWN");
    std::vector<std::unique_ptr<StaticSign>> configured;
    std::vector<std::unique_ptr<DynamicSign>> live;
    for (int i = 0; i < 20; ++i) {
        const auto address = static_cast<uint8_t>(i + 1);
        if (i % 2 == 0) {
            configured.push_back(
                std::make_unique<StaticEMI>(&transponder, address, "M1/1234A", 0, "EMI442", "1"));
            live.push_back(std::make_unique<DynamicEMI>(&transponder, address));
        } else {
            configured.push_back(
                std::make_unique<StaticEMS>(&transponder, address, "M1/1234A", 1, "EMS", "1"));
            live.push_back(std::make_unique<DynamicEMS>(&transponder, address));
        }
        transponder.addStaticSign(configured.back().get());
        transponder.addDynamicSign(live.back().get());
    }
    const DataPacket frame = serialFrame(3, 0x22, 0, 0);
    for (auto _ : state)
        transponder.processRs485Message(&frame, 0, DateTimestamp());
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("goal: constant work per frame, no allocation");
}
BENCHMARK(BM_SerialFrameToDevice);

} // namespace
