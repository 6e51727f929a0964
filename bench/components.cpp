// Cost of the sign pictures on the GUI thread: an EMS message rebuilt and painted, an MS4 picture
// painted at its window size, and ten pictures flashing every 400 ms (the share of one core, from
// the process CPU time over a run of the event loop).
#include "components/TBS4730LookUp.h"
#include "components/TEMIMimic.h"
#include "components/TEMSMimic.h"
#include "components/TMS3Mimic.h"
#include "components/TMS4FontLookUp.h"
#include "components/TMS4Mimic.h"
#include "support/Require.h"
#include "support/qt/QtTestApp.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::filesystem::path binDir = QUARNEL_BIN_DIR;
constexpr int flashInterval = 400;
constexpr int flashingPictures = 10;
constexpr int flashRunMs = 4000;

// With the pictures' character map and glyph font: without them they paint blank cells, and the
// figures would be of that.
struct Lookups {
    Lookups()
    {
        map.SetBS4730MapFile((binDir / "bs4730.fnt").string());
        font.SetMS4FontFile((binDir / "MS4Font.ini").string());
        if (map.GetBS4730MapFile().empty())
            problem = "no character map in " + (binDir / "bs4730.fnt").string();
        else if (font.GetMS4FontFile().empty() || !font.LoadErrors().empty())
            problem =
                "the MS4 font " + (binDir / "MS4Font.ini").string() + " did not load: " +
                (font.LoadErrors().empty() ? "it is not there or not a font" : font.LoadErrors().front());
    }
    TBS4730LookUp map;
    TMS4FontLookUp font;
    // Why they are not there; empty when they are.
    std::string problem;
};

Lookups &lookups()
{
    qtTestApp();
    static Lookups shared;
    return shared;
}

// The message sign at the forms' values (488 x 184), one line rebuilt and the window repainted.
void BM_EMSRebuildAndPaint(benchmark::State &state)
{
    if (!require(state, lookups().problem.empty(), lookups().problem)) // which makes the application first
        return;
    QWidget host;
    host.resize(600, 300);
    auto *ems = new TEMSMimic(&host);
    ems->SetBS4730Lookup(&lookups().map);
    ems->SetCellHSpacing(2);
    ems->SetCellVSpacing(2);
    host.show();
    const std::string texts[] = {"QUEUE AHEAD", "SLOW DOWN"};
    int i = 0;
    for (auto _ : state) {
        ems->SetLine(i % 4, texts[i % 2]);
        ems->repaint();
        ++i;
    }
    state.SetLabel("goal: under 2 ms");
}
BENCHMARK(BM_EMSRebuildAndPaint)->Unit(benchmark::kMicrosecond);

// The MS4 picture at the forms' size (252 x 188): four lines of glyphs and the lanterns.
void BM_MS4Paint(benchmark::State &state)
{
    if (!require(state, lookups().problem.empty(), lookups().problem)) // which makes the application first
        return;
    QWidget host;
    host.resize(400, 300);
    auto *ms4 = new TMS4Mimic(&host);
    ms4->SetMS4FontLookup(&lookups().font);
    host.show();
    ms4->SetStrText(1, "QUEUE");
    ms4->SetStrText(2, "AHEAD");
    ms4->SetStrText(3, "SLOW DOWN");
    ms4->SetStrText(4, "J12-J13");
    ms4->SetLanternsOn(TMS4Mimic::lanternsAmber);
    for (auto _ : state) {
        ms4->flashTick();
        ms4->repaint();
    }
    state.SetLabel("goal: under 2 ms");
}
BENCHMARK(BM_MS4Paint)->Unit(benchmark::kMicrosecond);

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Ten pictures of the four kinds, lanterns flashing on their own timers, shown in a window.
void BM_TenPicturesFlashing(benchmark::State &state)
{
    if (!require(state, lookups().problem.empty(), lookups().problem)) // which makes the application first
        return;
    QWidget host;
    host.resize(1400, 900);
    std::vector<TMimicFrame *> pictures;
    for (int i = 0; i < flashingPictures; ++i) {
        TMimicFrame *picture = nullptr;
        switch (i % 4) {
        case 0: {
            auto *ems = new TEMSMimic(&host);
            ems->SetBS4730Lookup(&lookups().map);
            ems->SetLine(0, "QUEUE AHEAD");
            ems->SetLanternsOn(true);
            picture = ems;
            break;
        }
        case 1: {
            auto *emi = new TEMIMimic(&host);
            emi->SetLanternState(TEMIMimic::lsAmber);
            picture = emi;
            break;
        }
        case 2: {
            auto *ms3 = new TMS3Mimic(&host);
            ms3->SetBS4730Lookup(&lookups().map);
            ms3->SetLine(0, "FOG");
            ms3->SetLanternState(TMS3Mimic::lsMS3Amber);
            picture = ms3;
            break;
        }
        default: {
            auto *ms4 = new TMS4Mimic(&host);
            ms4->SetMS4FontLookup(&lookups().font);
            ms4->SetStrText(1, "QUEUE");
            ms4->SetLanternsOn(TMS4Mimic::lanternsRed);
            picture = ms4;
            break;
        }
        }
        picture->move((i % 3) * 460, (i / 3) * 200);
        pictures.push_back(picture);
    }
    host.show();
    for (auto *picture : pictures)
        picture->FlasherSynch();
    double corePercent = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        QEventLoop loop;
        QTimer::singleShot(flashRunMs, &loop, &QEventLoop::quit);
        loop.exec();
        corePercent = (processCpuSeconds() - before) / (flashRunMs / 1000.0) * 100.0;
    }
    state.counters["core_percent"] = corePercent;
    state.counters["flash_ms"] = flashInterval;
    state.SetLabel("goal: under 2 % of a core");
}
BENCHMARK(BM_TenPicturesFlashing)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
