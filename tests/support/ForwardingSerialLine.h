#pragma once
#include "platform/SerialLine.h"

#include <memory>
#include <string>
#include <utility>

// A serial line that hands every call to the line it wraps; a test's line overrides the calls it
// watches or holds.
class ForwardingSerialLine : public platform::SerialLine {
public:
    explicit ForwardingSerialLine(std::unique_ptr<platform::SerialLine> line) : m_line(std::move(line)) {}
    bool open(const std::string &path) override { return m_line->open(path); }
    int getOpenError() const override { return m_line->getOpenError(); }
    void close() override { m_line->close(); }
    bool isOpen() const override { return m_line->isOpen(); }
    bool configure(const platform::SerialLineSettings &settings) override { return m_line->configure(settings); }
    platform::LineRead readByte(uint8_t &byte, uint32_t &errors) override { return m_line->readByte(byte, errors); }
    bool waitReadable(uint32_t timeoutUs) override { return m_line->waitReadable(timeoutUs); }
    void interrupt() override { m_line->interrupt(); }
    int write(const uint8_t *bytes, int count, uint32_t timeoutMs) override
    {
        return m_line->write(bytes, count, timeoutMs);
    }
    bool drain(uint32_t timeoutMs) override { return m_line->drain(timeoutMs); }
    void purge(bool receive, bool transmit) override { m_line->purge(receive, transmit); }
    bool setDtr(bool raised) override { return m_line->setDtr(raised); }
    bool setRts(bool raised) override { return m_line->setRts(raised); }
    bool hasAutomaticRts() const override { return m_line->hasAutomaticRts(); }

private:
    std::unique_ptr<platform::SerialLine> m_line;
};
