/*
 * Turns the engineer's choices for two-part signs and message-sign commands into list items,
 * dialog captions and encoded multi-message data. The positions partItems lists (text part, EMI,
 * BOTH) are the positions twoPartCaption reads.
 */
#include "modes/CommandChoices.h"

#include "comms/codec/MultiMessageDecoder.h"
#include "comms/codec/MultiMessageEncoder.h"

namespace commandChoices {

std::vector<std::string> partItems(bool ms4, bool withBoth)
{
    std::vector<std::string> items{ms4 ? "TEXT" : "EMS", "EMI"};
    if (withBoth)
        items.emplace_back("BOTH");
    return items;
}

// Example: choice 2 with ms4 false gives "Set MS3 Sign - EMI & EMS" and partBoth. Any position
// outside 0..2, such as -1, gives the bare sign caption and partNone.
TwoPartCaption twoPartCaption(int choice, bool ms4)
{
    const std::string sign = ms4 ? "Set MS4 Sign" : "Set MS3 Sign";
    const std::string text = ms4 ? "TEXT" : "EMS";
    switch (choice) {
    case 0:
        return {sign + " - " + text + " only", partText};
    case 1:
        return {sign + " - EMI only", partIndicator};
    case 2:
        return {sign + " - EMI & " + text, partBoth};
    default:
        return {sign, partNone};
    }
}

const std::vector<std::string> &testParameterItems()
{
    static const std::vector<std::string> items{"0x00 TEST 1", "0x01 END TEST 2", "0x02 START TEST 2",
                                                "0x03 INCREMENT TEST 2"};
    return items;
}

std::string multiMessageData(const std::string &text, int lines)
{
    MultiMessageDecoder decoder(lines);
    MultiMessageEncoder encoder(lines);
    decoder.splitText(text);
    // A line index the decoder reports as missing is skipped, so it adds no page.
    for (int i = 0; i < lines; ++i) {
        std::string line;
        if (decoder.getLine(i, line))
            encoder.addPage(line);
    }
    return encoder.encode();
}

} // namespace commandChoices
