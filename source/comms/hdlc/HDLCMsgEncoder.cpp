#include "comms/hdlc/HDLCMsgEncoder.h"

#include "comms/codec/CIMessageCode.h"
#include "comms/hdlc/SDLCFrame.h"
#include "core/base/Crc.h"

#include <algorithm>

namespace {

constexpr uint8_t broadcastAddress = SDLCFrame::broadcastAddress;
constexpr uint8_t faultCleared = 0x00;
constexpr uint8_t faultPresent = 0xFF;
constexpr uint8_t lanternsOn = 0x80;
// A frame carries maxFrameLength - 4 bytes of header and data; more than maxFrameLength - 9 bytes
// (that less a part's header) still to come means another part follows.
constexpr int frameOverhead = 4;

void broadcast(ByteSequence &field, ByteSequence &message, uint8_t lcc, uint8_t ci)
{
    field = {ci};
    message = {broadcastAddress, lcc, ci};
}

} // namespace

bool HDLCMsgEncoder::single(ByteSequence &field, ByteSequence &message, uint8_t dst, uint8_t src, uint8_t psn,
                            uint8_t msn, uint8_t ci, std::initializer_list<uint8_t> data)
{
    field = {dst, src, psn, msn, ci};
    field.insert(field.end(), data);
    message = {dst, src, ci};
    message.insert(message.end(), data);
    return true;
}

bool HDLCMsgEncoder::encodeUpdateTime(ByteSequence &field, ByteSequence &message, uint8_t lcc, uint8_t hour,
                                      uint8_t minute, uint8_t second)
{
    broadcast(field, message, lcc, CI_UPDATE_TIME);
    field.insert(field.end(), {hour, minute, second});
    message.insert(message.end(), {hour, minute, second});
    return true;
}

bool HDLCMsgEncoder::encodeRequestFaultReport(ByteSequence &field, ByteSequence &message, uint8_t dst,
                                              uint8_t src, uint8_t psn, uint8_t msn)
{
    return single(field, message, dst, src, psn, msn, CI_REQUEST_FAULT_REPORT, {});
}

bool HDLCMsgEncoder::encodeFaultReport(ByteSequence &field, ByteSequence &message, uint8_t dst, uint8_t src,
                                       uint8_t psn, uint8_t msn, uint8_t deviceType, uint8_t deviceAddress,
                                       uint8_t faultType, uint8_t faultData, bool cleared)
{
    return single(field, message, dst, src, psn, msn, CI_FAULT_REPORT,
                  {deviceType, deviceAddress, faultType, faultData, cleared ? faultCleared : faultPresent});
}

bool HDLCMsgEncoder::encodeStationStatusRequest(ByteSequence &field, ByteSequence &message, uint8_t dst,
                                                uint8_t src, uint8_t psn, uint8_t msn)
{
    return single(field, message, dst, src, psn, msn, CI_STATION_STATUS_REQUEST, {});
}

bool HDLCMsgEncoder::encodeDeviceSoftwareRequest(ByteSequence &field, ByteSequence &message, uint8_t dst,
                                                 uint8_t src, uint8_t psn, uint8_t msn, uint8_t deviceAddress)
{
    return single(field, message, dst, src, psn, msn, CI_DEVICE_SOFTWARE_REQUEST, {deviceAddress});
}

bool HDLCMsgEncoder::encodeTestDevices(ByteSequence &field, ByteSequence &message, uint8_t dst, uint8_t src,
                                       uint8_t psn, uint8_t msn, uint8_t deviceAddress, uint8_t testCode)
{
    return single(field, message, dst, src, psn, msn, CI_TEST_DEVICES, {deviceAddress, testCode});
}

bool HDLCMsgEncoder::encodeReset(ByteSequence &field, ByteSequence &message, uint8_t dst, uint8_t src,
                                 uint8_t psn, uint8_t msn)
{
    return single(field, message, dst, src, psn, msn, CI_RESET, {});
}

bool HDLCMsgEncoder::encodeSetDevices(ByteSequence &field, ByteSequence &message, uint8_t dst, uint8_t src,
                                      uint8_t psn, uint8_t msn, uint8_t deviceAddress, uint8_t setData)
{
    return single(field, message, dst, src, psn, msn, CI_SET_DEVICES, {deviceAddress, setData});
}

bool HDLCMsgEncoder::encodeRequestDeviceStatusData(ByteSequence &field, ByteSequence &message, uint8_t dst,
                                                   uint8_t src, uint8_t psn, uint8_t msn,
                                                   uint8_t deviceAddress)
{
    return single(field, message, dst, src, psn, msn, CI_REQUEST_DEVICE_STATUS_DATA, {deviceAddress});
}

bool HDLCMsgEncoder::encodeDimSignals(ByteSequence &field, ByteSequence &message, uint8_t lcc)
{
    broadcast(field, message, lcc, CI_DIM_SIGNALS);
    return true;
}

