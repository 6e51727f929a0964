// What the site files cost: the load time and heap of a large synthetic site (every LCC an
// electronic address can name, 40 transponders each, 60 devices per transponder) and of a tester
// configuration of 254 devices, and the time to save that configuration.
//
// The files are generated once into a temporary folder. Heap is measured as growth in use
// (mallinfo2) while the loaded site is held; "withMessages" adds a status reply stored in the
// transponder's message table for every device, as a running LCC mode fills it.
#include "configuration/COBS.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/base/CsvParser.h"
#include "core/base/Utilities.h"
#include "core/catalogue/ConfigurationManager.h"

#include "support/BenchFolder.h"
#include "support/Require.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int firstLcc = 2;
constexpr int lastLcc = 7;
constexpr int transpondersPerLcc = 40;
constexpr int devicesPerTransponder = 60;
// Of the devices of a transponder, the first are indicators; the rest message signs and VMS.
constexpr int indicatorsPerTransponder = 40;
constexpr int firstTransponderAddress = 5;
constexpr int configurationDevices = 254;

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

std::string electronicAddress(int lcc, int transponder, int device)
{
    return "001/" + std::to_string(lcc) + "/" + toOctal3(static_cast<uint16_t>(transponder)) + "/" +
           toOctal3(static_cast<uint16_t>(device));
}

struct Files {
    Files()
    {
        // A folder of its own: a name that another user's run left behind could not be written.
        // Without it nothing is written at all: a relative name would land in the current folder.
        if (!temporary.made()) {
            problem = "no folder for the site files: " + temporary.problem();
            return;
        }
        folder = temporary.path();
        ::setenv("QUARNEL_HOME", folder.c_str(), 1);
        const std::string catalogue = std::string(QUARNEL_BIN_DIR) + "/quarnel.csv";
        if (!ConfigurationManager::getInstance()->load(catalogue) && problem.empty())
            problem = "the shipped catalogue " + catalogue + " did not load";

        std::string dat = "10, 442, 3\n1, 00, 1\n2, 0A, 2\n3, 4B, 3\n1E, 1\n5, 6\n";
        std::string addressRows;
        std::string signals;
        std::string messages;
        std::string blocks[3];
        int rows = 0;
        for (int lcc = firstLcc; lcc <= lastLcc; ++lcc)
            for (int t = 0; t < transpondersPerLcc; ++t) {
                const int transponder = firstTransponderAddress + t;
                addressRows += electronicAddress(lcc, transponder, 1) + ", X, 7, 1F\n";
                ++rows;
                for (int d = 1; d <= devicesPerTransponder; ++d) {
                    const std::string address = electronicAddress(lcc, transponder, d);
                    const bool indicator = d <= indicatorsPerTransponder;
                    const bool vms = !indicator && d % 4 == 0;
                    blocks[indicator ? 0 : vms ? 2 : 1] += address + "\n";
                    if (indicator)
                        signals +=
                            "M25/4321A, " + address + ", Y, 1, 3, S442, N, A, N, 1, 1, 12, 0, 1, 14, 11\n";
                    else
                        messages += "M25/4323A, " + address + ", Y, 0, " + (vms ? "S204" : "S102") + ", N\n";
                }
            }
        const int devices = (lastLcc - firstLcc + 1) * transpondersPerLcc;
        dat += "1F, " + std::to_string(rows) + "\n" + addressRows;
        dat += "20, " + std::to_string(devices * indicatorsPerTransponder) + "\n" + blocks[0];
        const int vmsCount = static_cast<int>(std::count(blocks[2].begin(), blocks[2].end(), '\n'));
        dat += "28, " +
               std::to_string(devices * (devicesPerTransponder - indicatorsPerTransponder) - vmsCount) +
               "\n" + blocks[1];
        dat += "40, " + std::to_string(vmsCount) + "\n" + blocks[2];
        write("site.dat", dat);
        write("site.sig", signals);
        write("site.mss", messages);

        std::string cfg;
        const char *types[] = {"EMI442", "EMS2x16", "TR2095", "VMS_MM", "VMS_CIE, DECODE"};
        for (int address = 1; address <= configurationDevices; ++address)
            cfg += std::string(types[address % 5]) + ", " + std::to_string(address) + ", M25/4321A, SN" +
                   std::to_string(address) + "\r\n";
        write("large.cfg", cfg);
    }
    void write(const std::string &name, const std::string &text)
    {
        std::ofstream file(folder / name, std::ios::binary);
        file << text;
        file.close();
        if (!file && problem.empty())
            problem = "cannot write " + (folder / name).string();
    }
    std::string path(const char *name) const { return (folder / name).string(); }

