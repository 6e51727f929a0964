// The status window's figures: one tick of the main window's 1000 ms status-table timer with the
// device on display and every grid filled (result grid, message grid, live refresh), the window
// shown and the events that follow the tick handled (the repaint it causes), and the LCC
// tree of 50 transponders with 254 devices each: a rebuild, and one tick (every transponder's
// nodes, the selected one's devices, the LCC statistics).
#include "configuration/COBS.h"
#include "configuration/DeviceFactory.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/catalogue/ConfigurationManager.h"
#include "core/log/LinkType.h"
#include "devices/DynamicEMI.h"
#include "devices/DynamicEMS.h"
#include "forms/status/TFormStatus.h"
#include "support/BenchFolder.h"
#include "support/Require.h"
#include "support/qt/QtTestApp.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int treeTransponders = 50;
constexpr int devicesPerTransponder = 254;

// A folder of this run's own for the benchmark's catalogue, removed at exit: a name shared in the
// temporary folder would be another user's file, which this run cannot write, after a run as that
// user.
const BenchFolder &catalogueFolder()
{
    static const BenchFolder folder("quarnel-bench");
    return folder;
}

// A catalogue whose matrix indicator fills all 24 rows of the aspect grid; false when it did not
// load.
bool loadCatalogue()
{
    if (!catalogueFolder().made())
        return false;
    const std::filesystem::path path = catalogueFolder().path() / "bench-status.csv";
    std::ofstream file(path);
    file << "MatrixIndicator, EMI442, 1, yes, yes, no, no\n";
    for (int i = 0; i < 24; ++i)
        file << "Aspect, A" << i << ", " << i + 1 << ", a" << i << ".bmp\n";
    for (int i = 0; i < 24; ++i)
        file << "AspectDriveCode, EMI442, A" << i << ", " << i << ", no, no\n";
    file << "MessageSign, EMS3x18, 2, 3, 18, no, no, 3, no, no\n";
    file.close();
    return file && ConfigurationManager::getInstance()->load(path.string());
}

DataPacket frame(uint8_t address, uint8_t code, uint8_t data1, uint8_t data2)
{
    uint8_t bytes[5] = {address, code, data1, data2, 0};
    bytes[4] = static_cast<uint8_t>(bytes[0] ^ bytes[1] ^ bytes[2] ^ bytes[3]);
    return DataPacket(bytes, 5);
}

DynamicSign *make(Transponder &transponder, DeviceFactory::DeviceType type, const char *mnemonic,
                  uint8_t address)
{
    DeviceFactory::Entry entry;
    entry.type = type;
    entry.mnemonic = mnemonic;
    entry.address = address;
    return DeviceFactory::create(transponder, entry);
}

// Transponder 0 of LCC 0 with an EMI and an EMS that have sent every message of the grid.
struct DeviceSite {
    DeviceSite()
    {
        qtTestApp();
        loaded = loadCatalogue();
        COBS::getInstance()->addLCC(0, "UNKNOWN");
        COBS::getInstance()->getLCC(0)->addTransponder(0, "UNKNOWN");
        transponder = COBS::getInstance()->getLCC(0)->getTransponder(0);
        emi = make(*transponder, DeviceFactory::DeviceType::EMI, "EMI442", 1);
        ems = make(*transponder, DeviceFactory::DeviceType::EMS, "EMS3x18", 2);
        for (uint8_t address : {uint8_t(1), uint8_t(2)})
            for (uint8_t code : {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x2B, 0x2C, 0x30, 0x31}) {
                const DataPacket packet = frame(address, code, 0, 5);
                transponder->processRs485Message(&packet, ltRS485, DateTimestamp());
            }
        window = std::make_unique<TFormStatus>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    ~DeviceSite()
    {
        window.reset();
        transponder.reset();
        COBS::destroyInstance();
        ConfigurationManager::destroyInstance();
    }
    // The devices on display made, of the catalogue's types; else the benchmark's error.
    bool ready(benchmark::State &state) const
    {
        return require(state, catalogueFolder().made(), catalogueFolder().problem()) &&
               require(state, loaded, "the benchmark's catalogue did not load") &&
               require(state, emi && ems, "the EMI and the EMS were not made");
    }

    bool loaded = false;
    std::shared_ptr<Transponder> transponder;
    DynamicSign *emi = nullptr;
    DynamicSign *ems = nullptr;
    std::unique_ptr<TFormStatus> window;
};

void BM_StatusTickEmi(benchmark::State &state)
{
    DeviceSite site;
    if (!site.ready(state))
        return;
    site.window->SetAddress(1);
    const auto *emi = dynamic_cast<const DynamicEMI *>(site.emi);
    site.window->show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        site.window->UpdateEmiResults(emi);
        site.window->UpdateMessageGrid(site.transponder.get());
        site.window->UpdateDynamicData(emi);
        QCoreApplication::processEvents();
    }
    state.SetLabel("goal: under 15 ms a tick");
}
BENCHMARK(BM_StatusTickEmi)->Unit(benchmark::kMillisecond);