bool HDLCMsgEncoder::encodeBrightSignals(ByteSequence &field, ByteSequence &message, uint8_t lcc)
{
    broadcast(field, message, lcc, CI_BRIGHT_SIGNALS);
    return true;
}

bool HDLCMsgEncoder::split(ByteSequence parts[], ByteSequence &message, uint8_t dst, uint8_t src,
                           uint8_t firstPsn, uint8_t msn, uint8_t own, uint8_t incomplete,
                           const ByteSequence &payload, int maxFrameLength, int &partCount)
{
    for (int i = 0; i < maxParts; ++i)
        parts[i].clear();
    message = {dst, src, own};
    partCount = 0;
    // A frame too small for its header and one byte could never carry the message.
    const std::size_t full =
        static_cast<std::size_t>(std::max(maxFrameLength - frameOverhead, partHeaderLength + 1));
    const std::size_t followsAbove = full - partHeaderLength;
    ByteSequence *part = nullptr;
    for (std::size_t i = 0; i < payload.size(); ++i) {
        if (!part || part->size() >= full) {
            if (partCount == maxParts)
                return false;
            part = &parts[partCount];
            const uint8_t ci = payload.size() - i > followsAbove ? incomplete : own;
            *part = {dst, src, static_cast<uint8_t>(firstPsn + partCount), msn, ci};
            ++partCount;
        }
        part->push_back(payload[i]);
        message.push_back(payload[i]);
    }
    return true;
}

bool HDLCMsgEncoder::encodeSiteData(ByteSequence parts[], ByteSequence &message, uint8_t dst, uint8_t src,
                                    uint8_t firstPsn, uint8_t msn, const int values[], int count,
                                    int maxFrameLength, int &partCount)
{
    ByteSequence payload;
    for (int i = 0; values && i < count; ++i)
        payload.push_back(static_cast<uint8_t>(values[i] & 0xFF));
    const uint16_t crc = calculateCrc16(payload);
    payload.push_back(static_cast<uint8_t>(crc >> 8));
    payload.push_back(static_cast<uint8_t>(crc & 0xFF));
    return split(parts, message, dst, src, firstPsn, msn, CI_SITE_DATA, CI_SITE_DATA_INCOMPLETE, payload,
                 maxFrameLength, partCount);
}

bool HDLCMsgEncoder::encodeDeviceData(ByteSequence parts[], ByteSequence &message, uint8_t dst, uint8_t src,
                                      uint8_t firstPsn, uint8_t msn, uint8_t deviceAddress,
                                      const std::string &text, bool lanterns, int maxFrameLength,
                                      int &partCount)
{
    // Sized first and then filled: GCC 12 at -O2 takes inserting into a one-byte vector for a read
    // past its end (-Warray-bounds), which the insert does not do.
    ByteSequence payload(text.size() + 1);
    payload[0] = deviceAddress;
    std::copy(text.begin(), text.end(), payload.begin() + 1);
    const uint16_t crc = calculateCrc12(text.data(), static_cast<int>(text.size()));
    payload.push_back(static_cast<uint8_t>((lanterns ? lanternsOn : 0) | ((crc >> 8) & 0x0F)));
    payload.push_back(static_cast<uint8_t>(crc & 0xFF));
    return split(parts, message, dst, src, firstPsn, msn, CI_DEVICE_DATA, CI_DEVICE_DATA_INCOMPLETE, payload,
                 maxFrameLength, partCount);
}

bool HDLCMsgEncoder::assemble(const SDLCFrame &frame, ByteSequence &buffer, int lcc, uint8_t own,
                              uint8_t incomplete, TransponderField transponder, bool any)
{
    ByteSequence data;
    if (!frame.getMessageData(data))
        return false;
    const uint8_t ci = frame.getCI();
    if (!any && incomplete != 0 && ci == incomplete) {
        buffer.insert(buffer.end(), data.begin(), data.end());
        return true;
    }
    if (!any && ci != own)
        return false;
    buffer.insert(buffer.end(), data.begin(), data.end());
    uint8_t address = frame.getDestination();
    if (transponder == TransponderField::source ||
        (transponder == TransponderField::matched && !frame.isForStation()))
        address = frame.getSource();
    buffer.insert(buffer.begin(), {address, static_cast<uint8_t>(lcc & 0xFF), ci});
    return true;
}

using TF = HDLCMsgEncoder::TransponderField;

