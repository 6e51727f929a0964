#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The script viewer's, the script prompts' and the terminal's rules, without any window: the texts
// they compose, which run controls are enabled, how the prompts check and step their numbers, and the
// terminal's statement history. The windows ask these and show the answer.
namespace scriptview {

inline constexpr const char *noFile = "Script File";
inline constexpr const char *newScriptCaption = "Script 1";
inline constexpr int maximumMessages = 2000;
inline constexpr int maximumTerminalLines = 2000;
// A press closer than this to a script tree's left edge toggles the breakpoint of the line.
inline constexpr int breakpointMargin = 25;

// The most of a script line, or of an error text naming a token of one, that a window shows: a
// longer text shows its first longestShownText characters and "...". A loaded line is at most 255
// characters; laying out a line of megabytes, which the fixed-width viewer cuts at its edge anyway,
// would hold the window for minutes.
inline constexpr std::size_t longestShownText = 1024;
std::string shownText(std::string_view text);
// A tree node: the 1-based line number right-aligned in four characters, ": ", the line's text
// (as shownText gives it).
std::string lineNodeText(int line, std::string_view text);
// "@A: %d (%0.2xH)" for variable 0 .. 25.
std::string variableText(int index, int32_t value);
// "%s: %d (%0.2xH)": a counter or one array element by name.
std::string namedValueText(const std::string &name, int32_t value);
// "name[k]" for array element k.
std::string arrayElementName(const std::string &name, int index);

// The name under which a script is shown: its path below the script folder when it lies there, else
// its file name. The folder is compared as a whole path, not by length alone.
std::string scriptNameFromPath(const std::string &path, const std::string &scriptFolder);
// The file name of a path (after the last slash or backslash).
std::string fileNameOfPath(const std::string &path);

inline constexpr const char *ipNotConfigured = "IP & Port NOT Configured";
inline constexpr const char *runningTotal = " Running Total";

// "Running (Paused)" and the like; "Stopped" when no run is in progress.
std::string runStateText(bool running, bool paused, bool stepping, bool autoRun);
// "Elapsed Time: hh:mm:ss".
std::string elapsedText(int64_t seconds);

// What the main window knows of the run, and the run controls it enables from that.
struct RunState {
    bool running = false;
    bool autoRun = false;
    bool stepping = false;
    bool paused = false;
    bool loaded = false;
    bool noStep = false;
};
struct RunControls {
    bool run = false;
    bool step = false;
    bool pause = false;
    bool pauseDown = false;
    bool halt = false;
    bool reset = false;
    const char *pauseCaption = "PAUSE";
};
// scriptModeShown: a script mode (SCR, IP_SCR) with the viewer shown; otherwise everything is off.
RunControls runControls(const RunState &state, bool scriptModeShown);

// The script viewer's page list for script index i: the pages needed so that page i exists.
// Index jumps (a sub-script loaded before its predecessor's first line) fill the gap.
inline int pagesNeeded(int currentPages, int script)
{
    return script < currentPages ? currentPages : script + 1;
}

// INPUT: the number of characters of the number box for a radix (0 decimal, 1 hex, 2 octal) and
// maximum; 0 for another radix (the box keeps its previous form).
int inputDigits(int radix, int32_t maximum);
// The base of a radix code (10, 16 or 8); 0 for another code.
int inputBase(int radix);
// "Entered value out of (%d-%d) range.\r\n\r\nError Code: (127)".
std::string inputRangeMessage(int32_t minimum, int32_t maximum);

// The answers of the prompts.
inline constexpr int32_t answerCancelled = -2;
inline constexpr int32_t answerTimedOut = -1;

// The stages dialog: one step up or down, past 99 to 1 and below 1 to 99.
int stepTestStages(int value, int delta);

// The selection dialog's widths for its longest item: combo box, dialog, button left.
struct SelectWidths {
    int combo;
    int dialog;
    int buttonLeft;
};
SelectWidths selectWidths(int longestItem);

// The terminal's statement history: each text once, oldest first; the arrow keys walk it.
class TerminalHistory {
public:
    // Adds a text unless an equal one is there; the position goes to the newest entry.
    void add(const std::string &text);
    // Up: one entry towards the newest (stays there); empty when there is no history.
    std::string up();
    // Down: one entry towards the oldest (stays at the first).
    std::string down();
    void clear();
    const std::vector<std::string> &entries() const { return m_entries; }
    int position() const { return m_position; }

private:
    std::vector<std::string> m_entries;
    int m_position = 0;
};

} // namespace scriptview
