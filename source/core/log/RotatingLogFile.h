#pragma once
#include "core/threads/DateTimestamp.h"

#include <cstddef>
#include <string>
#include <vector>

// One file of the LOG folder that a logger appends its entries to, moving on to the file's next
// part once it has grown past the rotation size.
//
// Writing may fail for a while (a folder made read-only, a full disk): the entries that could not
// be written wait, in order, and go to the file ahead of the next entry once writing works again,
// so an outage loses nothing. Past the bound only their number and the times of the first and the
// last are kept, and the file gets one line that says so where they would have been. The line
// begins with a blank, which the replayer's reader takes for a comment.
//
// Not thread-safe: its logger calls it under its own lock.
class RotatingLogFile {
public:
    static constexpr std::size_t defaultMaxWaiting = 10'000;

    struct Outcome {
        // The entry, and every one that was waiting, reached the file.
        bool written = false;
        // The name moved on to the next part after this write.
        bool rotated = false;
        // Why the write failed, when it did.
        std::string error;
    };

    explicit RotatingLogFile(std::size_t maxWaiting = defaultMaxWaiting);

    // Names the file to write from now on, part 1 of its series; entries still waiting to be
    // written go to it.
    void begin(const std::string &name);
    bool hasName() const { return !m_name.empty(); }
    const std::string &name() const { return m_name; }
    int part() const { return m_part; }

    // Appends the entry's text (line ends as the log folder writes them), after whatever waits.
    Outcome write(const std::string &text, const DateTimestamp &time);

    std::size_t waitingCount() const { return m_waiting.size(); }
    long long lostCount() const { return m_lost; }

    // The line that stands for entries lost during an outage.
    static std::string lostLine(long long count, const DateTimestamp &first, const DateTimestamp &last);

private:
    void keep(const std::string &text, const DateTimestamp &time);

    std::size_t m_maxWaiting;
    std::string m_name;
    int m_part = 0;
    std::vector<std::string> m_waiting;
    long long m_lost = 0;
    DateTimestamp m_firstLost;
    DateTimestamp m_lastLost;
};
