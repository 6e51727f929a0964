#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the SET, STATUS REQUEST, TEST and REQUEST TEST RESULT commands offer the engineer and how a
// choice turns into what is sent, apart from the windows that ask.
namespace commandChoices {

// Which parts of a two-part sign (MS3, MS4) a SET shows.
enum Part : int { partNone = 0, partBoth = 1, partText = 2, partIndicator = 3 };

// The stored messages a recall can reach; a code above the limit gets a blank message instead.
constexpr int emsRecallLimit = 47;
constexpr int ms3RecallLimit = 12;
inline bool recallsStoredMessage(uint8_t code, int limit)
{
    return code <= limit;
}

// The parts of a two-part sign to choose from: the text part ("EMS" on an MS3, "TEXT" on an MS4),
// the indicator part, and "BOTH" where the command can ask both.
std::vector<std::string> partItems(bool ms4, bool withBoth);

// The set dialog's caption for the part chosen (the item's position), and the part code it gives.
struct TwoPartCaption {
    std::string caption;
    int part = partNone;
};
TwoPartCaption twoPartCaption(int choice, bool ms4);

// The test parameters of a message sign, in the order the selection lists them.
const std::vector<std::string> &testParameterItems();
constexpr const char *testParameterCaption = "Select Test Parameter";

// The multi-message data of operator text for a sign of that many lines: the text is split into
// lines and each line below the count becomes a page. An empty text gives the blank message.
std::string multiMessageData(const std::string &text, int lines);

} // namespace commandChoices
