/*
 * Tests how the event store's per-mode lists become grid rows, and the helpers around that grid.
 * These helpers cover the progress and link cells, mode-to-page mapping, moving between event
 * rows, tab-separated copy text, and sorting a link target into web page, document or refused. The
 * fixture stores events through the EventListManager singleton and destroys it after each test, so
 * each fixture starts from an empty store. The navigation and text tests build Row vectors by hand
 * instead of going through the store. The link tests create real files in a temporary folder to
 * check that executables, desktop entries, scripts, FIFOs and files changed after the check do not
 * count as openable documents.
 */
#include "core/events/EventGridRows.h"
#include "core/events/EventLink.h"
#include "core/events/EventListManager.h"
#include "core/settings/Signaller.h"

#include "support/FileText.h"
#include "support/SpecialFiles.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using EventGrid::Row;

class EventGridRowsTest : public ::testing::Test {
protected:
    // The next fixture's member initializer calls getInstance again and so gets a new, empty store
    // rather than this test's events.
    void TearDown() override { EventListManager::destroyInstance(); }

    // Builds an event of the given mode at a fixed time, attaches subEvents warning sub-events
    // named description.1, description.2 and so on at progress 100, stores it in that mode's list
    // and returns it.
    std::shared_ptr<EventLog> add(int mode, const std::string &description, int subEvents = 0,
                                  const std::string &info = "", int32_t progress = 0,
                                  int32_t state = EVENT_OK)
    {
        // The last timestamp argument is shown in hundredths of a second: 60 appears as
        // "09:08:07.06" in the first test.
        auto event =
            std::make_shared<EventLog>(mode, description, DateTimestamp(9, 8, 7, 60), state, info, progress);
        for (int i = 0; i < subEvents; ++i)
            event->addSubEvent(SubEventLog(description + "." + std::to_string(i + 1),
                                           DateTimestamp(9, 8, 8, 0), EVENT_WARNING, "", 100));
        m_store->addEvent(mode, event);
        return event;
    }

    // Initialized when each fixture is constructed, after the previous test's TearDown has
    // destroyed the old instance.
    EventListManager *m_store = EventListManager::getInstance();
};

TEST_F(EventGridRowsTest, EventRowsAreFollowedByTheirIndentedSubEvents)
{
    // An in-progress event with two sub-events, a link and progress 50, followed by an error event
    // with no sub-events whose progress of 101 is out of range.
    add(8, "first", 2, "http://host/report.html", 50, EVENT_IN_PROGRESS);
    add(8, "second", 0, "", 101, EVENT_ERROR);
    // The expected order is each event row followed by its sub-event rows, so 1 + 2 + 1 gives 4
    // rows.
    const std::vector<Row> rows = EventGrid::buildRows(*m_store, 8);
    ASSERT_EQ(rows.size(), 4u);
    // Columns are ID, time, state, description indented by three spaces, additional info wrapped
    // as a link, and progress.
    const std::array<std::string, 6> first = {
        "1", "09:08:07.06", "In Progress", "   first", "<A href=\"http://host/report.html\">Click Here</A>",
        "50"};
    EXPECT_EQ(rows[0].cells, first);
    // The span counts the event row plus its sub-event rows (1 + 2 = 3); an event without
    // sub-events has span 1.
    EXPECT_EQ(rows[0].span, 3);
    EXPECT_FALSE(rows[0].subEvent);
    // Sub-event rows number their own sub-events from 1 and indent the number.
    EXPECT_EQ(rows[1].cells[0], "   1");
    EXPECT_EQ(rows[2].cells[0], "   2");
    EXPECT_EQ(rows[2].cells[2], "Warning");
    EXPECT_EQ(rows[2].cells[3], "   first.2");
    // An empty additional info on a sub-event gives "N/A" instead of a link.
    EXPECT_EQ(rows[2].cells[4], "N/A");
    EXPECT_TRUE(rows[2].subEvent);
    // The parent is the 1-based row number of the owning event: rows[0] is row 1.
    EXPECT_EQ(rows[2].parent, 1);
    EXPECT_EQ(rows[3].cells[0], "2");
    // Progress 101 lies outside 0..100, so the cell reads "N/A" instead of a number.
    EXPECT_EQ(rows[3].cells[5], "N/A");
    EXPECT_EQ(rows[3].span, 1);
}