bool HDLCMsgEncoder::assembleUpdateTime(SDLCFrame frame, ByteSequence &buffer, int lcc)
{
    return assemble(frame, buffer, lcc, CI_UPDATE_TIME, 0, TF::destination);
}
bool HDLCMsgEncoder::assembleRequestFaultReport(SDLCFrame frame, ByteSequence &buffer, int lcc)
{
    return assemble(frame, buffer, lcc, CI_REQUEST_FAULT_REPORT, 0, TF::destination);
}
bool HDLCMsgEncoder::assembleFaultReport(SDLCFrame frame, ByteSequence &buffer, int lcc)
{
    return assemble(frame, buffer, lcc, CI_FAULT_REPORT, CI_FAULT_REPORT_INCOMPLETE, TF::matched);
}
bool HDLCMsgEncoder::assembleStationStatusRequest(SDLCFrame frame, ByteSequence &buffer, int lcc)
{
    return assemble(frame, buffer, lcc, CI_STATION_STATUS_REQUEST, 0, TF::destination);
}
bool HDLCMsgEncoder::assembleStationStatusData(SDLCFrame frame, ByteSequence &buffer, int lcc)
{
    return assemble(frame, buffer, lcc, CI_STATION_STATUS_DATA, 0, TF::source);
}
bool HDLCMsgEncoder::assembleDeviceSoftwareRequest(SDLCFrame frame, ByteSequence &buffer, int lcc)
{
    return assemble(frame, buffer, lcc, CI_DEVICE_SOFTWARE_REQUEST, CI_DEVICE_SOFTWARE_REQUEST_INCOMPLETE,
                    TF::destination);
}
bool HDLCMsgEncoder::assembleDeviceSoftwareReply(SDLCFrame frame, ByteSequence &buffer, int lcc)
{
    return assemble(frame, buffer, lcc, CI_DEVICE_SOFTWARE_REPLY, CI_DEVICE_SOFTWARE_REPLY_INCOMPLETE,
                    TF::source);
}
bool HDLCMsgEncoder::assembleTestDevices(SDLCFrame frame, ByteSequence &buffer, int lcc)
{
    return assemble(frame, buffer, lcc, CI_TEST_DEVICES, CI_TEST_DEVICES_INCOMPLETE, TF::destination);
}
bool HDLCMsgEncoder::assembleTestResults(SDLCFrame frame, ByteSequence &buffer, int lcc)
{
    return assemble(frame, buffer, lcc, CI_TEST_RESULTS, CI_TEST_RESULTS_INCOMPLETE, TF::source);
}
bool HDLCMsgEncoder::assembleReset(SDLCFrame frame, ByteSequence &buffer, int lcc)
{
    return assemble(frame, buffer, lcc, CI_RESET, 0, TF::matched);
}
bool HDLCMsgEncoder::assembleSiteData(SDLCFrame frame, ByteSequence &buffer, int lcc)
{
    return assemble(frame, buffer, lcc, CI_SITE_DATA, CI_SITE_DATA_INCOMPLETE, TF::matched);
}
bool HDLCMsgEncoder::assembleMessageReject(SDLCFrame frame, ByteSequence &buffer, int lcc)
{
    return assemble(frame, buffer, lcc, CI_MESSAGE_REJECT, 0, TF::source);
}
bool HDLCMsgEncoder::assembleSetDevices(SDLCFrame frame, ByteSequence &buffer, int lcc)
{
    return assemble(frame, buffer, lcc, CI_SET_DEVICES, CI_SET_DEVICES_INCOMPLETE, TF::destination);
}
bool HDLCMsgEncoder::assembleRequestDeviceStatusData(SDLCFrame frame, ByteSequence &buffer, int lcc)
{
    return assemble(frame, buffer, lcc, CI_REQUEST_DEVICE_STATUS_DATA,
                    CI_REQUEST_DEVICE_STATUS_DATA_INCOMPLETE, TF::destination);
}
bool HDLCMsgEncoder::assembleDeviceStatusData(SDLCFrame frame, ByteSequence &buffer, int lcc)
{
    return assemble(frame, buffer, lcc, CI_DEVICE_STATUS_DATA, CI_DEVICE_STATUS_DATA_INCOMPLETE, TF::source);
}
bool HDLCMsgEncoder::assembleDimSignals(SDLCFrame frame, ByteSequence &buffer, int lcc)
{
    return assemble(frame, buffer, lcc, CI_DIM_SIGNALS, 0, TF::destination);
}
bool HDLCMsgEncoder::assembleBrightSignals(SDLCFrame frame, ByteSequence &buffer, int lcc)
{
    return assemble(frame, buffer, lcc, CI_BRIGHT_SIGNALS, 0, TF::destination);
}
bool HDLCMsgEncoder::assembleDeviceData(SDLCFrame frame, ByteSequence &buffer, int lcc)
{
    return assemble(frame, buffer, lcc, CI_DEVICE_DATA, CI_DEVICE_DATA_INCOMPLETE, TF::destination);
}
bool HDLCMsgEncoder::assembleOther(SDLCFrame frame, ByteSequence &buffer, int lcc)
{
    return assemble(frame, buffer, lcc, 0, 0, TF::destination, true);
}
