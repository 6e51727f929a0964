/*
 * Turns the flag words and counts of a platform::CommProperties into captioned rows of text for
 * the port grid. Each bit field is checked against a fixed table of Name pairs. listOf,
 * wrappedList and withoutLastSeparator join the names of the set bits with ", " and split long
 * lists into further columns. describeCommProperties builds the rows in a fixed order.
 * commPropertiesColumnCount then gives the number of value columns that the widest row needs.
 */
#include "core/base/CommPropertiesText.h"

#include <algorithm>
#include <initializer_list>

using namespace platform;

namespace {

// A flag bit and its display text. A name is listed when bits & bit is non-zero, so a list follows
// the order of its initializer list, not the order of the bits.
struct Name {
    uint32_t bit;
    const char *text;
};

// Used both to join names and as the tail that withoutLastSeparator strips, so both uses must stay
// the same string.
constexpr const char *separator = ", ";

// The names of the set bits, each followed by ", ".
std::string listOf(uint32_t bits, std::initializer_list<Name> names)
{
    // Empty when none of the listed bits is set.
    std::string text;
    for (const Name &n : names)
        if (bits & n.bit)
            text += std::string(n.text) + separator;
    return text;
}

std::string withoutLastSeparator(std::string text)
{
    const std::string tail(separator);
    // Only a trailing ", " is removed. An empty text, or one that does not end in it, comes back
    // unchanged.
    if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
        text.resize(text.size() - tail.size());
    return text;
}

// A list that always holds its first group in the first column and goes on into further columns
// when a name would take the text past the cell limit.
std::vector<std::string> wrappedList(uint32_t bits, std::initializer_list<Name> first,
                                     std::initializer_list<Name> further)
{
    std::vector<std::string> columns;
    // The first group is joined without any length check, so its column can pass the limit.
    std::string text = listOf(bits, first);
    for (const Name &n : further) {
        if (!(bits & n.bit))
            continue;
        const std::string name(n.text);
        // The test counts the name but not the separator after it, so a cell can end up to two
        // characters past the limit. With every capability bit set, the first group gives 48
        // characters. "Set XON/XOFF" (12) would make 60, so a second column starts. "Interval
        // timeouts" and "Total timeouts" bring that column to 49, and "Special 16 bit mode" then
        // opens a third.
        if (text.size() + name.size() <= commPropertiesCellLimit) {
            text += name + separator;
        } else {
            // A column pushed here keeps its trailing separator, so the list reads on into the
            // next column. Only the final column loses it.
            columns.push_back(text);
            text = name + separator;
        }
    }
    // With no bits set this is a single empty column, so a row never has zero values.
    columns.push_back(withoutLastSeparator(text));
    return columns;
}

std::string queueText(uint32_t bytes, const char *whenZero)
{
    // A count of 0 shows the given word instead of a number.
    return bytes == 0 ? std::string(whenZero) : std::to_string(static_cast<int>(bytes));
}

std::string maxBaudText(uint32_t maxBaud)
{
    static constexpr Name rates[] = {
        {baud075, "75bps"},      {baud110, "110bps"},
        {baud134_5, "134.5bps"}, {baud150, "150bps"},
        {baud300, "300bps"},     {baud600, "600bps"},
        {baud1200, "1200bps"},   {baud1800, "1800bps"},
        {baud2400, "2400bps"},   {baud4800, "4800bps"},
        {baud7200, "7200bps"},   {baud9600, "9600bps"},
        {baud14400, "14.4Kbps"}, {baud19200, "19.2Kbps"},
        {baud38400, "38.4Kbps"}, {baud56k, "56Kbps"},
        {baud128k, "128Kbps"},   {baud115200, "115.2Kbps"},
        {baud57600, "57.6Kbps"}, {baudUser, "Programmable baud rates available"},
    };
    // The match is by equality, so a value with several bits set, or with none, falls through to
    // "unrecognised". Order in the table does not change the result.
    for (const Name &r : rates)
        if (maxBaud == r.bit)
            return r.text;
    return "unrecognised";
}

} // namespace

