#include "comms/hdlc/HDLCMessageJoiner.h"

#include "comms/codec/CIMessageCode.h"
#include "comms/codec/HDLCDecoder.h"
#include "comms/hdlc/HDLCMsgEncoder.h"
#include "comms/hdlc/SDLCFrame.h"
#include "comms/link/FrameReceiver.h"
#include "platform/Trace.h"

#include <array>

namespace {

using TF = HDLCMsgEncoder::TransponderField;

struct Kind {
    uint8_t own;
    uint8_t incomplete; // 0: a single-frame message
    TF transponder;
    bool sentByPrimary; // only the LCC sends it
};

constexpr std::array<Kind, 18> kinds = {{
    {CI_UPDATE_TIME, 0, TF::destination, true},
    {CI_REQUEST_FAULT_REPORT, 0, TF::destination, true},
    {CI_FAULT_REPORT, CI_FAULT_REPORT_INCOMPLETE, TF::matched, false},
    {CI_STATION_STATUS_REQUEST, 0, TF::destination, true},
    {CI_STATION_STATUS_DATA, 0, TF::source, false},
    {CI_DEVICE_SOFTWARE_REQUEST, CI_DEVICE_SOFTWARE_REQUEST_INCOMPLETE, TF::destination, true},
    {CI_DEVICE_SOFTWARE_REPLY, CI_DEVICE_SOFTWARE_REPLY_INCOMPLETE, TF::source, false},
    {CI_TEST_DEVICES, CI_TEST_DEVICES_INCOMPLETE, TF::destination, true},
    {CI_TEST_RESULTS, CI_TEST_RESULTS_INCOMPLETE, TF::source, false},
    {CI_RESET, 0, TF::matched, false},
    {CI_SITE_DATA, CI_SITE_DATA_INCOMPLETE, TF::matched, false},
    {CI_MESSAGE_REJECT, 0, TF::source, false},
    {CI_SET_DEVICES, CI_SET_DEVICES_INCOMPLETE, TF::destination, true},
    {CI_REQUEST_DEVICE_STATUS_DATA, CI_REQUEST_DEVICE_STATUS_DATA_INCOMPLETE, TF::destination, true},
    {CI_DEVICE_STATUS_DATA, CI_DEVICE_STATUS_DATA_INCOMPLETE, TF::source, false},
    {CI_DIM_SIGNALS, 0, TF::destination, true},
    {CI_BRIGHT_SIGNALS, 0, TF::destination, true},
    {CI_DEVICE_DATA, CI_DEVICE_DATA_INCOMPLETE, TF::destination, true},
}};

const Kind *kindOf(uint8_t ci)
{
    for (const Kind &kind : kinds) {
        if (kind.own == ci || (kind.incomplete != 0 && kind.incomplete == ci))
            return &kind;
    }
    return nullptr;
}

constexpr std::size_t headerBytes = 3;
constexpr std::size_t crcBytes = 2;

} // namespace

const std::size_t HDLCMessageJoiner::maxMessageBytes = headerBytes + HDLCDecoder::maxSiteDataBytes + crcBytes;

HDLCMessageJoiner::HDLCMessageJoiner(bool repliesOnly) : m_repliesOnly(repliesOnly) {}

std::size_t HDLCMessageJoiner::heldBytes() const
{
    std::size_t total = 0;
    for (const auto &[key, bytes] : m_parts)
        total += bytes.size();
    return total;
}

void HDLCMessageJoiner::discardStation(uint8_t station)
{
    for (auto it = m_parts.lower_bound({station, 0}); it != m_parts.end() && it->first.first == station;)
        it = m_parts.erase(it);
}

HDLCMessageJoiner::Outcome HDLCMessageJoiner::take(const SDLCFrame &frame, uint8_t station, int lccNumber,
                                                   ByteSequence &message)
{
    const uint8_t ci = frame.getCI();
    const Kind *kind = frame.hasCI() ? kindOf(ci) : nullptr;
    if (!kind) {
        discardStation(station);
        message = frame.getBytes();
        return Outcome::raw;
    }
    if (m_repliesOnly && kind->sentByPrimary)
        return Outcome::none;
    if (kind->own == CI_MESSAGE_REJECT)
        discardStation(station);

    const auto key = std::make_pair(station, kind->own);
    ByteSequence &buffer = m_parts[key];
    if (!HDLCMsgEncoder::assemble(frame, buffer, lccNumber, kind->own, kind->incomplete, kind->transponder)) {
        if (buffer.empty())
            m_parts.erase(key);
        return Outcome::none;
    }
    if (buffer.size() > maxMessageBytes) {
        platform::tracef("HDLC message of station %d, CI %02X, dropped: longer than %zu bytes", station,
                         kind->own, maxMessageBytes);
        m_parts.erase(key);
        return Outcome::none;
    }
    if (ci == kind->incomplete)
        return Outcome::none;
    message = std::move(buffer);
    m_parts.erase(key);
    return Outcome::completed;
}

void HDLCMessageJoiner::handOn(const SDLCFrame &frame, uint8_t station, int lccNumber,
                               FrameReceiver &receiver, const DateTimestamp &timestamp)
{
    ByteSequence message;
    const Outcome outcome = take(frame, station, lccNumber, message);
    if (outcome != Outcome::none)
        receiver.hdlcMessageReceived(message, lccNumber, outcome == Outcome::completed, timestamp);
}
