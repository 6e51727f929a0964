// The event viewer's full rebuild: one notification rewrites the grid of the event's mode whole,
// here the largest grid the store allows (100 events with 100 sub-events each, 10,100 rows).
#include "core/events/EventListManager.h"
#include "forms/tools/EventLinkOpener.h"
#include "forms/tools/TEventGrid.h"
#include "forms/tools/TFormEvent.h"
#include "support/Require.h"
#include "support/qt/QtTestApp.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

class NoOpener : public EventLinkOpener {
public:
    bool openLink(const EventLink &, std::string &) override { return false; }
};

constexpr int modeScript = 8;

void BM_EventViewerFullRebuild(benchmark::State &state)
{
    qtTestApp();
    EventListManager::destroyInstance();
    NoOpener opener;
    TFormEvent window(nullptr, &opener);
    window.SetMode(modeScript);
    window.show();
    EventListManager *store = EventListManager::getInstance();
    uint64_t last = 0;
    for (std::size_t e = 0; e < EventListManager::maxEventsPerMode; ++e) {
        auto event = std::make_shared<EventLog>(modeScript, "Aspect test " + std::to_string(e),
                                                DateTimestamp(10, 0, 0, 0), EVENT_IN_PROGRESS,
                                                e % 2 ? "http://intranet/report.html" : "", 50);
        for (std::size_t s = 0; s < EventLog::maxSubEvents; ++s)
            event->addSubEvent(SubEventLog("Aspect " + std::to_string(s), DateTimestamp(10, 0, 1, 0),
                                           EVENT_OK, "", s % 3 ? 100 : -1));
        last = store->addEvent(modeScript, event);
    }
    window.EventAdded(last);
    for (auto _ : state) {
        window.EventUpdated(last);
        QApplication::processEvents();
    }
    const int rows = window.GridOfMode(modeScript)->model().rowCount();
    state.counters["rows"] = rows;
    // The largest grid has every event and every sub-event a row; fewer were not rebuilt.
    const auto stored = EventListManager::maxEventsPerMode * (1 + EventLog::maxSubEvents);
    require(state, static_cast<std::size_t>(rows) == stored,
            "the grid holds " + std::to_string(rows) + " rows, not the " + std::to_string(stored) +
                " stored");
    EventListManager::destroyInstance();
    state.SetLabel("goal: under 100 ms");
}
BENCHMARK(BM_EventViewerFullRebuild)->Unit(benchmark::kMillisecond);

} // namespace
