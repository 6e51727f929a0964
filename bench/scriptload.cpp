// A 10 MB script opened from the File menu as the engineer opens one: one line of 10 MB, which is
// refused with (215), 10 MB of short lines, 10 MiB of empty lines (line feeds only, carriage
// returns only) and 10 MiB of lines of blanks (a space on each, a space and a tab on each).
// Measured: the time until the window holds the script and its errors and the viewer has painted
// them, the longest stretch of it in which the window handled none of its events (a zero timer
// ticks whenever it does), and the peak memory the open took (the process's peak resident set over
// the open, less the resident set before it). Then a letter typed on the page of the line feeds
// (10,485,761 lines): the time until the page has handled it and the viewer has painted again.
// Goals: the one long line in no more time than the short lines; the empty lines in at most 3 x
// the time and 2 x the peak memory of the short lines, and the lines of blanks in at most 2 x that
// peak memory, measured side by side in the same run; no stretch over 250 ms; a letter within
// 250 ms.
#include "support/ProgramWindow.h"
#include "support/Require.h"

#include "forms/script/TFormScript.h"
#include "modes/ControlMatrix.h"
#include "widgets/UniformRowView.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace {

constexpr std::size_t scriptBytes = 10u * 1000 * 1000;
// The largest script file there is (platform::DataFile's limit): 10,485,760 line breaks.
constexpr std::size_t emptyLineCount = 10u * 1024 * 1024;
constexpr double timeGoal = 3.0;
constexpr double memoryGoal = 2.0;
constexpr double keyGoalMs = 250;

long statusKb(const char *field)
{
    std::ifstream status("/proc/self/status");
    const std::string key = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return -1;
}

// The peak resident set starts again from the present one (Linux: "5" to clear_refs), after the
// allocator has given back what earlier work freed, so that each open's peak is its own.
bool restartPeak()
{
    malloc_trim(0);
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    refs.close();
    return static_cast<bool>(refs);
}

// The line breaks of the text (a carriage return and a line feed together are one).
std::size_t lineBreaks(const std::string &text)
{
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++breaks;
    return breaks;
}

struct Opened {
    double ms = 0;
    double longestUnansweredMs = 0;
    double peakGrowthMB = -1;
    int rows = 0; // the viewer's rows
    std::string failure; // why there are no figures
};

// An open that left the viewer without the script timed nothing of it: the benchmark's error.
bool holdsScript(benchmark::State &state, const std::string &name, const Opened &opened, std::size_t breaks)
{
    return require(state, opened.failure.empty(), name + opened.failure) &&
           require(state, opened.rows > 0 && static_cast<std::size_t>(opened.rows) >= breaks, [&] {
               return name + "the viewer holds " + std::to_string(opened.rows) + " rows of a script of " +
                      std::to_string(breaks) + " line breaks";
           });
}

// The main window of a temporary program folder, shown, whose Open Script dialog answers big.scr;
// made is false when the benchmark has reported that the folder is not as the program's.
class Window {
public:
    explicit Window(benchmark::State &state)
    {
        made = createProgramWindow(state, program);
        // Without a folder of its own the script's relative path would be in the current folder.
        if (!made)
            return;
        TFormMain &w = *program.window;
        std::filesystem::create_directories(path.parent_path());
        w.m_fileDialog = [this](const TFormMain::FileDialogRequest &) { return path.string(); };
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        ticker.setInterval(0);
    }

