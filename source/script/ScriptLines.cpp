#include "script/ScriptLines.h"

#include <algorithm>

void ScriptLines::append(std::string_view text)
{
    if (text.empty()) {
        appendEmpty();
        return;
    }
    m_stored.push_back({m_count, static_cast<uint32_t>(m_text.size())});
    m_executable.push_back(false);
    m_text.append(text);
    ++m_count;
}

void ScriptLines::appendEmpty(int lines)
{
    m_count += std::max(lines, 0);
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
    return k < storedCount() && m_stored[k].number == line ? k : -1;
}

std::string_view ScriptLines::storedText(int k) const
{
    const std::size_t begin = m_stored[k].begin;
    const std::size_t end = k + 1 < storedCount() ? m_stored[k + 1].begin : m_text.size();
    return std::string_view(m_text).substr(begin, end - begin);
}

std::string_view ScriptLines::text(int line) const
{
    const int k = storedIndex(line);
    return k < 0 ? std::string_view() : storedText(k);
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
    // An empty line takes room: its text begins, and ends, where the next stored line's begins.
    const int at = firstStoredFrom(line);
    const uint32_t begin = at < storedCount() ? m_stored[at].begin : static_cast<uint32_t>(m_text.size());
    m_stored.insert(m_stored.begin() + at, {line, begin});
    m_executable.insert(m_executable.begin() + at, true);
}
