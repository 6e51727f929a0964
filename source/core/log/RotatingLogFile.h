#pragma once
#include "core/threads/DateTimestamp.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// One file of the LOG folder that a logger appends its entries to, moving on to the file's next
// part once it has grown past the rotation size.
//
// Writing may fail for a while (a folder made read-only, a full disk): the entries that could not
// be written wait, in order, each for the file it was made for (a new name begun meanwhile does
// not take them), and go to that file with the next write or flush that works, so an outage loses
// nothing. Past the bound only their number and the times of the first and the last are kept, and
// the file gets one line that says so where they would have been. The line begins with a blank,
// which the replayer's reader takes for a comment.
//
// Not thread-safe: its logger calls it under its own lock.
class RotatingLogFile {
public:
    static constexpr std::size_t defaultMaxWaiting = 10'000;

    struct Outcome {
        // The entry reached its file (for a flush: nothing waits any more).
        bool written = false;
        // The name moved on to the next part after this write.
        bool rotated = false;
        // The file of the name begun last got its first text: it is there from now on.
        bool begun = false;
        // Why a write failed, when one did (the entry's or that of entries still waiting).
        std::string error;
    };

    // What the last try at the end could not put in any file: for each file, how many of its
    // entries are lost and why.
    struct Unwritten {
        struct File {
            std::string name;
            long long count = 0;
            std::string error;
        };
        std::vector<File> files;

        long long count() const;
        // A file already named adds to its count and keeps the latest reason.
        void add(const std::string &name, long long count, const std::string &error);
        void add(const Unwritten &other);
    };

    // The name of a file's next part, from its name and part number; the number is advanced.
    using NextPartName = std::function<std::string(const std::string &name, int &part)>;

    // Without a rule of its own, a name moves on as LogFolder::nextPartName says.
    explicit RotatingLogFile(std::size_t maxWaiting = defaultMaxWaiting, NextPartName nextPartName = {});

    // Names the file to write from now on, the given part of its series. Entries still waiting
    // stay with the file they were made for.
    void begin(const std::string &name, int part = 1);
    bool hasName() const { return !m_name.empty(); }
    const std::string &name() const { return m_name; }
    int part() const { return m_part; }

    // Writes what waits, then appends the entry's text (line ends as the log folder writes them)
    // to the current file.
    Outcome write(const std::string &text, const DateTimestamp &time);
    // Writes what waits, without a new entry.
    Outcome flush();

    // The last try, at shutdown: what waits is written if it can be; for what still cannot, its
    // file gets one line saying how many entries it lacks and from when to when. What neither
    // reached its file nor is told of there is counted in the result (0 when the files account
    // for everything). Nothing waits afterwards.
    Unwritten finish();

    bool hasWaiting() const { return !m_batches.empty(); }
    std::size_t waitingCount() const;
    long long lostCount() const;

    // The line that stands for entries lost during an outage.
    static std::string lostLine(long long count, const DateTimestamp &first, const DateTimestamp &last);

private:
    // The entries that wait for one file, in order.
    struct Batch {
        std::string name;
        std::vector<std::string> texts;
        DateTimestamp first;
        DateTimestamp last;
        long long lost = 0;
        DateTimestamp firstLost;
        DateTimestamp lastLost;
    };

    // Writes the batches in order (and the entry, when given, after the current file's batch);
    // a file that fails keeps its later batches waiting too, so its entries keep their order.
    Outcome attempt(const std::string *text, const DateTimestamp *time);
    void keep(const std::string &text, const DateTimestamp &time);
    // The current file was written and grew to size: past the limit the name moves on to the
    // next part.
    void writtenUpTo(long long size, Outcome &outcome);

    std::size_t m_maxWaiting;
    NextPartName m_nextPartName;
    std::string m_name;
    int m_part = 0;
    // Something was written under the current name.
    bool m_begun = false;
    std::deque<Batch> m_batches;
    std::size_t m_waiting = 0;
};