    // The files' folder, removed with them.
    BenchFolder temporary{"quarnel-bench"};
    std::filesystem::path folder;
    // Why the files are not ready; empty when they are.
    std::string problem;
};

const Files &files()
{
    static const Files made;
    return made;
}

bool loadSite()
{
    // Site types go to the site catalogue, as the main window selects it for LCC mode.
    ConfigurationManager::getInstance()->setTesterCatalogueSelected(false);
    COBS *cobs = COBS::getInstance();
    std::string message;
    CsvParser dat(files().path("site.dat"), '!', ',');
    CsvParser sig(files().path("site.sig"), '!', ',');
    CsvParser mss(files().path("site.mss"), '!', ',');
    return cobs->loadSiteDataFile(dat, message) && cobs->loadSignalDeviceFile(sig, message) &&
           cobs->loadMessageDeviceFile(mss, message) && cobs->commitSiteLoad();
}

// A status reply from every device, kept in its transponder's message table.
void fillMessageTables()
{
    COBS *cobs = COBS::getInstance();
    for (int lcc = firstLcc; lcc <= lastLcc; ++lcc)
        for (int t = 0; t < transpondersPerLcc; ++t) {
            const auto transponder =
                cobs->getLCC(lcc)->getTransponder(static_cast<uint8_t>(firstTransponderAddress + t));
            for (int d = 1; d <= devicesPerTransponder; ++d) {
                const uint8_t bytes[5] = {static_cast<uint8_t>(d), 0x23, 0, 1,
                                          static_cast<uint8_t>(d ^ 0x23 ^ 1)};
                const DataPacket frame(bytes, 5);
                transponder->processRs485Message(&frame, 0, DateTimestamp());
            }
        }
}

void BM_LoadLargeSite(benchmark::State &state)
{
    if (!require(state, files().problem.empty(), files().problem))
        return;
    size_t heap = 0;
    size_t withMessages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        COBS::getInstance()->close();
        const size_t before = heapInUse();
        state.ResumeTiming();
        if (!require(state, loadSite(), "the site did not load"))
            break;
        state.PauseTiming();
        heap = heapInUse() - before;
        fillMessageTables();
        withMessages = heapInUse() - before;
        state.ResumeTiming();
    }
    state.counters["devices"] = (lastLcc - firstLcc + 1) * transpondersPerLcc * devicesPerTransponder;
    state.counters["heapMiB"] = static_cast<double>(heap) / (1 << 20);
    state.counters["withMessagesMiB"] = static_cast<double>(withMessages) / (1 << 20);
    COBS::getInstance()->close();
    state.SetLabel("goal: none set (load time and heap)");
}
BENCHMARK(BM_LoadLargeSite)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadConfiguration254(benchmark::State &state)
{
    if (!require(state, files().problem.empty(), files().problem))
        return;
    ConfigurationManager::getInstance()->setTesterCatalogueSelected(true);
    size_t heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        COBS::getInstance()->close();
        const size_t before = heapInUse();
        state.ResumeTiming();
        CsvParser parser(files().path("large.cfg"), ';', ',');
        std::string message;
        if (!require(state, COBS::getInstance()->loadConfiguration(parser, message, false), message))
            break;
        state.PauseTiming();
        heap = heapInUse() - before;
        state.ResumeTiming();
    }
    state.counters["heapKiB"] = static_cast<double>(heap) / 1024;
    state.SetLabel("goal: none set (load time and heap)");
}
BENCHMARK(BM_LoadConfiguration254)->Unit(benchmark::kMillisecond);

void BM_SaveConfiguration254(benchmark::State &state)
{
    if (!require(state, files().problem.empty(), files().problem))
        return;
    ConfigurationManager::getInstance()->setTesterCatalogueSelected(true);
    CsvParser parser(files().path("large.cfg"), ';', ',');
    std::string message;
    if (!require(state, COBS::getInstance()->loadConfiguration(parser, message, false), message))
        return;
    const auto lcc = COBS::getInstance()->getLCC(0);
    const auto transponder = lcc ? lcc->getTransponder(0) : nullptr;
    if (!require(state, transponder != nullptr, "the configuration made no transponder 0 of LCC 0 to save"))
        return;
    for (auto _ : state) {
        if (!require(state, transponder->saveConfiguration(files().path("saved.cfg"), message), message))
            break;
    }
    state.SetLabel("goal: none set (save time)");
}
BENCHMARK(BM_SaveConfiguration254)->Unit(benchmark::kMillisecond);

} // namespace
