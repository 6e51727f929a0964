#include "support/FakeSerialLine.h"

bool FakeSerialLine::open(const std::string &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_path = path;
    ++m_openAttempts;
    if (!m_openable) {
        m_openError = m_openFailure;
        return false;
    }
    m_openError = 0;
    m_open = true;
    m_vanished = false;
    ++m_openCount;
    return true;
}

int FakeSerialLine::getOpenError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openError;
}

void FakeSerialLine::close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = false;
}

bool FakeSerialLine::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

bool FakeSerialLine::configure(const platform::SerialLineSettings &settings)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings = settings;
    return m_open;
}

platform::LineRead FakeSerialLine::readByte(uint8_t &byte, uint32_t &errors)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    errors = 0;
    if (!m_open)
        return platform::LineRead::empty;
    if (m_vanished)
        return platform::LineRead::lost;
    if (m_input.empty())
        return platform::LineRead::empty;
    byte = m_input.front().byte;
    errors = m_input.front().errors;
    m_input.pop_front();
    return platform::LineRead::byte;
}

bool FakeSerialLine::waitReadable(uint32_t timeoutUs)
{
    std::function<void()> observer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        observer = m_waitObserver;
    }
    if (observer)
        observer();
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_waitsBegun;
    ++m_waiting;
    m_changed.notify_all();
    const auto done = [&] { return m_interrupted || (m_open && (!m_input.empty() || m_vanished)); };
    bool ready = false;
    if (m_holdWaits)
        ready = m_changed.wait_for(lock, std::chrono::milliseconds(patientWaitMs), done);
    else
        ready = m_changed.wait_for(lock, std::chrono::microseconds(timeoutUs), done);
    --m_waiting;
    if (m_interrupted) {
        m_interrupted = false;
        return false;
    }
    return ready;
}

void FakeSerialLine::holdWaits(bool hold)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holdWaits = hold;
}

std::size_t FakeSerialLine::waitsBegun() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waitsBegun;
}

bool FakeSerialLine::waitForWaitAfter(std::size_t begun, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_waitsBegun > begun && m_waiting > 0 && !m_interrupted; });
}

void FakeSerialLine::interrupt()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_interrupted = true;
    }
    m_changed.notify_all();
}

int FakeSerialLine::write(const uint8_t *bytes, int count, uint32_t)
{
    std::function<void()> observer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        observer = m_writeObserver;
    }
    if (observer)
        observer();
    Responder responder;
    std::vector<uint8_t> written(bytes, bytes + count);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_open || m_vanished)
            return -1;
        m_writes.push_back(written);
        m_writeTimes.push_back(std::chrono::steady_clock::now());
        responder = m_responder;
    }
    m_changed.notify_all();
    std::vector<Incoming> answer;
    if (responder)
        answer = responder(written);
    std::lock_guard<std::mutex> lock(m_mutex);
    // A two-wire line gives the frame back as it goes out, ahead of any answer.
    m_pendingAnswer.clear();
    if (m_echoes)
        for (uint8_t byte : written)
            m_pendingAnswer.push_back({byte, 0});
    m_pendingAnswer.insert(m_pendingAnswer.end(), answer.begin(), answer.end());
    return count;
}

bool FakeSerialLine::drain(uint32_t)
{
    // The frame has left: its echo is in, and the device answers at once.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_input.insert(m_input.end(), m_pendingAnswer.begin(), m_pendingAnswer.end());
        m_pendingAnswer.clear();
    }
    m_changed.notify_all();
    return true;
}

void FakeSerialLine::purge(bool receive, bool)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (receive)
        m_input.clear();
}

bool FakeSerialLine::setDtr(bool)
{
    return true;
}

bool FakeSerialLine::setRts(bool raised)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lineChanges.push_back({true, raised, std::chrono::steady_clock::now()});
    return true;
}

void FakeSerialLine::setOpenable(bool openable, int error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_openable = openable;
    m_openFailure = error;
}

void FakeSerialLine::setWriteObserver(std::function<void()> observer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writeObserver = std::move(observer);
}

void FakeSerialLine::setWaitObserver(std::function<void()> observer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_waitObserver = std::move(observer);
}

void FakeSerialLine::setEchoes(bool echoes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_echoes = echoes;
}

void FakeSerialLine::setResponder(Responder responder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_responder = std::move(responder);
}

void FakeSerialLine::push(const std::vector<Incoming> &bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_input.insert(m_input.end(), bytes.begin(), bytes.end());
    }
    m_changed.notify_all();
}

void FakeSerialLine::pushFrame(const std::vector<uint8_t> &bytes, uint32_t errorsOnByte, int errorIndex)
{
    std::vector<Incoming> incoming;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        incoming.push_back({bytes[i], static_cast<int>(i) == errorIndex ? errorsOnByte : 0u});
    push(incoming);
}

void FakeSerialLine::vanish()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_vanished = true;
    }
    m_changed.notify_all();
}

std::vector<std::vector<uint8_t>> FakeSerialLine::writes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writes;
}

std::vector<std::chrono::steady_clock::time_point> FakeSerialLine::writeTimes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writeTimes;
}

bool FakeSerialLine::waitForWrites(std::size_t n, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_writes.size() >= n; });
}

std::vector<FakeSerialLine::LineChange> FakeSerialLine::lineChanges() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lineChanges;
}

platform::SerialLineSettings FakeSerialLine::settings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

std::string FakeSerialLine::openedPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_path;
}

int FakeSerialLine::openCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openCount;
}

int FakeSerialLine::openAttempts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openAttempts;
}
