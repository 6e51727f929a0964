/*
 * Turns one mode's events from the event store into grid rows, then navigates and exports them.
 * buildRows gives each event's row a span and each sub-event's row its parent grid row.
 * previousEvent, nextEvent and upOneLevel move the selection using only those two fields, and
 * gridText flattens the rows to clipboard text.
 */
#include "core/events/EventGridRows.h"

#include "core/events/EventListManager.h"

#include <algorithm>

namespace EventGrid {

const std::array<const char *, columnCount> &headings()
{
    static const std::array<const char *, columnCount> texts = {
        " EVENT ID", " TIME", " STATE", " DESCRIPTION", " ADDITIONAL INFO", " PROGRESS"};
    return texts;
}

const std::array<int, columnCount> &initialWidths()
{
    static const std::array<int, columnCount> widths = {60, 70, 70, 190, 100, 70};
    return widths;
}

const std::array<const char *, pageCount> &pageNames()
{
    static const std::array<const char *, pageCount> names = {
        "Control Mode", "IP Mode",        "LCC Simulation Mode", "Diag Mode",
        "Test Mode",    "Monitor Mode",   "IP Monitor Mode",     "HDLC Monitor Mode",
        "Script Mode",  "IP Script Mode", "Replay Mode",         "System"};
    return names;
}

int pageOfMode(int mode)
{
    // Modes 0 to 10 map to the page of the same number; negatives and anything from 11 up, such as
    // 12, land on page 11.
    return mode >= 0 && mode < systemPage ? mode : systemPage;
}

int modeOfPage(int page)
{
    // The inverse for pages 0 to 10; the root's -1 and page 11 give mode 11.
    return page >= 0 && page < systemPage ? page : systemMode;
}

std::string htmlEscape(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string additionalInfoCell(const std::string &info)
{
    if (info.empty())
        return "N/A";
    // Escaping keeps quotes and angle brackets in the info from ending the href attribute.
    return "<A href=\"" + htmlEscape(info) + "\">Click Here</A>";
}

bool showsProgressBar(int32_t progress)
{
    return progress >= 0 && progress <= 100;
}

namespace {

template <class Item> void fillCells(Row &row, const Item &item, const std::string &idText)
{
    row.state = item.getState();
    row.progress = item.getProgress();
    row.link = item.getAdditionalInfo();
    row.cells[0] = idText;
    row.cells[1] = item.getTimeText();
    row.cells[2] = item.getStateText();
    row.cells[3] = "   " + item.getDescription();
    row.cells[4] = additionalInfoCell(row.link);
    // Progress such as -1 or 150 shows N/A instead of a number.
    row.cells[5] = showsProgressBar(row.progress) ? std::to_string(row.progress) : "N/A";
}

} // namespace

std::vector<Row> buildRows(const EventListManager &store, int mode)
{
    std::vector<Row> rows;
    const uint64_t count = store.getEventCount(mode);
    for (uint64_t position = 0; position < count; ++position) {
        const std::shared_ptr<EventLog> event = store.getEvent(mode, static_cast<std::size_t>(position));
        if (!event)
            continue;
        // The 1-based grid row this event takes, captured before its sub-events are appended so
        // that they can point back to it.
        const int eventRow = static_cast<int>(rows.size()) + 1;
        rows.emplace_back();
        // Ids are shown one-based: id 0 reads 1.
        fillCells(rows.back(), *event, std::to_string(event->getId() + 1));
        // Sub-events are read one by one; one dropped meanwhile is left out.
        std::vector<std::shared_ptr<SubEventLog>> subEvents;
        const std::size_t subCount = event->getSubEventCount();
        subEvents.reserve(subCount);
        for (std::size_t k = 0; k < subCount; ++k)
            if (std::shared_ptr<SubEventLog> subEvent = event->getSubEventAt(k))
                subEvents.push_back(std::move(subEvent));
        if (subEvents.empty())
            continue;
        // Example: an event at grid row 4 with two sub-events gets span 3, covering rows 4 to 6.
        rows[eventRow - 1].span = static_cast<int>(subEvents.size()) + 1;
        for (const auto &subEvent : subEvents) {
            Row row;
            row.subEvent = true;
            row.parent = eventRow;
            fillCells(row, *subEvent, "   " + std::to_string(static_cast<int64_t>(subEvent->getIndex()) + 1));
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

namespace {

const Row *rowAt(const std::vector<Row> &rows, int gridRow)
{
    if (gridRow < 1 || gridRow > static_cast<int>(rows.size()))
        return nullptr;
    return &rows[static_cast<std::size_t>(gridRow) - 1];
}

} // namespace

int previousEvent(const std::vector<Row> &rows, int currentRow)
{
    const int r = std::max(currentRow, 2);
    const Row *row = rowAt(rows, r);
    // Only an event row has a previous event; from a sub-event it returns 0.
    if (!row || row->subEvent)
        return 0;
    const Row *before = rowAt(rows, r - 1);
    if (!before)
        return 0;
    // The row above is the last sub-event of an event, or an event on its own.
    const int step = before->subEvent ? rowAt(rows, before->parent)->span : 1;
    return r - step;
}

int nextEvent(const std::vector<Row> &rows, int currentRow)
{
    const int r = std::max(currentRow, 1);
    const Row *row = rowAt(rows, r);
    if (!row || row->subEvent)
        return 0;
    // An event's span skips its sub-events: from row 1 with span 3 the next event is row 4, or 0
    // past the last row.
    const int reached = r + row->span;
    return rowAt(rows, reached) ? reached : 0;
}

int upOneLevel(const std::vector<Row> &rows, int currentRow)
{
    // From a sub-event the answer is its event's grid row; from an event or a missing row it is 0.
    const Row *row = rowAt(rows, std::max(currentRow, 1));
    return row && row->subEvent ? row->parent : 0;
}

std::string gridText(const std::vector<Row> &rows, const std::array<bool, columnCount> &shown)
{
    std::string text;
    // addLine takes a column-to-text function, so the heading and each data row share the same
    // column filtering and separators.
    auto addLine = [&](auto cellOf) {
        if (!text.empty())
            text += "\r\n";
        bool first = true;
        for (int c = 0; c < columnCount; ++c) {
            // Column 0 is written whatever shown[0] holds, in line with the id column not being
            // hideable.
            if (c != 0 && !shown[static_cast<std::size_t>(c)])
                continue;
            if (!first)
                text += '\t';
            text += cellOf(c);
            first = false;
        }
    };
    addLine([](int c) { return std::string(headings()[static_cast<std::size_t>(c)]); });
    for (const Row &row : rows)
        addLine([&row](int c) { return row.cells[static_cast<std::size_t>(c)]; });
    return text;
}

} // namespace EventGrid
