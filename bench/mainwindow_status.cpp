// The main window's once-a-second status refresh (TimerUpdateTable) on the GUI thread, with the
// status window shown: the serial side with 254 configured devices in transponder 0 (the device on
// display an EMI that has sent every message of the grid), and LCC mode with 50 polled
// transponders of 254 devices each on the emulated adapter. Goal: under 20 ms per tick.
#include "support/ProgramWindow.h"
#include "support/Require.h"
#include "support/SdlcOutstation.h"

#include "comms/hdlc/SccDevice.h"
#include "configuration/COBS.h"
#include "configuration/DeviceFactory.h"
#include "configuration/LCC.h"
#include "configuration/Transponder.h"
#include "core/log/LinkType.h"
#include "forms/status/TFormStatus.h"
#include "modes/ModeMachine.h"
#include "widgets/IntegerField.h"

#include <QAction>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int deviceCount = 254;
constexpr int transponderCount = 50;
constexpr int lccNumber = 2;

void addEmis(Transponder &transponder)
{
    // Addresses run 1 to 254, so each fits the uint8_t cast without wrapping.
    for (int d = 1; d <= deviceCount; ++d) {
        DeviceFactory::Entry emi;
        emi.mnemonic = "EMI442";
        emi.address = static_cast<uint8_t>(d);
        DeviceFactory::create(transponder, emi);
    }
}

DataPacket frame(uint8_t address, uint8_t code, uint8_t data1, uint8_t data2)
{
    uint8_t bytes[5] = {address, code, data1, data2, 0};
    // The last byte is the XOR of the first four: for frame(1, 0x20, 0, 5) it is 0x01 ^ 0x20 ^
    // 0x00 ^ 0x05 = 0x24.
    bytes[4] = static_cast<uint8_t>(bytes[0] ^ bytes[1] ^ bytes[2] ^ bytes[3]);
    return DataPacket(bytes, 5);
}

void BM_StatusRefresh254Devices(benchmark::State &state)
{
    MainWindowFixture program;
    TFormMain &w = *program.window;
    if (!createProgramWindow(state, program))
        return;
    // LCC 0 and its transponder 0 are added only when the site does not already hold them.
    COBS *site = COBS::getInstance();
    if (!site->getLCC(0))
        site->addLCC(0, Transponder::unknownName);
    if (!site->getLCC(0)->getTransponder(0))
        site->getLCC(0)->addTransponder(0, Transponder::unknownName);
    std::shared_ptr<Transponder> transponder = site->getLCC(0)->getTransponder(0);
    addEmis(*transponder);
    // Every code of the grid goes to device 1 with the same data bytes, so the device on display
    // has a value in each cell that a tick refreshes.
    for (uint8_t code : {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x2B, 0x2C, 0x30, 0x31}) {
        const DataPacket packet = frame(1, code, 0, 5);
        transponder->processRs485Message(&packet, ltRS485, DateTimestamp());
    }
    // The address is set, its change handler is called and F9 runs, so device 1 is put on display
    // before the timed loop.
    w.iIntegerOutputOctAddress->setValue(1);
    w.iIntegerOutputOctAddressChangeUser(1);
    w.ActionF9Execute();
    QCoreApplication::processEvents();
    if (!require(state, w.m_deviceKind == 0, "the device on display is no EMI"))
        return;
    // Each iteration is one tick plus the events it queued, so repaints caused by the tick are
    // counted in its time.
    for (auto _ : state) {
        w.TimerUpdateTableTimer();
        QCoreApplication::processEvents();
    }
    state.SetLabel("goal: under 20 ms a tick");
}
BENCHMARK(BM_StatusRefresh254Devices)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_StatusRefresh50Transponders(benchmark::State &state)
{
    MainWindowFixture program;
    TFormMain &w = *program.window;
    if (!createProgramWindow(state, program))
        return;
    COBS *site = COBS::getInstance();
    site->setAddress(012);
    site->addLCC(lccNumber, "LCC2");
    std::shared_ptr<LCC> lcc = site->getLCC(lccNumber);
    // The simulated line sits on the emulated adapter's default device and answers for each
    // station added to it.
    SdlcOutstation line(program.devices, SccDevice::defaultDeviceName);
    std::vector<int32_t> polled;
    for (int t = 1; t <= transponderCount; ++t) {
        const auto address = static_cast<uint8_t>(t);
        lcc->addTransponder(address, "TPR");
        addEmis(*lcc->getTransponder(address));
        line.addStation(address, lccNumber);
        polled.push_back(t);
    }
    // With the site marked loaded and both choosers given their answers in advance, F2 enters LCC
    // mode polling all 50 transponders over the LccTpr link without waiting on a dialog.
    w.m_cobsLoaded = true;
    program.transponders.answer = TransponderChooser::Choice{lccNumber, polled};
    program.links.answers = {LinkChooser::LccTpr};
    w.m_actions[ControlMatrix::actF2]->trigger();
    if (!require(state, w.mode() == modeLcc, "LCC mode was not entered"))
        return;
    w.ActionF9Execute();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        w.TimerUpdateTableTimer();
        QCoreApplication::processEvents();
    }
    // The cancelled link choice lets F7 leave LCC mode, and the LCC is then removed from the
    // shared site object so that it holds no LCC 2 afterwards.
    program.links.answers = {LinkChooser::Cancelled};
    w.m_actions[ControlMatrix::actF7]->trigger();
    site->removeLCC(lccNumber, "LCC2");
    state.SetLabel("goal: under 20 ms a tick");
}
BENCHMARK(BM_StatusRefresh50Transponders)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