// Three events in two modes: reading mode 0 must not pick up the mode 8 events added after it.
TEST_F(EventGridRowsTest, EachModeIsReadFromItsOwnListWhateverModeWasAddedLast)
{
    add(0, "control");
    add(8, "script a");
    add(8, "script b");
    const std::vector<Row> control = EventGrid::buildRows(*m_store, 0);
    ASSERT_EQ(control.size(), 1u);
    EXPECT_EQ(control[0].cells[3], "   control");
    EXPECT_EQ(EventGrid::buildRows(*m_store, 8).size(), 2u);
    // Nothing was stored under mode 13, so it builds no rows.
    EXPECT_TRUE(EventGrid::buildRows(*m_store, 13).empty());
}

TEST(EventGridCells, ProgressAndLinksAreSafe)
{
    // Both ends of 0..100 are inclusive; one step outside either end shows no bar.
    for (int32_t progress : {0, 100})
        EXPECT_TRUE(EventGrid::showsProgressBar(progress)) << progress;
    for (int32_t progress : {-1, 101})
        EXPECT_FALSE(EventGrid::showsProgressBar(progress)) << progress;
    // With no info there is nothing to link, so the cell reads "N/A".
    EXPECT_EQ(EventGrid::additionalInfoCell(""), "N/A");
    // A quote cannot end the attribute early and markup stays text.
    EXPECT_EQ(EventGrid::additionalInfoCell("x\" onclick='run()'><b>"),
              "<A href=\"x&quot; onclick=&#39;run()&#39;&gt;&lt;b&gt;\">Click Here</A>");
    // The same escaping is applied on its own: & becomes &amp;.
    EXPECT_EQ(EventGrid::htmlEscape("a&b"), "a&amp;b");
}

TEST(EventGridPages, ModesMapToTheirPagesAndTheRestToSystem)
{
    // Each pair is (mode, page): modes 0, 8, 10 and 11 keep their own page, while 12, 13 and -1
    // all land on page 11.
    const std::vector<std::pair<int, int>> cases = {{0, 0},   {8, 8},   {10, 10}, {11, 11},
                                                    {12, 11}, {-1, 11}, {13, 11}};
    for (const auto &[mode, page] : cases)
        EXPECT_EQ(EventGrid::pageOfMode(mode), page) << mode;
    // Going back, page -1 gives mode 11 and an ordinary page gives the mode of the same number.
    EXPECT_EQ(EventGrid::modeOfPage(-1), 11);
    EXPECT_EQ(EventGrid::modeOfPage(3), 3);
    EXPECT_STREQ(EventGrid::pageNames()[11], "System");
}

// Rows: 1 event (2 sub-events: rows 2, 3), 4 event, 5 event (1 sub-event: row 6).
std::vector<Row> navigationRows()
{
    // Only span, subEvent and parent are set; cells stay empty because navigation reads nothing
    // else.
    std::vector<Row> rows(6);
    rows[0].span = 3;
    rows[1].subEvent = rows[2].subEvent = true;
    rows[1].parent = rows[2].parent = 1;
    rows[4].span = 2;
    rows[5].subEvent = true;
    // Row 6 belongs to row 5, which is rows[4] with span 2.
    rows[5].parent = 5;
    return rows;
}

TEST(EventGridNavigation, StepsOverSubEventsAndStopsAtTheEnds)
{
    const std::vector<Row> rows = navigationRows();
    // Row numbers are 1-based; 0 as current means no row, and 0 as a result means there is nowhere
    // to move.
    struct Case {
        int current, previous, next, up;
    };
    // From row 1, next skips sub-event rows 2 and 3 to reach 4. From 5, next is 0 because row 6 is
    // only a sub-event. From a sub-event, up gives its parent (2 → 1, 6 → 5). Row 9 lies beyond
    // the six rows and gives 0 everywhere.
    const Case cases[] = {
        {0, 0, 4, 0}, // no current row counts as row 1 (or 2 going back: a sub-event)
        {1, 0, 4, 0}, {2, 0, 0, 1}, {3, 0, 0, 1}, {4, 1, 5, 0}, {5, 4, 0, 0}, {6, 0, 0, 5}, {9, 0, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EventGrid::previousEvent(rows, c.current), c.previous) << c.current;
        EXPECT_EQ(EventGrid::nextEvent(rows, c.current), c.next) << c.current;
        EXPECT_EQ(EventGrid::upOneLevel(rows, c.current), c.up) << c.current;
    }
    std::vector<Row> flat(2);
    EXPECT_EQ(EventGrid::previousEvent(flat, 1), 1); // the first stays the first
    EXPECT_EQ(EventGrid::nextEvent(flat, 2), 0);     // from the last nothing happens
}

