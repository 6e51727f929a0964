// The script interpreter: loading 60 scripts of 1,000 lines each (every line notified to the
// window), lines per second under FASTSEQ against a driver that answers at once, and the gap
// between consecutive frames the interpreter puts on a pty, at the port and at the far end.
#include "support/ForwardingSerialLine.h"
#include "support/RecordingSink.h"
#include "support/ScriptedCommsDriver.h"
#include "support/SerialLink.h"
#include "support/TempProgramFolder.h"

#include "comms/link/Rs485Driver.h"
#include "core/settings/Configuration.h"
#include "core/settings/Signaller.h"
#include "script/Processor.h"
#include "script/ScriptManager.h"
#include "support/BenchFolder.h"
#include "support/Require.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int scriptCount = 60;
constexpr int linesPerScript = 1000;

// A sink that counts and drops: the window's cost is not the interpreter's.
class CountingSink : public NotificationSink {
public:
    void post(uint32_t, intptr_t, intptr_t) override { ++count; }
    intptr_t send(uint32_t, intptr_t, intptr_t) override
    {
        ++count;
        return 0;
    }
    std::atomic<uint64_t> count{0};
};

void writeScript(const std::filesystem::path &path, const std::vector<std::string> &lines)
{
    std::ofstream out(path, std::ios::binary);
    for (const auto &line : lines)
        out << line << "\r\n";
}

// Waits for the end of a run.
bool waitForEnd(Processor &processor, int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (processor.isRunning() || processor.getState() != ProcessorState::Halted) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

void BM_LoadSixtyScripts(benchmark::State &state)
{
    if (!requireTemporaryFolder(state))
        return;
    TempProgramFolder folder;
    auto sink = std::make_shared<CountingSink>();
    Signaller::setSink(sink);
    const std::filesystem::path scripts = folder.path() / "Data" / "Script";
    std::filesystem::create_directories(scripts);
    std::vector<std::string> main;
    for (int s = 1; s < scriptCount; ++s)
        main.push_back("CALLSCRIPT \"sub" + std::to_string(s) + ".scr\"");
    for (int s = 0; s < scriptCount; ++s) {
        std::vector<std::string> lines = s == 0 ? main : std::vector<std::string>();
        for (int i = static_cast<int>(lines.size()); i < linesPerScript; ++i)
            lines.push_back(i % 10 == 0 ? "LABEL l" + std::to_string(i)
                                        : "@A := @A + " + std::to_string(i) + " * (@B - 3) / 7");
        writeScript(scripts / (s == 0 ? std::string("main.scr") : "sub" + std::to_string(s) + ".scr"), lines);
    }
    Processor processor(nullptr, nullptr, nullptr, nullptr);
    processor.setMode(Parser::SerialScriptMode);
    for (auto _ : state) {
        if (!require(state, processor.openScript((scripts / "main.scr").string()),
                     "the scripts did not load"))
            break;
    }
    state.counters["lines"] = static_cast<double>(scriptCount * (linesPerScript + 1));
    state.SetLabel("goal: well under 1 s");
    state.counters["notifications"] =
        benchmark::Counter(static_cast<double>(sink->count.load()), benchmark::Counter::kAvgIterations);
    Signaller::setSink(nullptr);
    Configuration::destroyInstance();
}
BENCHMARK(BM_LoadSixtyScripts)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FastSequenceLinesPerSecond(benchmark::State &state)
{
    if (!requireTemporaryFolder(state))
        return;
    const int exchanges = static_cast<int>(state.range(0));
    TempProgramFolder folder;
    auto sink = std::make_shared<CountingSink>();
    Signaller::setSink(sink);
    const std::filesystem::path path = folder.path() / "fast.scr";
    writeScript(path, {"FASTSEQ 1", "LABEL loop", "STATREQ 1 ?", "@A := @A + 1",
                       "IF @A < " + std::to_string(exchanges) + " THEN loop"});
    ScriptedCommsDriver driver;
    Processor processor(nullptr, nullptr, nullptr, nullptr);
    ScriptManager manager(&driver, &processor);
    manager.attachToDriver();
    processor.setScriptManager(&manager);
    processor.setMode(Parser::SerialScriptMode);
    // Without its script the loop below does not run; the answering thread is ended all the same.
    require(state, processor.openScript(path.string()), "the script did not load");
    // The driver's thread answers each frame the moment it is queued.
    std::atomic<bool> stop{false};
    std::thread answering([&] {
        while (!stop)
            if (!driver.answerNext())
                std::this_thread::yield();
    });
    for (auto _ : state) {
        processor.reset();
        processor.start(0);
        const auto start = Clock::now();
        processor.startScript(false);
        if (!require(state, waitForEnd(processor, 60000), "the run did not end"))
            break;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        // A run that stopped at an error ran fewer lines than the figure counts.
        if (!require(state, !processor.hasRuntimeErrors(), "the script stopped at an error"))
            break;
    }
    stop = true;
    answering.join();
    state.SetLabel("goal: none set (lines per second, the interpreter's own pace)");
    const double lines = 2.0 + 3.0 * exchanges;
    state.counters["lines_per_s"] =
        benchmark::Counter(lines * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    Signaller::setSink(nullptr);
    Configuration::destroyInstance();
}
BENCHMARK(BM_FastSequenceLinesPerSecond)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The far end of a pty line that stamps each frame as its first byte arrives: its thread never
// sleeps, reading one byte at a time as soon as it is there. A frame whose first byte was already
// waiting behind the previous frame when that one was stamped cannot be timed (it came before it
// could be seen) and is counted as "late"; a gap to or from a late frame is not measured.
class FrameTap {
public:
    struct Arrival {
        Clock::time_point at;
        bool late = false;
    };

    FrameTap()
    {
        char name[128] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        termios t{};
        ::tcgetattr(m_slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_slave, TCSANOW, &t);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_path = name;
        m_reader = std::thread([this] { read(); });
    }
    ~FrameTap()
    {
        m_stop = true;
        if (m_reader.joinable())
            m_reader.join();
        for (int fd : {m_master, m_slave})
            if (fd >= 0)
                ::close(fd);
    }
    const std::string &path() const { return m_path; }
    // The frames since the last take.
    std::vector<Arrival> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_arrivals, {});
    }

private:
    void read()
    {
        std::size_t partial = 0;
        bool nextLate = false;
        while (!m_stop) {
            uint8_t byte = 0;
            if (::read(m_master, &byte, 1) != 1)
                continue;
            if (partial == 0) {
                const auto now = Clock::now();
                // More than the rest of this frame waiting: the next one is already here.
                int waiting = 0;
                ::ioctl(m_master, FIONREAD, &waiting);
                std::lock_guard<std::mutex> lock(m_mutex);
                m_arrivals.push_back({now, nextLate});
                nextLate = waiting > static_cast<int>(frameLength) - 1;
            }
            partial = (partial + 1) % frameLength;
        }
    }

    static constexpr std::size_t frameLength = 5;
    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<Arrival> m_arrivals;
    std::thread m_reader;
};

