/*
 * Renders the event viewer, the log filter dialog and the log file viewer in typical states and
 * saves each one as a gallery image through saveToGallery. recordScriptEvents fills the shared
 * event store for mode 8 with five events of different states, one of which has three sub-events.
 * The event viewer is shot three times: empty, filled, and then collapsed with a column and the
 * tree hidden. The store singleton is destroyed before and after that block, so its events reach
 * neither the later shots nor other tests.
 */
#include "forms/tools/TFormEvent.h"
#include "forms/tools/TFormFilter.h"
#include "forms/tools/TFormResults.h"

#include "core/events/EventListManager.h"
#include "core/log/LogDisplayer.h"
#include "core/log/LogFilterFlag.h"
#include "core/log/Logger.h"
#include "forms/tools/EventLinkOpener.h"
#include "forms/tools/TEventGrid.h"
#include "support/FakeLogView.h"
#include "support/TempProgramFolder.h"
#include "support/qt/Gallery.h"
#include "support/qt/QtTestApp.h"
#include "support/qt/ScriptedMessageBox.h"

#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Refuses every link, so no gallery shot can start a program.
class NoOpener : public EventLinkOpener {
public:
    bool openLink(const EventLink &, std::string &) override { return false; }
};

void recordScriptEvents()
{
    EventListManager *store = EventListManager::getInstance();
    // One row per event: text, state, additional info, progress (-1 where there is none) and how
    // many sub-events to attach.
    const struct {
        const char *text;
        int32_t state;
        const char *info;
        int32_t progress;
        int subEvents;
    } events[] = {
        {"Script started", EVENT_INFORMATION, "", -1, 0},
        {"Aspect test of EMI 042", EVENT_IN_PROGRESS, "http://intranet/tests/emi042.html", 60, 3},
        {"Status request", EVENT_OK, "", 100, 0},
        {"Lantern fault reported", EVENT_ERROR, "/tmp/lantern.txt", -1, 0},
        {"Reply time-out, retried", EVENT_WARNING, "", 0, 0},
    };
    // The third timestamp field goes up by one for each event, so the five rows carry increasing
    // times.
    int second = 0;
    for (const auto &e : events) {
        auto event = std::make_shared<EventLog>(8, e.text, DateTimestamp(10, 15, second++, 250), e.state,
                                                e.info, e.progress);
        // Sub-event 3 (k == 2) stays in progress at 30 and the others are OK at 100, so the shot
        // shows a partly finished step.
        for (int k = 0; k < e.subEvents; ++k)
            event->addSubEvent(SubEventLog("Aspect " + std::to_string(k + 1) + " checked",
                                           DateTimestamp(10, 15, 1, 0), k == 2 ? EVENT_IN_PROGRESS : EVENT_OK,
                                           "", k == 2 ? 30 : 100));
        // Recorded under mode 8, the mode the window is switched to below.
        store->addEvent(8, event);
    }
}

TEST(EventsGallery, WindowsInTheirMainStates)
{
    qtTestApp();
    // Removes any events an earlier test left in the singleton store.
    EventListManager::destroyInstance();
    ScriptedMessageBox boxes;
    NoOpener opener;
    {
        TFormEvent window(&boxes, &opener);
        window.AddAlwaysOnTopItem();
        window.SetMode(8);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(saveToGallery(window, "event_viewer_empty"));
        recordScriptEvents();
        // A single EventAdded call stands in for all five recordings before the next shot.
        window.EventAdded(0);
        // Grid rows count from 1 and include sub-event rows; the first event has none, so row 2 is
        // the second event.
        window.GridOfMode(8)->selectGridRow(2);
        EXPECT_TRUE(saveToGallery(window, "event_viewer_script_events"));
        window.ActionContractAllExecute();
        // Column 2 is STATE in the grid's heading order.
        window.ActionHideColumnsExecute(2);
        window.ActionShowHideEventTreeExecute();
        // Lets the splitter and column changes lay out before the image is taken.
        QApplication::processEvents();
        EXPECT_TRUE(saveToGallery(window, "event_viewer_tree_hidden_contracted"));
    }
    EventListManager::destroyInstance();

    {
        // An empty pointer: the displayer and the logger get no notification receiver in this
        // shot.
        auto sink = std::shared_ptr<NotificationSink>();
        FakeLogView view;
        LogDisplayer displayer(&view, sink);
        Logger logger(&displayer, sink, nullptr);
        // One flag filter and one command filter are turned off, so the dialog shows some boxes
        // unchecked.
        logger.storeFlagFilter(LF_TX, false);
        logger.storeCiFilter(0x47, false);
        TFormFilter filter(nullptr, &logger);
        filter.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&filter));
        EXPECT_TRUE(saveToGallery(filter, "log_filter"));
    }

    {
        TempProgramFolder folder;
        const auto log = folder.path() / "SCR_2026_12_15_10_15_00(1).LOG";
        std::ofstream out(log, std::ios::binary);
        // Forty identical TX lines whose seconds run from 10 to 49; i % 50 never wraps because i
        // stays below 40.
        for (int i = 0; i < 40; ++i)
            out << "10:15:" << (10 + i % 50)
                << ".25  TX  RS485  EMI  Status Request  042  22 42 00 00 60\r\n";
        // Closed before loading, so the viewer reads the complete file.
        out.close();
        TFormResults viewer(&boxes);
        viewer.LoadLogFile(log.string());
        viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        EXPECT_TRUE(saveToGallery(viewer, "log_viewer"));
    }
}

} // namespace
