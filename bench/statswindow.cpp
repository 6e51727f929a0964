// The statistics window's one-second tick as the shown window pays it: every grid of all eleven
// pages rebuilt from the counters, then the events that follow it handled (the shown page
// repainted), with every count non-zero, both attempt blocks and the illegal control byte list
// open and the four aspect lists open with every aspect failed.
#include "support/TempProgramFolder.h"
#include "support/qt/QtTestApp.h"

#include "core/catalogue/ConfigurationManager.h"
#include "core/settings/Configuration.h"
#include "forms/status/TFormStatistics.h"
#include "statistics/CommsStatistics.h"
#include "statistics/EMI94xxStatistics.h"
#include "statistics/EMIStatistics.h"
#include "statistics/HDLCStatistics.h"
#include "statistics/MS3Statistics.h"
#include "statistics/MS4Statistics.h"
#include "statistics/TPRStatistics.h"
#include "support/Require.h"
#include "widgets/StringGrid.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using State = StatisticsWindowState;

// Counts one failure on the given list counter of device 1, then fails every aspect from 0 to
// aspectCount - 1, so that page's aspect list opens with every aspect in it.
template <class Stats> void failEveryAspect(int listCounter)
{
    Stats *stats = Stats::getInstance();
    stats->increment(1, listCounter);
    for (int aspect = 0; aspect < Stats::aspectCount; ++aspect)
        stats->incrementAspect(1, aspect);
}

// Raises every counter of device 1 by one, so no grid cell of any page shows a zero.
void fillEveryCounter()
{
    CommsStatistics *comms = CommsStatistics::getInstance();
    for (int event = 0; event < CommsStatistics::eventCount; ++event)
        comms->increment(1, event);
    for (int code = 0; code < CommsStatistics::messageCount; ++code)
        comms->incrementMessage(1, static_cast<uint8_t>(code));
    // Both attempt tables are filled for each attempt number 0 to attemptCount - 1.
    for (int n = 0; n < CommsStatistics::attemptCount; ++n) {
        comms->incrementReplyAttempt(1, n);
        comms->incrementFailureAttempt(1, n);
    }
    for (int code = 0; code < HDLCStatistics::lineCount; ++code)
        HDLCStatistics::getInstance()->increment(1, code);
    for (int i = 0; i < TPRStatistics::counterCount; ++i)
        TPRStatistics::getInstance()->increment(1, i);
    failEveryAspect<EMIStatistics>(EMIStatistics::AspectTestFailures);
    failEveryAspect<MS3Statistics>(MSCounters::AspectTestFailures);
    failEveryAspect<MS4Statistics>(MSCounters::AspectTestFailures);
    failEveryAspect<EMI94xxStatistics>(EMI94xxStatistics::AspectTestFailures);
}

void BM_StatisticsWindowTick(benchmark::State &state)
{
    // The Qt application must exist before any widget is made.
    qtTestApp();
    TempProgramFolder folder;
    const std::string catalogue = std::string(QUARNEL_SOURCE_DIR) + "/assets/files/quarnel.csv";
    // The catalogue is copied into a temporary program folder and loaded from there; if it cannot
    // be installed or loaded, the benchmark stops with an error that names the catalogue.
    if (!require(state,
                 folder.install(catalogue, "quarnel.csv") &&
                     ConfigurationManager::getInstance()->load((folder.path() / "quarnel.csv").string()),
                 "the catalogue " + catalogue + " did not load"))
        return;
    Configuration::getInstance()->setSerialRetries(CommsStatistics::attemptCount - 1);
    fillEveryCounter();
    TFormStatistics window(nullptr);
    window.show();
    // These releases on the comms, EMI, MS3, MS4 and EMI94xx pages open those pages' expandable
    // lists, so every tick rebuilds them at their fullest.
    for (int row : {4, 25, 52})
        window.GridRowReleased(State::pageComStats, row);
    window.GridRowReleased(State::pageEmi, 10);
    window.GridRowReleased(State::pageMs3, 27);
    window.GridRowReleased(State::pageMs4, 27);
    window.GridRowReleased(State::pageEmi94xx, 9);
    // One tick before counting, so the grids already have the rows of the opened lists and the
    // counted cells match what each measured tick rebuilds.
    window.StatTimerTimer();
    int cells = 0;
    // Rows times columns, summed over every grid of the window, is reported as a counter so the
    // tick time can be read against how much was rebuilt.
    for (StringGrid *grid : window.m_grids)
        cells += grid->cells().rowCount() * grid->cells().columnCount();
    // Handles the events left from show() and the first tick before timing starts, so the first
    // timed iteration does not pay for the window's first paint.
    QCoreApplication::processEvents();
    for (auto _ : state) {
        // A timed tick rebuilds every grid and then handles the repaint that the rebuild causes.
        window.StatTimerTimer();
        QCoreApplication::processEvents();
    }
    state.counters["cells"] = cells;
    state.SetLabel("goal: a few ms per tick");
}
BENCHMARK(BM_StatisticsWindowTick)->Unit(benchmark::kMillisecond);

} // namespace
