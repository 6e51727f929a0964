/*
 * Keeps a logical length apart from the vector's size. Storage grows only to the highest index
 * written, and every unwritten word reads noValue through at.
 */
#include "configuration/SiteData.h"

#include <algorithm>

SiteData::SiteData(const SiteData &other)
    : m_words(other.m_words.begin(),
              other.m_words.begin() +
                  std::min<size_t>(other.m_words.size(), static_cast<size_t>(other.m_length))),
      m_length(other.m_length)
{
}

SiteData::~SiteData()
{
    clear();
}

SiteData &SiteData::operator=(const SiteData &other)
{
    if (this == &other)
        return *this;
    // Words beyond the other's length keep what this buffer held there, as a fixed array would.
    const size_t count = std::min(other.m_words.size(), static_cast<size_t>(other.m_length));
    // Example: this buffer holds 10 words, and the other holds 3 with length 5. Three words are
    // copied, words 3 and 4 are set to -1, and words 5 to 9 stay.
    if (m_words.size() < count)
        m_words.resize(count, noValue);
    std::copy_n(other.m_words.begin(), count, m_words.begin());
    // Words the other never stored read -1 there too.
    const size_t end = std::min(m_words.size(), static_cast<size_t>(other.m_length));
    std::fill(m_words.begin() + static_cast<std::ptrdiff_t>(count),
              m_words.begin() + static_cast<std::ptrdiff_t>(end), noValue);
    m_length = other.m_length;
    return *this;
}

void SiteData::clear()
{
    m_words.clear();
    m_length = 0;
}

void SiteData::store(int32_t index, int32_t value)
{
    const size_t at = static_cast<size_t>(index);
    // Callers keep the index within 0..capacity-1 before storing. Gaps opened by the resize read
    // -1.
    if (at >= m_words.size())
        m_words.resize(at + 1, noValue);
    m_words[at] = value;
}

void SiteData::push(int32_t value)
{
    // Values pushed past 19,999 words are dropped without notice.
    if (m_length < capacity - 1) {
        store(m_length, value);
        ++m_length;
    }
}

void SiteData::append(const SiteData &other)
{
    if (m_length < 0 || m_length >= capacity)
        return;
    // Example: length 19,990 and an other of length 50 copy 10 words, reaching capacity, which
    // push alone never does. Missing words of the other copy as -1 through at.
    const int32_t count = std::min(std::max(other.m_length, 0), capacity - m_length);
    if (count == 0)
        return;
    if (m_words.size() < static_cast<size_t>(m_length + count))
        m_words.resize(static_cast<size_t>(m_length + count), noValue);
    for (int32_t i = 0; i < count; ++i)
        m_words[static_cast<size_t>(m_length + i)] = other.at(i);
    m_length += count;
}

void SiteData::setAt(int32_t index, int32_t value)
{
    if (index < 0 || index >= capacity)
        return;
    // Storing over a held value leaves the length as it is; storing -1 at an empty index still
    // counts it.
    if (at(index) == noValue)
        ++m_length;
    store(index, value);
}

int32_t SiteData::at(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_words.size())
        return noValue;
    return m_words[static_cast<size_t>(index)];
}
