/*
 * Appends log text to a named file that moves on to its next part once it grows past
 * LogFolder::rotationSize. Entries that cannot be written wait in batches, one per run of the same
 * file name, until a later write or flush gets them there. Each write first retries the waiting
 * batches oldest first and then appends the new entry, so each file receives its entries in order.
 * Waiting texts are capped at maxWaiting across all batches; beyond that, entries are only
 * counted, and a line stating how many were lost and between which times is written in their
 * place. finish flushes once more and writes a lost line for whatever still waits.
 */
#include "core/log/RotatingLogFile.h"

#include "core/log/LogFolder.h"

#include <cstdio>
#include <set>

// An empty nextPartName falls back to LogFolder::nextPartName when a part is full.
RotatingLogFile::RotatingLogFile(std::size_t maxWaiting, NextPartName nextPartName)
    : m_maxWaiting(maxWaiting), m_nextPartName(std::move(nextPartName))
{
}

// Waiting batches keep the names they were made for, and the next successful append to the new
// name reports begun.
void RotatingLogFile::begin(const std::string &name, int part)
{
    m_name = name;
    m_part = part;
    m_begun = false;
}

std::size_t RotatingLogFile::waitingCount() const
{
    return m_waiting;
}

long long RotatingLogFile::lostCount() const
{
    long long lost = 0;
    for (const Batch &batch : m_batches)
        lost += batch.lost;
    return lost;
}

std::string RotatingLogFile::lostLine(long long count, const DateTimestamp &first, const DateTimestamp &last)
{
    char line[160];
    std::snprintf(line, sizeof line,
                  " %lld entries could not be written and are lost, from %02d:%02d:%02d.%03d to "
                  "%02d:%02d:%02d.%03d\n",
                  count, first.getHour(), first.getMinute(), first.getSecond(), first.getMillisecond(),
                  last.getHour(), last.getMinute(), last.getSecond(), last.getMillisecond());
    return line;
}

RotatingLogFile::Outcome RotatingLogFile::write(const std::string &text, const DateTimestamp &time)
{
    return attempt(&text, &time);
}

RotatingLogFile::Outcome RotatingLogFile::flush()
{
    return attempt(nullptr, nullptr);
}

void RotatingLogFile::writtenUpTo(long long size, Outcome &outcome)
{
    // The first successful append to a name reports begun once; after a rotation it is reported
    // again for the new part.
    if (!m_begun)
        m_begun = outcome.begun = true;
    // The entry that crossed the limit stays in the old part; the next one begins the new part.
    if (size <= LogFolder::rotationSize)
        return;
    m_name = m_nextPartName ? m_nextPartName(m_name, m_part) : LogFolder::nextPartName(m_name, m_part);
    m_begun = false;
    outcome.rotated = true;
}

RotatingLogFile::Outcome RotatingLogFile::attempt(const std::string *text, const DateTimestamp *time)
{
    Outcome outcome;
    std::set<std::string> failed;
    // A flush passes no entry, so it only works through the batches.
    bool entryDone = text == nullptr;
    for (auto it = m_batches.begin(); it != m_batches.end();) {
        Batch &batch = *it;
        // Once a name fails in this pass, its later batches are skipped, so nothing reaches that
        // file out of order.
        if (failed.count(batch.name) != 0) {
            ++it;
            continue;
        }
        // The current file's entry goes in the same append as what waits for that file, so both
        // reach it whole or not at all; the lost line and the entry are only lent to the list.
        const bool withEntry = !entryDone && batch.name == m_name && std::next(it) == m_batches.end();
        // The entry rides only on the last batch, the newest waiting text, and only when that
        // batch belongs to the current name.
        const std::size_t waiting = batch.texts.size();
        if (batch.lost > 0)
            batch.texts.push_back(lostLine(batch.lost, batch.firstLost, batch.lastLost));
        if (withEntry)
            batch.texts.push_back(*text);
        std::string error;
        const long long size = LogFolder::append(batch.name, batch.texts, error);
        // The texts shrink back to the waiting ones, so a failed append is retried later with a
        // fresh lost line and without the entry.
        batch.texts.resize(waiting);
        if (size < 0) {
            failed.insert(batch.name);
            outcome.error = error;
            ++it;
            continue;
        }
        if (withEntry)
            entryDone = outcome.written = true;
        const bool current = batch.name == m_name;
        // A written batch is dropped whole, its lost count included, since its lost line went out
        // with it.
        m_waiting -= waiting;
        it = m_batches.erase(it);
        if (current)
            writtenUpTo(size, outcome);
    }
    // An entry that did not ride with a batch is appended alone, unless its file already failed in
    // this pass; then it joins the waiting entries without a second try.
    if (!entryDone) {
        std::string error;
        const long long size = failed.count(m_name) != 0 ? -1 : LogFolder::append(m_name, *text, error);
        if (size < 0) {
            if (!error.empty())
                outcome.error = error;
            keep(*text, *time);
        } else {
            outcome.written = true;
            writtenUpTo(size, outcome);
        }
    }
    // For a flush, written means that nothing waits any more.
    if (text == nullptr)
        outcome.written = m_batches.empty();
    return outcome;
}

void RotatingLogFile::keep(const std::string &text, const DateTimestamp &time)
{
    // A new batch starts whenever the current name differs from the last batch's name, for example
    // after a rotation, so texts go to the file they were made for.
    if (m_batches.empty() || m_batches.back().name != m_name) {
        m_batches.emplace_back();
        m_batches.back().name = m_name;
        m_batches.back().first = time;
    }
    Batch &batch = m_batches.back();
    batch.last = time;
    // Once anything is lost, later entries are lost too, so that the file never holds an entry
    // after a gap that the lost line would place before it.
    if (batch.lost == 0 && m_waiting < m_maxWaiting) {
        batch.texts.push_back(text);
        ++m_waiting;
        return;
    }
    if (batch.lost == 0)
        batch.firstLost = time;
    batch.lastLost = time;
    ++batch.lost;
}

long long RotatingLogFile::Unwritten::count() const
{
    long long total = 0;
    for (const File &file : files)
        total += file.count;
    return total;
}

void RotatingLogFile::Unwritten::add(const std::string &name, long long count, const std::string &error)
{
    for (File &file : files)
        if (file.name == name) {
            file.count += count;
            // When an entry is merged, the latest error replaces the earlier one.
            file.error = error;
            return;
        }
    files.push_back({name, count, error});
}

void RotatingLogFile::Unwritten::add(const Unwritten &other)
{
    for (const File &file : other.files)
        add(file.name, file.count, file.error);
}

RotatingLogFile::Unwritten RotatingLogFile::finish()
{
    Unwritten unwritten;
    const Outcome outcome = flush();
    for (Batch &batch : m_batches) {
        // Everything still waiting, texts and lost entries alike, is summarized by one lost line
        // spanning the batch's first to last time. If even that line fails, the count goes into
        // the result, with the flush's error when the append gave none.
        const long long count = static_cast<long long>(batch.texts.size()) + batch.lost;
        std::string error;
        if (LogFolder::append(batch.name, lostLine(count, batch.first, batch.last), error) < 0)
            unwritten.add(batch.name, count, error.empty() ? outcome.error : error);
    }
    m_batches.clear();
    m_waiting = 0;
    return unwritten;
}
