#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class StaticSign;

// The message rules of the text signs (EMS, and the text parts of the MS3 and MS4), shared by their
// set dialogs and by the main window that sends what they compose:
// - the operator text is a list of lines, each followed by CR LF;
// - inside a line "#" with two hexadecimal digits stands for one character code, the pound sign for
//   a plain "#" (the multi-message splitter turns the text into sign lines);
// - a line must neither begin nor end with a blank;
// - the text sent is upper-cased (ASCII letters only) when Tx Caps is set; previews always are.
// A stored message is recalled by its number C0..EF; the sign receives the number less C0.
// The MS4 form (pictograms, test pictures) builds on these functions beside this file.
namespace TextSignMessage {

// ---- Lines and text -----------------------------------------------------------------------------

inline constexpr const char *lineEnd = "\r\n";
// Shown when OK finds a line that begins or ends with a blank.
inline constexpr const char *blankEdgesMessage =
    "Input messages with leading or trailing space(s) are not allowed!";

// The text with the ASCII letters a..z upper-cased; every other byte kept.
std::string toUpperAscii(const std::string &text);
// True when the line is not empty and begins or ends with a blank.
bool hasBlankEdge(const std::string &line);
// True when none of the lines has a blank edge (empty lines pass).
bool linesValid(const std::vector<std::string> &lines);
// Each line followed by CR LF, in order (empty lines included).
std::string joinLines(const std::vector<std::string> &lines);
// The operator text split into sign lines by the multi-message splitter's rules (each LF ends a
// line, CR dropped, "#HH" the code HH, a lone "#" dropped, the pound sign "#"; text after the last
// LF is no line; at most 16 lines).
std::vector<std::string> splitLines(const std::string &text);

// Which edit lines the composing dialogs offer: lines 1 and 2 always (while not recalling), a
// further line only when the sign type has that many lines.
bool isLineEnabled(int line, int signLines, bool recall);
// The edit line that the edit key moves to from the focused one (1-based): the next one the sign
// has, else line 1. maxLines is the number of edit lines of the dialog.
int nextEditLine(int focusedLine, int signLines, int maxLines);
// The lines of a composed text: lines 1 and 2 always, a further line when the sign type has more
// lines than its number less one (line 3 when above 2, line 4 when above 3).
std::string composeLines(const std::vector<std::string> &editLines, int signLines);

// ---- Stored messages (recall) ---------------------------------------------------------------------

inline constexpr int firstRecallNumber = 0xC0; // shown as C0, a blank stored message
inline constexpr int lastRecallNumber = 0xEF;  // shown as EF
inline constexpr int defaultRecallNumber = firstRecallNumber;

bool isValidRecallNumber(int number);
// The number kept within C0..EF (a value outside becomes the nearest bound).
int clampRecallNumber(int number);
// One step of the number's spinner (+1 or -1), wrapping from EF to C0 and from C0 to EF.
int stepRecallNumber(int number, int step);
// The byte sent for a stored message: the low byte of number + 64, 0 for C0 to 47 for EF. A number
// outside C0..EF is first kept within it, so the sign is never asked for a message it cannot hold.
uint8_t recallCode(int number);
// The stand-in text of a recalled message in the previews: "SIGN TEST" over "MESSAGE" for C1..EF,
// two empty lines for C0.
std::string recallPlaceholder(int number);

// ---- Special characters ---------------------------------------------------------------------------

// The codes the composing dialogs offer, in list order; the EMS and MS3 dialogs offer all seven,
// the MS4 dialogs the first four (0x80..0x83).
inline constexpr std::array<uint8_t, 7> specialCharacterCodes = {0x80, 0x81, 0x82, 0x83, 0x90, 0x91, 0x92};
inline constexpr int ms4SpecialCharacterCount = 4;
// The text a special character inserts into a line: "#" and two upper-case hex digits ("#80").
std::string escapeText(uint8_t code);
// The list item of a special character: " 0x" and two upper-case hex digits (" 0x80").
std::string specialCharacterItemText(uint8_t code);
// The glyph's dots: 7 rows of 5, read from the character map's 35 bytes per code, row after row,
// non-zero = lit. False outside the rows and columns.
inline constexpr int glyphRows = 7;
inline constexpr int glyphColumns = 5;
inline constexpr int glyphBytes = glyphRows * glyphColumns;
bool isGlyphDotLit(const uint8_t *glyph, int row, int column);

// ---- Fixed messages -------------------------------------------------------------------------------

enum class FixedMessage { Blank, SignalUnderTest, TestPattern1, TestPattern2 };
// The items of the fixed message lists, in list order.
inline constexpr std::array<const char *, 4> fixedMessageItems = {"(blank)", "SIGNAL UNDER TEST",
                                                                  "TEST PATTERN 1", "TEST PATTERN 2"};
// The choice of a list text; a text that is no item is Blank.
FixedMessage fixedMessageFromText(const std::string &text);
// A test pattern line: the pattern's code escape ("#90" or "#91") repeated width times.
std::string testPatternLine(FixedMessage pattern, int width);

// The EMS composer's four edit lines after a fixed message, from the sign picture's characters per
// line and lines (width, pictureLines) and the type's line count; test patterns keep the lines the
// type does not have.
std::array<std::string, 4> emsFixedMessage(FixedMessage message, int width, int pictureLines, int signLines,
                                           const std::array<std::string, 4> &current);
// The width an MS3 test pattern fills: the characters per line, less 4 on a two-line type and less
// 6 otherwise while the indicator part is shown beside the text.
int ms3FixedMessageWidth(int charsPerLine, int signLines, bool indicatorShown);
// The MS3 dialogs' three edit lines after a fixed message.
std::array<std::string, 3> ms3FixedMessage(FixedMessage message, int width, int signLines,
                                           const std::array<std::string, 3> &current);

// ---- Display state of the two-part signs ------------------------------------------------------------

// As the MS3 and MS4 dialogs give it and the main window records it after a SET.
enum DisplayState : int { displayNone = 0, displayTextAndEmi = 1, displayTextOnly = 2, displayEmiOnly = 3 };

// The MS3 display state: text only without an indicator aspect or lanterns; with one, indicator
// only when there is no text to show (no recall and all lines empty, or the blank stored message
// C0), else both.
int ms3DisplayState(bool indicatorChosen, bool recall, int recallNumber,
                    const std::vector<std::string> &lines);

// The message lanterns byte of an MS3 Normal SET: the Msg Lanterns box, but 0 when the indicator
// shows a drive code or its own lanterns.
uint8_t ms3MessageLanterns(bool msgLanterns, int driveCode, bool amber, bool red);
// The same for the integrated indicator: only with the blank aspect (SAC 1).
uint8_t ms3IntMessageLanterns(bool msgLanterns, int sac);
inline constexpr int blankSac = 1;

// ---- Per-device message memory --------------------------------------------------------------------

// Which device a remembered message belongs to: its RS485 address, or for a device configured by IP
// its address and port text. Every address 0..255 and every name has a slot of its own.
struct MessageMemoryKey {
    std::string name; // empty for a device known by its RS485 address
    int address = 0;