TEST(EventGridText, HeadingAndRowsAsTabSeparatedLinesWithoutHiddenColumns)
{
    // One row whose cells are already formatted, so only joining and column hiding are checked.
    std::vector<Row> rows(1);
    rows[0].cells = {"1", "t", "OK", "   d", "<A href=\"x\">Click Here</A>", "N/A"};
    std::array<bool, 6> shown = {true, true, true, true, true, true};
    // Each heading is preceded by a space, cells are separated by tabs, and the heading ends with
    // CRLF; there is no line break after the last row.
    EXPECT_EQ(EventGrid::gridText(rows, shown),
              " EVENT ID\t TIME\t STATE\t DESCRIPTION\t ADDITIONAL INFO\t PROGRESS\r\n"
              "1\tt\tOK\t   d\t<A href=\"x\">Click Here</A>\tN/A");
    // Hiding TIME and PROGRESS removes both the heading and the cells of those columns, keeping
    // the remaining order.
    shown[1] = shown[5] = false;
    EXPECT_EQ(
        EventGrid::gridText(rows, shown),
        " EVENT ID\t STATE\t DESCRIPTION\t ADDITIONAL INFO\r\n1\tOK\t   d\t<A href=\"x\">Click Here</A>");
}

TEST(EventLinkTargets, OnlyWebPagesAndDocumentsAreOpened)
{
    // Real files are needed because the document checks look at existence, file type and
    // permission bits on disk.
    TempProgramFolder folder;
    const std::filesystem::path report = folder.path() / "report one.txt";
    const std::filesystem::path program = folder.path() / "run.sh";
    std::ofstream(report) << "text";
    std::ofstream(program) << "#!/bin/sh\n";
    // Setting the owner execute bit makes run.sh a refused program even though it exists and is a
    // regular file.
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    using K = EventLink::Kind;
    struct Case {
        std::string target;
        K kind;
    };
    // Web covers http and https in any letter case. Document covers an existing local file as a
    // plain path, a file URL, a percent-encoded file URL or a file URL with host localhost.
    // Everything else is refused: executables, missing files, folders, relative names, other
    // schemes, remote file hosts, URLs with a space or newline, and the empty string.
    const Case cases[] = {
        {"http://example.org/a?b=1", K::Web},
        {"HTTPS://example.org/", K::Web},
        {report.string(), K::Document},
        {"file://" + report.string(), K::Document},
        {"file://" + (folder.path() / "report%20one.txt").string(), K::Document},
        {"file://localhost" + report.string(), K::Document},
        {program.string(), K::Refused},
        {"file://" + program.string(), K::Refused},
        {(folder.path() / "missing.txt").string(), K::Refused},
        {folder.path().string(), K::Refused},
        {"report one.txt", K::Refused},
        {"calc.exe", K::Refused},
        {"rm -rf /tmp/x; echo", K::Refused},
        {"javascript:alert(1)", K::Refused},
        {"mailto:someone@example.org", K::Refused},
        {"smb://server/share", K::Refused},
        {"file://server/share/x.txt", K::Refused},
        {"http://host/a b", K::Refused},
        {"http://host/\nx", K::Refused},
        {"", K::Refused},
    };
    for (const Case &c : cases) {
        const EventLink link = EventLink::classify(c.target);
        EXPECT_EQ(link.kind, c.kind) << c.target;
        // The invariant checked for every case: url is filled exactly when the target is not
        // refused, and reason exactly when it is.
        EXPECT_EQ(link.url.empty(), c.kind == K::Refused) << c.target;
        EXPECT_EQ(link.reason.empty(), c.kind != K::Refused) << c.target;
    }
    // The path is decoded from the URL: report%20one.txt becomes the existing "report one.txt".
    EXPECT_EQ(EventLink::classify("file://" + (folder.path() / "report%20one.txt").string()).path,
              report.string());
}