    // Opens the text as the script from the File menu, until the viewer has painted it.
    Opened open(const std::string &text)
    {
        Opened result;
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
        file.close();
        if (!file) {
            result.failure = "cannot write " + path.string();
            return result;
        }
        TFormMain &w = *program.window;
        // The script opened before goes first (File > Close Script), so that an open has neither
        // its memory nor its clearing away.
        w.m_actions[ControlMatrix::actCloseScript]->trigger();
        QCoreApplication::processEvents();
        if (!restartPeak()) {
            result.failure = "cannot restart the peak resident set (/proc/self/clear_refs)";
            return result;
        }
        const long before = statusKb("VmRSS");
        ticker.start();
        clock.start();
        last = 0;
        longest = 0;
        w.m_actions[ControlMatrix::actOpenScript]->trigger();
        // The errors that the load posted, and the viewer painted with them.
        QCoreApplication::processEvents();
        w.FormScript->grab();
        result.ms = static_cast<double>(clock.elapsed());
        longest = std::max(longest, clock.elapsed() - last);
        ticker.stop();
        result.longestUnansweredMs = static_cast<double>(longest);
        const long peak = statusKb("VmHWM");
        result.rows = w.FormScript->nodeCount(0);
        if (before < 0 || peak < 0)
            result.failure = "cannot read the resident set from /proc/self/status";
        else
            result.peakGrowthMB = static_cast<double>(peak - before) / 1024.0;
        return result;
    }

    MainWindowFixture program;
    const std::filesystem::path path = program.folder.path() / "Data" / "Script" / "big.scr";
    bool made = false;

private:
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
};

void openThroughTheWindow(benchmark::State &state, const std::string &text, const char *goal)
{
    Window window(state);
    if (!window.made)
        return;
    double worst = 0;
    double peak = 0;
    const std::size_t breaks = lineBreaks(text);
    for (auto _ : state) {
        const Opened opened = window.open(text);
        if (!holdsScript(state, "", opened, breaks))
            return;
        worst = std::max(worst, opened.longestUnansweredMs);
        peak = std::max(peak, opened.peakGrowthMB);
    }
    state.counters["longest_unanswered_ms"] = worst;
    state.counters["peak_growth_MB"] = peak;
    state.SetLabel(goal);
}

std::string shortLines()
{
    std::string text;
    text.reserve(scriptBytes);
    for (int i = 0; text.size() < scriptBytes; ++i)
        text += i % 10 == 0 ? "REM block\r\n" : "@A := @A + " + std::to_string(i % 7) + "\r\n";
    return text;
}

void BM_OpenOneLineOf10MB(benchmark::State &state)
{
    openThroughTheWindow(state, "CLS " + std::string(scriptBytes - 4, 'x'),
                         "goal: no more time than BM_Open10MBOfShortLines, no stretch over 250 ms");
}
BENCHMARK(BM_OpenOneLineOf10MB)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Open10MBOfShortLines(benchmark::State &state)
{
    openThroughTheWindow(state, shortLines(),
                         "goal: no stretch over 250 ms (the short lines are the others' measure)");
}
BENCHMARK(BM_Open10MBOfShortLines)->Unit(benchmark::kMillisecond)->Iterations(1);

// Lines of this text, as many as fit in 10 MiB.
std::string repeatedLines(const std::string &line)
{
    std::string text;
    text.reserve(emptyLineCount);
    while (text.size() + line.size() <= emptyLineCount)
        text += line;
    return text;
}