    static MessageMemoryKey byAddress(int address) { return {"", address}; }
    static MessageMemoryKey byName(const std::string &name) { return {name, 0}; }
    // The key of a configured device: its name when it has one, else its address.
    static MessageMemoryKey of(const StaticSign &sign);

    bool operator<(const MessageMemoryKey &other) const
    {
        return name != other.name ? name < other.name : address < other.address;
    }
    bool operator==(const MessageMemoryKey &other) const = default;
};

// What the EMS and MS3 dialogs remember for a device.
struct TextSlot {
    std::array<std::string, 4> lines;
    int number = defaultRecallNumber;
    bool recall = false;
};

// The memory of a composing dialog: one slot per device, created empty on first use. It lives only
// in memory and is emptied by the main window's CLEAR command for the sign. The slot in use is the
// one of the device loaded last.
template <class Slot> class MessageMemory {
public:
    void select(const MessageMemoryKey &key) { m_current = key; }
    const MessageMemoryKey &selected() const { return m_current; }
    Slot &current() { return m_slots[m_current]; }
    Slot &at(const MessageMemoryKey &key) { return m_slots[key]; }
    // The slot of a device, or null when nothing was remembered for it.
    const Slot *find(const MessageMemoryKey &key) const
    {
        const auto it = m_slots.find(key);
        return it == m_slots.end() ? nullptr : &it->second;
    }
    // Every slot back to its empty state.
    void clear() { m_slots.clear(); }
    size_t size() const { return m_slots.size(); }

private:
    std::map<MessageMemoryKey, Slot> m_slots;
    MessageMemoryKey m_current;
};

} // namespace TextSignMessage