// Always eleven rows, in the order of the grid's rows 1 to 11.
std::vector<CommPropertiesRow> describeCommProperties(const CommProperties &p)
{
    std::vector<CommPropertiesRow> rows;
    rows.push_back({"Maximum Tx Queue", {queueText(p.maxTxQueue, "none")}});
    rows.push_back({"Maximum Rx Queue", {queueText(p.maxRxQueue, "none")}});
    rows.push_back({"Maximum Baud Rate", {maxBaudText(p.maxBaud)}});
    // The five handshake and checking names always stay in the first column, and only the later
    // names wrap.
    rows.push_back({"Capabilities", wrappedList(p.provCapabilities,
                                                {{pcfDtrDsr, "DTR/DSR"},
                                                 {pcfRtsCts, "RTS/CTS"},
                                                 {pcfRlsd, "RLSD"},
                                                 {pcfParityCheck, "Parity check"},
                                                 {pcfXonXoff, "XON/XOFF"}},
                                                {{pcfSetXChar, "Set XON/XOFF"},
                                                 {pcfIntTimeouts, "Interval timeouts"},
                                                 {pcfTotalTimeouts, "Total timeouts"},
                                                 {pcf16BitMode, "Special 16 bit mode"},
                                                 {pcfSpecialChars, "Special character support"}})});
    // The first column keeps its final separator: the second one goes on from it.
    rows.push_back({"Settable Parameters",
                    {listOf(p.settableParams, {{spParity, "Parity"},
                                               {spBaud, "Baud"},
                                               {spDataBits, "Data bits"},
                                               {spStopBits, "Stop bits"},
                                               {spHandshaking, "Handshaking"}}),
                     withoutLastSeparator(
                         listOf(p.settableParams, {{spParityCheck, "Parity check"}, {spRlsd, "RLSD"}}))}});
    // There is no entry for 1800 or 7200 baud.
    rows.push_back({"Settable Baud Rates", wrappedList(p.settableBaud,
                                                       {{baud075, "75bps"},
                                                        {baud110, "110bps"},
                                                        {baud134_5, "134.5bps"},
                                                        {baud150, "150bps"},
                                                        {baud300, "300bps"},
                                                        {baud600, "600bps"}},
                                                       {{baud1200, "1200bps"},
                                                        {baud2400, "2400bps"},
                                                        {baud4800, "4800bps"},
                                                        {baud9600, "9600bps"},
                                                        {baud14400, "14.4Kbps"},
                                                        {baud19200, "19.2Kbps"},
                                                        {baud38400, "38.4Kbps"},
                                                        {baud56k, "56Kbps"},
                                                        {baud57600, "57.6Kbps"},
                                                        {baud115200, "115.2Kbps"},
                                                        {baud128k, "128Kbps"},
                                                        {baudUser, "programmable"}})});
    rows.push_back({"Settable Data bits",
                    {withoutLastSeparator(listOf(p.settableData, {{dataBits5, "5"},
                                                                  {dataBits6, "6"},
                                                                  {dataBits7, "7"},
                                                                  {dataBits8, "8"},
                                                                  {dataBits16, "16"},
                                                                  {dataBits16X, "wide path"}}))}});
    // Stop bits and parity both come from settableStopParity. Each row picks its own bits out of
    // that one word.
    rows.push_back(
        {"Settable Stop bits",
         {withoutLastSeparator(
             listOf(p.settableStopParity, {{stopBits10, "1"}, {stopBits15, "1.5"}, {stopBits20, "2"}}))}});
    rows.push_back({"Settable Parity",
                    {withoutLastSeparator(listOf(p.settableStopParity, {{parityNone, "none"},
                                                                        {parityOdd, "odd"},
                                                                        {parityEven, "even"},
                                                                        {parityMark, "mark"},
                                                                        {paritySpace, "space"}}))}});
    rows.push_back({"Current Tx Queue", {queueText(p.currentTxQueue, "Unavailable")}});
    rows.push_back({"Current Rx Queue", {queueText(p.currentRxQueue, "Unavailable")}});
    return rows;
}

// Zero for no rows. The Settable Parameters row always holds two values, so for the output of
// describeCommProperties the result is at least 2.
std::size_t commPropertiesColumnCount(const std::vector<CommPropertiesRow> &rows)
{
    std::size_t count = 0;
    for (const CommPropertiesRow &row : rows)
        count = std::max(count, row.values.size());
    return count;
}
