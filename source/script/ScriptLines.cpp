#include "script/ScriptLines.h"

#include <algorithm>

bool ScriptLines::holdsText(std::string_view text)
{
    return text.find_first_not_of(" \t") != std::string_view::npos;
}

void ScriptLines::Room::add(std::string_view text)
{
    const bool blank = !text.empty() && !holdsText(text);
    if (blank && !(m_afterBlank && text == m_blank)) {
        ++m_blankRuns;
        m_blankCharacters += text.size();
    } else if (!blank && !text.empty()) {
        ++m_textLines;
        m_textCharacters += text.size();
    }
    m_afterBlank = blank;
    m_blank = blank ? text : std::string_view();
}

void ScriptLines::reserve(const Room &room)
{
    m_text.reserve(m_text.size() + room.m_textCharacters);
    m_stored.reserve(m_stored.size() + room.m_textLines);
    m_executable.reserve(m_executable.size() + room.m_textLines);
    m_blankText.reserve(m_blankText.size() + room.m_blankCharacters);
    m_blankRuns.reserve(m_blankRuns.size() + room.m_blankRuns);
}

void ScriptLines::append(std::string_view text)
{
    if (text.empty()) {
        ++m_count;
        return;
    }
    if (holdsText(text)) {
        m_stored.push_back({m_count, static_cast<uint32_t>(m_text.size())});
        m_executable.push_back(false);
        m_text.append(text);
        ++m_count;
        return;
    }
    // The same blanks as the line before: one more line of its run.
    if (!m_blankRuns.empty()) {
        BlankRun &last = m_blankRuns.back();
        if (last.first + last.count == m_count && blankRunText(m_blankRuns.size() - 1) == text) {
            ++last.count;
            ++m_count;
            return;
        }
    }
    m_blankRuns.push_back({m_count, 1, static_cast<uint32_t>(m_blankText.size())});
    m_blankText.append(text);
    ++m_count;
}

int ScriptLines::firstStoredFrom(int line) const
{
    const auto at = std::lower_bound(m_stored.begin(), m_stored.end(), line,
                                     [](const Stored &stored, int number) { return stored.number < number; });
    return static_cast<int>(at - m_stored.begin());
}

int ScriptLines::storedIndex(int line) const
{
    const int k = firstStoredFrom(line);
    return k < static_cast<int>(m_stored.size()) && m_stored[k].number == line ? k : -1;
}

std::string_view ScriptLines::storedText(int k) const
{
    const std::size_t begin = m_stored[k].begin;
    const std::size_t end = k + 1 < static_cast<int>(m_stored.size()) ? m_stored[k + 1].begin : m_text.size();
    return std::string_view(m_text).substr(begin, end - begin);
}

std::string_view ScriptLines::blankRunText(std::size_t r) const
{
    const std::size_t begin = m_blankRuns[r].begin;
    const std::size_t end = r + 1 < m_blankRuns.size() ? m_blankRuns[r + 1].begin : m_blankText.size();
    return std::string_view(m_blankText).substr(begin, end - begin);
}

std::string_view ScriptLines::blankText(int line) const
{
    // The last run that begins at or before the line.
    const auto after = std::upper_bound(m_blankRuns.begin(), m_blankRuns.end(), line,
                                        [](int number, const BlankRun &run) { return number < run.first; });
    if (after == m_blankRuns.begin())
        return {};
    const auto r = static_cast<std::size_t>(after - m_blankRuns.begin()) - 1;
    const BlankRun &run = m_blankRuns[r];
    return line < run.first + run.count ? blankRunText(r) : std::string_view();
}

std::string_view ScriptLines::text(int line) const
{
    // A line marked executable without text of its own is stored with an empty text.
    const int k = storedIndex(line);
    const std::string_view stored = k < 0 ? std::string_view() : storedText(k);
    return stored.empty() ? blankText(line) : stored;
}

bool ScriptLines::executable(int line) const
{
    const int k = storedIndex(line);
    return k >= 0 && m_executable[k];
}

ScriptLine ScriptLines::line(int number) const
{
    return {executable(number), number, std::string(text(number))};
}

void ScriptLines::setExecutable(int line, bool on)
{
    if (line < 0 || line >= m_count)
        return;
    const int k = storedIndex(line);
    if (k >= 0) {
        m_executable[k] = on;
        return;
    }
    if (!on)
        return;
    // The line takes room with an empty text, which begins, and ends, where the next stored
    // line's begins; its own text, if it has blanks, stays with its run.
    const int at = firstStoredFrom(line);
    const uint32_t begin =
        at < static_cast<int>(m_stored.size()) ? m_stored[at].begin : static_cast<uint32_t>(m_text.size());
    m_stored.insert(m_stored.begin() + at, {line, begin});
    m_executable.insert(m_executable.begin() + at, true);
}

ScriptLines::TextLine ScriptLines::textLineAt(int k) const
{
    const int number = m_stored[k].number;
    const std::string_view stored = storedText(k);
    return {number, stored.empty() ? blankText(number) : stored, m_executable[k]};
}

ScriptLines::TextLine ScriptLines::TextLineIterator::operator*() const
{
    return m_lines->textLineAt(m_at);
}

ScriptLines::TextLineRange ScriptLines::textLines(int from) const
{
    return {TextLineIterator(this, firstStoredFrom(std::max(from, 0))),
            TextLineIterator(this, static_cast<int>(m_stored.size()))};
}
