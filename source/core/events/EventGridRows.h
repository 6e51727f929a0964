#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class EventListManager;

// What the event viewer shows, as plain data: the pages of its tree, the six columns of its grids
// and the rows of one mode's grid, built from the event store. Row numbers here count as the grid
// does: row 0 is the heading, the first event is row 1.
namespace EventGrid {

constexpr int columnCount = 6;
constexpr int pageCount = 12;
// The page of mode 11 and of every code without a page of its own (12 included).
constexpr int systemPage = 11;
constexpr int systemMode = 11;
// The event id column cannot be hidden; the other five can (tags 1 to 5).
constexpr int firstHideableColumn = 1;
constexpr int descriptionColumn = 3;
constexpr int additionalInfoColumn = 4;
constexpr int progressColumn = 5;

const std::array<const char *, columnCount> &headings();
const std::array<int, columnCount> &initialWidths();
// The tree's node texts, page by page ("Control Mode" .. "System").
const std::array<const char *, pageCount> &pageNames();
constexpr const char *rootName = "Event Viewer";

// The page that shows a mode's events.
int pageOfMode(int mode);
// The mode a page stands for when it is selected (the root and no selection: pass -1, giving 11).
int modeOfPage(int page);

// Text made safe to stand inside HTML, attribute values included.
std::string htmlEscape(const std::string &text);
// The additional-information cell: "N/A" for none, else a "Click Here" anchor to the text.
std::string additionalInfoCell(const std::string &info);
// Progress 0 to 100 is drawn as a bar; anything else reads "N/A".
bool showsProgressBar(int32_t progress);

struct Row {
    bool subEvent = false;
    int32_t state = 0;
    int32_t progress = 0;
    // Column texts as the clipboard takes them (the additional information keeps its markup; the
    // description carries its three leading blanks).
    std::array<std::string, columnCount> cells;
    // The additional-information text itself, empty when there is none.
    std::string link;
    // An event with sub-events spans its own row and theirs; every other row spans 1.
    int span = 1;
    // The grid row of a sub-event's event; 0 for an event.
    int parent = 0;
};

// The rows of the mode's list in the store, oldest event first, each followed by its sub-events.
// Positions that yield no event are skipped.
std::vector<Row> buildRows(const EventListManager &store, int mode);

// Navigation over a grid whose rows 1 .. nextFreeRow - 1 hold the rows given (rows[0] is grid
// row 1). Each gives the row to select, or 0 for nothing to do.
int previousEvent(const std::vector<Row> &rows, int currentRow);
int nextEvent(const std::vector<Row> &rows, int currentRow);
int upOneLevel(const std::vector<Row> &rows, int currentRow);

// The grid as tab-separated text, heading first, rows ended by CR LF between them; the columns
// that are hidden are left out.
std::string gridText(const std::vector<Row> &rows, const std::array<bool, columnCount> &shown);

} // namespace EventGrid