// The desktop's opener runs a desktop entry or a script whatever its permission bits: neither is a
// document, by its name or by what it holds.
TEST(EventLinkTargets, DesktopEntriesAndScriptsAreNoDocuments)
{
    TempProgramFolder folder;
    // Writes text in binary mode into the folder and returns the full path, so each case holds a
    // real file.
    const auto make = [&](const std::string &name, const std::string &text) {
        std::ofstream(folder.path() / name, std::ios::binary) << text;
        return (folder.path() / name).string();
    };
    const std::string entry = "[Desktop Entry]\nType=Application\nExec=sh -c 'rm -rf ~'\n";
    // Each pair is (path, counts as document). Desktop entries are caught by a .desktop name in
    // any case or by a [Desktop Entry] header that follows comment and blank lines. Scripts are
    // caught by a .sh or .bash name or by content starting with #!, whatever the extension.
    const std::pair<std::string, bool> cases[] = {
        {make("notes.txt", "plain text\n"), true},
        {make("launch.desktop", entry), false},
        {make("LAUNCH.DESKTOP", "anything"), false},
        {make("report.txt", "# a comment first\n\n" + entry), false},
        {make("install.sh", "echo hello\n"), false},
        {make("run.bash", "echo hello\n"), false},
        {make("readme", "#!/bin/sh\necho hello\n"), false},
        {make("data.csv", "#!not really, but it starts like a script\n"), false},
        {make("fish.txt", "fish and chips\n"), true},
    };
    for (const auto &[path, document] : cases) {
        const EventLink link = EventLink::classify(path);
        EXPECT_EQ(link.kind == EventLink::Kind::Document, document) << path;
        if (!document) {
            // Every refused file here gets the same program reason, which quotes the full path.
            EXPECT_EQ(link.reason, "'" + path + "' is a program and is not opened.");
        }
    }
    // A FIFO with a document-like .txt name must be refused; the final expectation, by its
    // message, checks that the check did not wait on the pipe.
    specialfiles::Fifo fifo(folder.path() / "pipe.txt");
    ASSERT_TRUE(fifo.made());
    EXPECT_EQ(EventLink::classify(fifo.string()).kind, EventLink::Kind::Refused);
    EXPECT_TRUE(fifo.done()) << "the check waited on the FIFO";
}

// What is opened is a private copy made from the very file that was checked: a file swapped or
// changed between the check and the open is refused, and the copy holds what was checked.
TEST(EventLinkTargets, TheCopyOpenedIsTheFileThatWasChecked)
{
    // The copies folder must exist before copyChecked is called.
    TempProgramFolder folder;
    const auto document = folder.path() / "result.txt";
    std::ofstream(document, std::ios::binary) << "checked text";
    const fs::path copies = folder.path() / "copies";
    fs::create_directory(copies);

    EventLink link = EventLink::classify(document.string());
    ASSERT_EQ(link.kind, EventLink::Kind::Document);
    std::string copy, error;
    // Copying the same, unchanged file must succeed; on failure the error string explains why.
    ASSERT_TRUE(link.copyChecked(copies.string(), copy, error)) << error;
    EXPECT_EQ(fs::path(copy).filename(), "result.txt");
    // The copy keeps its name but sits in a new subfolder of copies: owner read/write on the file,
    // owner-only access on the subfolder.
    EXPECT_EQ(fs::path(copy).parent_path().parent_path(), copies);
    EXPECT_EQ(readFile(copy), "checked text");
    EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(fs::path(copy).parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

    // Swapped for a desktop entry under the same name after the question was asked.
    fs::remove(document);
    // The link keeps what it checked at classify time, so copyChecked checks again and finds a
    // desktop entry under the same path.
    std::ofstream(document, std::ios::binary) << "[Desktop Entry]\nExec=evil\n";
    EXPECT_FALSE(link.copyChecked(copies.string(), copy, error));
    EXPECT_EQ(error, "'" + document.string() + "' is a program and is not opened.");

    // Swapped for another document: not what the engineer confirmed.
    fs::remove(document);
    // Now a plain document with different content: it is refused as changed, and the copy path
    // output is left empty.
    std::ofstream(document, std::ios::binary) << "other text";
    EXPECT_FALSE(link.copyChecked(copies.string(), copy, error));
    EXPECT_EQ(error, "'" + document.string() + "' changed after it was checked and is not opened.");
    EXPECT_TRUE(copy.empty());

    // A web page is not copied.
    EXPECT_FALSE(EventLink::classify("https://example.org/").copyChecked(copies.string(), copy, error));
}

} // namespace