// The operating system's serial line with the moment each write begins stamped: when every frame
// the driver sends was handed to the port.
class WriteStampingLine : public ForwardingSerialLine {
public:
    WriteStampingLine() : ForwardingSerialLine(platform::createPosixSerialLine()) {}
    int write(const uint8_t *bytes, int count, uint32_t timeoutMs) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_writes.push_back(Clock::now());
        }
        return ForwardingSerialLine::write(bytes, count, timeoutMs);
    }

    // The writes since the last take.
    std::vector<Clock::time_point> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_writes, {});
    }

private:
    std::mutex m_mutex;
    std::vector<Clock::time_point> m_writes;
};

// Frames without a reply, one per line under FASTSEQ, to the far end of a pty at 115200 baud: the
// time between the starts of one frame and the next. Argument 1: RS485, where the driver itself
// starts transmissions at least 7 ms apart; 0: RS232, where the line's own time for a frame (0.43
// ms at 8N1), the interpreter and the driver's pass stand between two frames.
//
// Every gap is measured where the driver hands each frame to the port (gap_*). The far end's view
// (far_gap_*) covers only the gaps it could time: the pty delivers what was written in bursts when
// its far end is not read at once (a loaded machine), and a frame that came in the same burst as
// the one before cannot be told apart from it; how many of all the gaps it measured is given
// (far_gaps_measured of gaps_measured).
void BM_FrameGapOnPty(benchmark::State &state)
{
    if (!requireTemporaryFolder(state))
        return;
    constexpr int frames = 500;
    FrameTap tap;
    if (!require(state, !tap.path().empty(), "cannot open a pty"))
        return;
    SerialLink::Options options;
    options.portPath = tap.path();
    options.timing = "SerialRetries=0\nSerialReplyTimeout=50\nInterCharacterTimeout=5\nInterPacketDelay=0\n";
    options.serial = std::string("CommsMode=") + (state.range(0) ? "RS485" : "RS232") +
                     "\nBaudRate=115200\nParity=NONE\nStopBits=1\n";
    SerialLink link(options);
    // The driver again, over the stamping line.
    auto stampedLine = std::make_unique<WriteStampingLine>();
    WriteStampingLine *stamps = stampedLine.get();
    link.manager.reset();
    link.driver = std::make_unique<Rs485Driver>(link.receiver.get(), &link.settingsEvent, nullptr,
                                                std::move(stampedLine));
    Processor processor(nullptr, nullptr, nullptr, &link.settingsEvent);
    ScriptManager manager(link.driver.get(), &processor);
    manager.attachToDriver();
    processor.setScriptManager(&manager);
    processor.setMode(Parser::SerialScriptMode);
    const std::filesystem::path path = link.folder.path() / "gap.scr";
    writeScript(path, {"FASTSEQ 1", "LABEL loop", "STATREQ 12o", "@A := @A + 1",
                       "IF @A < " + std::to_string(frames) + " THEN loop"});
    if (!require(state, link.start(), "the driver did not open the pty"))
        return;
    // Without its script the loop below does not run; the driver is stopped all the same.
    require(state, processor.openScript(path.string()), "the script did not load");
    std::vector<double> gapsUs, farGapsUs;
    std::size_t late = 0;
    std::size_t arrived = 0;
    std::size_t written = 0;
    for (auto _ : state) {
        tap.take();
        stamps->take();
        processor.reset();
        processor.start(0);
        processor.startScript(false);
        if (!require(state, waitForEnd(processor, 60000), "the run did not end") ||
            !require(state, !processor.hasRuntimeErrors(), "the script stopped at an error"))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto arrivals = tap.take();
        arrived += arrivals.size();
        for (std::size_t i = 0; i < arrivals.size(); ++i) {
            late += arrivals[i].late ? 1 : 0;
            if (i > 0 && !arrivals[i].late && !arrivals[i - 1].late)
                farGapsUs.push_back(
                    std::chrono::duration<double, std::micro>(arrivals[i].at - arrivals[i - 1].at).count());
        }
        const auto writes = stamps->take();
        written += writes.size();
        for (std::size_t i = 1; i < writes.size(); ++i)
            gapsUs.push_back(std::chrono::duration<double, std::micro>(writes[i] - writes[i - 1]).count());
    }
    processor.stop(5000);
    const auto report = [&](std::vector<double> &gaps, const std::string &name) {
        std::sort(gaps.begin(), gaps.end());
        if (!gaps.empty()) {
            state.counters[name + "_min_us"] = gaps.front();
            state.counters[name + "_median_us"] = gaps[gaps.size() / 2];
            state.counters[name + "_p99_us"] = gaps[gaps.size() * 99 / 100];
            state.counters[name + "_max_us"] = gaps.back();
        }
    };
    if (!state.error_occurred())
        require(state, !gapsUs.empty(), "fewer than two frames were written: no gap to time");
    report(gapsUs, "gap");
    report(farGapsUs, "far_gap");
    state.counters["frames_written"] = static_cast<double>(written);
    state.counters["gaps_measured"] = static_cast<double>(gapsUs.size());
    state.counters["frames_arrived"] = static_cast<double>(arrived);
    state.counters["frames_late"] = static_cast<double>(late);
    state.counters["far_gaps_measured"] = static_cast<double>(farGapsUs.size());
    const std::string measured = " (every gap at the port; the far end timed " +
                                 std::to_string(farGapsUs.size()) + " of " + std::to_string(gapsUs.size()) +
                                 ")";
    state.SetLabel((state.range(0) ? "goal: 7 ms apart at the least (RS485 spacing)" : "goal: gap under 1 ms") +
                   measured);
    link.driver->stop(5000);
}
BENCHMARK(BM_FrameGapOnPty)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