void BM_StatusTickEms(benchmark::State &state)
{
    DeviceSite site;
    if (!site.ready(state))
        return;
    site.window->SetAddress(2);
    const auto *ems = dynamic_cast<const DynamicEMS *>(site.ems);
    site.window->show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        site.window->UpdateEmsResults(ems);
        site.window->UpdateMessageGrid(site.transponder.get());
        site.window->UpdateDynamicData(ems);
        QCoreApplication::processEvents();
    }
    state.SetLabel("goal: under 15 ms a tick");
}
BENCHMARK(BM_StatusTickEms)->Unit(benchmark::kMillisecond);

// LCC 1 with 50 transponders of 254 EMIs each, all polled, the first one selected.
struct TreeSite {
    TreeSite()
    {
        qtTestApp();
        loaded = loadCatalogue();
        COBS::getInstance()->addLCC(1, "LCC1");
        lcc = COBS::getInstance()->getLCC(1);
        for (int t = 1; t <= treeTransponders; ++t) {
            const auto address = static_cast<uint8_t>(t);
            lcc->addTransponder(address, "TPR");
            for (int d = 1; d <= devicesPerTransponder; ++d)
                make(*lcc->getTransponder(address), DeviceFactory::DeviceType::EMI, "EMI442",
                     static_cast<uint8_t>(d));
            polled[t - 1] = address;
        }
        window = std::make_unique<TFormStatus>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        window->SetMode(2);
        window->SetLccSelection(1, polled, 1, treeTransponders);
    }
    ~TreeSite()
    {
        window.reset();
        lcc.reset();
        COBS::destroyInstance();
        ConfigurationManager::destroyInstance();
    }
    bool ready(benchmark::State &state) const
    {
        return require(state, catalogueFolder().made(), catalogueFolder().problem()) &&
               require(state, loaded, "the benchmark's catalogue did not load");
    }

    bool loaded = false;
    std::shared_ptr<LCC> lcc;
    uint8_t polled[treeTransponders] = {};
    std::unique_ptr<TFormStatus> window;
};

void BM_LccTreeRebuild(benchmark::State &state)
{
    TreeSite site;
    if (!site.ready(state))
        return;
    for (auto _ : state)
        site.window->BuildLccTree(site.lcc.get());
    state.SetLabel("goal: under 50 ms");
}
BENCHMARK(BM_LccTreeRebuild)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LccTreeTick(benchmark::State &state)
{
    TreeSite site;
    if (!site.ready(state))
        return;
    for (auto _ : state) {
        for (uint8_t address : site.polled)
            site.window->UpdateTransponderNodes(site.lcc->getTransponder(address).get());
        site.window->UpdateLcc(site.lcc.get());
    }
    state.SetLabel("goal: under 50 ms");
}
BENCHMARK(BM_LccTreeTick)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