// The short lines, the line feeds, the carriage returns and the two kinds of lines of blanks, one
// after the other in one window (after a small script, so that none pays for the viewer's first
// page), side by side.
void BM_Open10MBOfEmptyLines(benchmark::State &state)
{
    Window window(state);
    if (!window.made)
        return;
    const std::string lines = shortLines();
    const std::string lineFeeds(emptyLineCount, '\n');
    const std::string carriageReturns(emptyLineCount, '\r');
    const std::string spaces = repeatedLines(" \n");
    const std::string spaceTabs = repeatedLines(" \t\n");
    const std::string warmUpText = "REM warm-up\r\n@A := 1\r\n";
    if (!holdsScript(state, "warm-up: ", window.open(warmUpText), lineBreaks(warmUpText)))
        return;
    Opened shortOpen, lf, cr, space, spaceTab;
    for (auto _ : state) {
        shortOpen = window.open(lines);
        lf = window.open(lineFeeds);
        cr = window.open(carriageReturns);
        space = window.open(spaces);
        spaceTab = window.open(spaceTabs);
    }
    const std::pair<std::string, const Opened *> opens[] = {
        {"short", &shortOpen}, {"lf", &lf}, {"cr", &cr}, {"space", &space}, {"spacetab", &spaceTab}};
    const std::string *texts[] = {&lines, &lineFeeds, &carriageReturns, &spaces, &spaceTabs};
    for (std::size_t i = 0; i < std::size(opens); ++i)
        if (!holdsScript(state, opens[i].first + ": ", *opens[i].second, lineBreaks(*texts[i])))
            return;
    for (const auto &[name, open] : opens) {
        state.counters[name + "_ms"] = open->ms;
        state.counters[name + "_peak_MB"] = open->peakGrowthMB;
        state.counters[name + "_unanswered_ms"] = open->longestUnansweredMs;
        if (open != &shortOpen) {
            state.counters[name + "_time_x"] = open->ms / std::max(shortOpen.ms, 1.0);
            state.counters[name + "_memory_x"] = open->peakGrowthMB / std::max(shortOpen.peakGrowthMB, 1.0);
        }
    }
    state.counters["goal_time_x"] = timeGoal;
    state.counters["goal_memory_x"] = memoryGoal;
    double longest = 0;
    for (const auto &open : opens)
        longest = std::max(longest, open.second->longestUnansweredMs);
    state.counters["longest_unanswered_ms"] = longest;
    const auto withinMemory = [&](const Opened &open) {
        return open.peakGrowthMB >= 0 && open.peakGrowthMB <= memoryGoal * shortOpen.peakGrowthMB;
    };
    const bool met = lf.ms <= timeGoal * shortOpen.ms && cr.ms <= timeGoal * shortOpen.ms &&
                     withinMemory(lf) && withinMemory(cr) && withinMemory(space) && withinMemory(spaceTab);
    double load = 0;
    ::getloadavg(&load, 1);
    state.counters["load_1min"] = load;
    state.SetLabel(
        std::string("goal: the empty lines within 3 x the time and 2 x the peak memory of the short "
                    "lines, the lines of blanks within 2 x their peak memory: ") +
        (met ? "met" : "MISSED"));
}
BENCHMARK(BM_Open10MBOfEmptyLines)->Unit(benchmark::kMillisecond)->Iterations(1);

// Letters typed on the page of 10 MiB of line feeds, each until the page has handled it and the
// viewer has painted again.
void BM_LetterKeyOnAPageOf10MLines(benchmark::State &state)
{
    Window window(state);
    if (!window.made)
        return;
    if (const Opened opened = window.open(std::string(emptyLineCount, '\n'));
        !require(state, opened.failure.empty(), opened.failure))
        return;
    TFormScript &viewer = *window.program.window->FormScript;
    UniformRowView *page = viewer.scriptTree(0);
    if (!require(state, page && viewer.nodeCount(0) == static_cast<int>(emptyLineCount) + 1,
                 "the page did not load"))
        return;
    viewer.ShowLine(0, 0);
    page->setFocus();
    double worst = 0;
    for (auto _ : state)
        for (const char letter : {'a', 'q', 'z', 's'}) {
            QElapsedTimer clock;
            clock.start();
            const auto key = static_cast<int>(Qt::Key_A) + (letter - 'a');
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(letter)));
            QCoreApplication::sendEvent(page, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(QChar(letter)));
            QCoreApplication::sendEvent(page, &release);
            QCoreApplication::processEvents();
            viewer.grab();
            worst = std::max(worst, static_cast<double>(clock.elapsed()));
        }
    state.counters["rows"] = viewer.nodeCount(0);
    state.counters["worst_letter_ms"] = worst;
    state.counters["goal_ms"] = keyGoalMs;
    state.SetLabel(std::string("goal: a letter within 250 ms: ") + (worst <= keyGoalMs ? "met" : "MISSED"));
}
BENCHMARK(BM_LetterKeyOnAPageOf10MLines)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
