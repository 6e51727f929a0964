// Cost of logging a frame on a driver thread: per-entry latency (median and 99th percentile) with
// the log file written, alone and while the GUI side refreshes a 2000-line display in another
// thread, and the sustained entry rate. Also the refresh itself, as the GUI thread pays it.
#include "core/log/Logger.h"
#include "comms/codec/Nmcs2FrameDescriber.h"
#include "core/base/DataPacket.h"
#include "core/log/LogDisplayer.h"
#include "core/log/LogView.h"
#include "support/BenchFolder.h"
#include "support/Require.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class DroppingSink : public NotificationSink {
public:
    void post(uint32_t, intptr_t, intptr_t) override {}
    intptr_t send(uint32_t, intptr_t, intptr_t) override { return 0; }
};

// A list and detail box that keep their texts, as a list control would.
class ListView : public LogView {
public:
    void addLines(const std::vector<std::string> &added) override
    {
        m_lines.insert(m_lines.end(), added.begin(), added.end());
    }
    void deleteFirstLines(int count) override
    {
        m_lines.erase(m_lines.begin(),
                      m_lines.begin() + std::min<size_t>(static_cast<size_t>(count), m_lines.size()));
    }
    int getLineCount() const override { return static_cast<int>(m_lines.size()); }
    int getSelectedIndex() const override { return m_selected; }
    void setSelectedIndex(int index) override { m_selected = index; }
    void clearLines() override { m_lines.clear(); }
    void setDetailText(const std::string &text) override { m_detail = text; }
    void clearDetail() override { m_detail.clear(); }

private:
    std::vector<std::string> m_lines;
    std::string m_detail;
    int m_selected = -1;
};

// A program folder of its own for the log files, removed afterwards. Without one QUARNEL_HOME is
// not set, and the rig logs nothing: the log files would go to the build's folder.
class TempHome {
public:
    TempHome()
    {
        if (m_folder.made())
            ::setenv("QUARNEL_HOME", m_folder.path().c_str(), 1);
    }
    bool made() const { return m_folder.made(); }
    const std::string &problem() const { return m_folder.problem(); }

private:
    BenchFolder m_folder{"quarnel-bench"};
};

DataPacket statusReply(int i)
{
    const uint8_t bytes[] = {static_cast<uint8_t>(1 + (i & 0x7F)), 0x23, 0, static_cast<uint8_t>(i >> 7),
                             static_cast<uint8_t>((1 + (i & 0x7F)) ^ 0x23 ^ static_cast<uint8_t>(i >> 7))};
    return DataPacket(bytes, 5);
}

struct Rig {
    TempHome home;
    ListView view;
    std::shared_ptr<DroppingSink> sink = std::make_shared<DroppingSink>();
    LogDisplayer displayer{&view, sink};
    Logger logger{&displayer, sink, std::make_shared<Nmcs2FrameDescriber>()};

    DeviceDescription emi = [] {
        DeviceDescription device;
        device.family = sfEMI;
        device.mnemonic = device.indicatorMnemonic = "EMI442";
        return device;
    }();

    Rig()
    {
        if (!home.made())
            return;
        logger.newLogFileName(1);
        for (int i = 0; i < 2000; ++i)
            log(i);
        displayer.drainPending();
    }
    void log(int i)
    {
        logger.logReceived(ltRS485, emi, statusReply(i), DateTimestamp(12, 0, 0, 0), LineErrors{}, false);
    }
};

// The rig's program folder made: without it nothing is logged.
bool rigHome(benchmark::State &state, const Rig &rig)
{
    return require(state, rig.home.made(),
                   [&] { return "no program folder for the log files: " + rig.home.problem(); });
}

// The rig's program folder made and its log file written: entries that did not reach the file cost
// less than those that did.
bool rigSound(benchmark::State &state, const Rig &rig)
{
    const std::string why = rig.logger.getWriteErrorText();
    return rigHome(state, rig) && require(state, why.empty(), "the log file was not written: " + why);
}

void reportLatencies(benchmark::State &state, std::vector<double> &us)
{
    if (us.empty())
        return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    state.counters["p999_us"] = us[us.size() * 999 / 1000];
    state.counters["max_us"] = us.back();
    state.SetItemsProcessed(static_cast<int64_t>(us.size()));
}

void timedLogging(benchmark::State &state, Rig &rig)
{
    std::vector<double> us;
    us.reserve(1 << 20);
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        rig.log(i++);
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    reportLatencies(state, us);
}

// One driver thread logging, nobody refreshing (the display is drained now and then, as the GUI
// does on its message).
void BM_LogEntryAlone(benchmark::State &state)
{
    Rig rig;
    if (!rigHome(state, rig))
        return;
    std::atomic<bool> stop{false};
    std::thread gui([&] {
        while (!stop) {
            rig.displayer.drainPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    timedLogging(state, rig);
    stop = true;
    gui.join();
    rigSound(state, rig);
    state.SetLabel("goal: none set (cost per entry: median and 99th percentile)");
}
BENCHMARK(BM_LogEntryAlone)->Iterations(200000);

// The same while the GUI thread refreshes the 2000-line display back to back.
void BM_LogEntryDuringRefresh(benchmark::State &state)
{
    Rig rig;
    if (!rigHome(state, rig))
        return;
    std::atomic<bool> stop{false};
    std::atomic<int> refreshes{0};
    std::thread gui([&] {
        while (!stop) {
            rig.logger.refreshDisplay();
            rig.displayer.drainPending();
            ++refreshes;
        }
    });
    timedLogging(state, rig);
    stop = true;
    gui.join();
    rigSound(state, rig);
    state.counters["refreshes"] = refreshes.load();
    state.SetLabel("goal: none set (cost per entry: median and 99th percentile)");
}
BENCHMARK(BM_LogEntryDuringRefresh)->Iterations(200000);

// The GUI thread's cost of one refresh of 2000 lines (filtering and formatting included).
void BM_Refresh2000Lines(benchmark::State &state)
{
    Rig rig;
    if (!rigSound(state, rig))
        return;
    for (auto _ : state)
        rig.logger.refreshDisplay();
    rig.displayer.drainPending();
    require(state, rig.view.getLineCount() > 0, "the refresh put no line in the display");
    state.SetLabel("goal: none set (the refresh as the GUI thread pays it)");
}
BENCHMARK(BM_Refresh2000Lines)->Unit(benchmark::kMillisecond);

} // namespace
