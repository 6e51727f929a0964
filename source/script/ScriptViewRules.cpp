/*
 * Pure functions that compose the script viewer's, prompts' and terminal's texts, choose which run
 * controls are enabled, and size and step the prompts' numbers. TerminalHistory is the only state
 * kept here: add, up and down move its position, and clear resets it.
 */
#include "script/ScriptViewRules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace scriptview {

namespace {

std::string format(const char *pattern, const std::string &name, int32_t value)
{
    char buffer[64];
    // The value appears twice, as signed decimal and as its unsigned bit pattern. With the
    // callers' pattern, 10 gives ": 10 (0aH)" and -1 gives ": -1 (ffffffffH)", which fits the
    // 64-byte buffer.
    std::snprintf(buffer, sizeof buffer, pattern, value, static_cast<uint32_t>(value));
    return name + buffer;
}

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Folder text in one form: slashes, no trailing separator, case kept.
std::string normalFolder(std::string folder)
{
    // Backslashes become slashes, so "C:\Scripts\" and "C:/Scripts" both end up as "C:/Scripts".
    std::replace(folder.begin(), folder.end(), '\\', '/');
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

std::string shownText(std::string_view text)
{
    if (text.size() <= longestShownText)
        return std::string(text);
    // A 2000-character text becomes its first 1024 characters plus "...", 1027 characters in all.
    return std::string(text.substr(0, longestShownText)) + "...";
}

std::string lineNodeText(int line, std::string_view text)
{
    char number[16];
    std::snprintf(number, sizeof number, "%4d", line);
    return std::string(number) + ": " + shownText(text);
}

std::string variableText(int index, int32_t value)
{
    const std::string name = std::string("@") + static_cast<char>('A' + index);
    return format(": %d (%0.2xH)", name, value);
}

std::string namedValueText(const std::string &name, int32_t value)
{
    return format(": %d (%0.2xH)", name, value);
}

std::string arrayElementName(const std::string &name, int index)
{
    return name + "[" + std::to_string(index) + "]";
}

std::string fileNameOfPath(const std::string &path)
{
    // Searching from the end, base() of the reverse iterator points just past the last separator,
    // or at the start when there is none. "a/b\c.scr" gives "c.scr", and a path ending in a
    // separator gives an empty name.
    const auto at = std::find_if(path.rbegin(), path.rend(), isSeparator);
    return std::string(at.base(), path.end());
}

std::string scriptNameFromPath(const std::string &path, const std::string &scriptFolder)
{
    const std::string folder = normalFolder(scriptFolder);
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    // With folder "C:/Scripts" and path "C:\Scripts\sub\x.scr", character 10 is a slash and the
    // prefix matches, so "sub\x.scr" is returned with the path's own separators.
    // "C:/ScriptsOld/x.scr" fails the slash test. The match is case-sensitive, and something must
    // follow the slash.
    if (!folder.empty() && native.size() > folder.size() + 1 && native[folder.size()] == '/' &&
        native.compare(0, folder.size(), folder) == 0)
        return path.substr(folder.size() + 1);
    return fileNameOfPath(path);
}

std::string runStateText(bool running, bool paused, bool stepping, bool autoRun)
{
    if (!running)
        return "Stopped";
    // Paused outranks stepping, which outranks auto-run.
    const char *how = paused ? "Paused" : stepping ? "Stepping" : autoRun ? "Auto" : "Idle";
    return std::string("Running (") + how + ")";
}

std::string elapsedText(int64_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    char buffer[48];
    // 3725 seconds gives 01:02:05. Hours do not wrap, so 90000 gives 25:00:00.
    std::snprintf(buffer, sizeof buffer, "Elapsed Time: %02lld:%02lld:%02lld",
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
    return buffer;
}

RunControls runControls(const RunState &s, bool scriptModeShown)
{
    RunControls c;
    if (!scriptModeShown)
        return c;
    // Run starts a loaded script, or during a run switches a non-auto run to auto. Step is off
    // while already stepping or when noStep is set.
    c.run = (!s.running && s.loaded) || (s.running && !s.autoRun);
    c.step = (!s.running && s.loaded) || (s.running && !s.stepping && !s.noStep);
    c.pause = s.loaded && !s.noStep;
    c.pauseDown = s.paused;
    c.pauseCaption = s.paused ? "UNPAUSE" : "PAUSE";
    c.halt = s.running;
    c.reset = !s.running && s.loaded;
    return c;
}

int inputDigits(int radix, int32_t maximum)
{
    switch (radix) {
    case 0:
        return 9;
    case 1:
        // Two hex digits cover 255 as FF, and three octal digits cover it as 377.
        return maximum <= 255 ? 2 : 4;
    case 2:
        return maximum <= 255 ? 3 : 6;
    default:
        return 0;
    }
}

int inputBase(int radix)
{
    switch (radix) {
    case 0:
        return 10;
    case 1:
        return 16;
    case 2:
        return 8;
    default:
        return 0;
    }
}

std::string inputRangeMessage(int32_t minimum, int32_t maximum)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "Entered value out of (%d-%d) range.\r\n\r\nError Code: (127)",
                  minimum, maximum);
    return buffer;
}

int stepTestStages(int value, int delta)
{
    const int next = value + delta;
    // The value wraps to the far end whatever the overshoot: 95 + 10 gives 1, not 6.
    if (next > 99)
        return 1;
    if (next < 1)
        return 99;
    return next;
}

SelectWidths selectWidths(int longestItem)
{
    // Each character past seven widens all three by 7. A longest item of 10 gives 102, 227 and
    // 134; seven or fewer keep 81, 206 and 113.
    const int d = 7 * (std::max(longestItem, 7) - 7);
    return {81 + d, 206 + d, 113 + d};
}

void TerminalHistory::add(const std::string &text)
{
    // A repeated text is not added again, but the position still returns to the newest entry.
    if (std::find(m_entries.begin(), m_entries.end(), text) == m_entries.end())
        m_entries.push_back(text);
    m_position = static_cast<int>(m_entries.size()) - 1;
}

std::string TerminalHistory::up()
{
    if (m_entries.empty())
        return {};
    // Right after add the position is at the newest entry, so the first up returns that entry
    // without moving; down then walks towards the oldest.
    if (m_position < static_cast<int>(m_entries.size()) - 1)
        ++m_position;
    return m_entries[m_position];
}

std::string TerminalHistory::down()
{
    if (m_entries.empty())
        return {};
    if (m_position > 0)
        --m_position;
    return m_entries[m_position];
}

void TerminalHistory::clear()
{
    m_entries.clear();
    m_position = 0;
}

} // namespace scriptview
