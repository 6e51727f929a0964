#pragma once
#include "core/base/ByteSequence.h"

#include <cstdint>
#include <string>

class SDLCFrame;

// Builds NMCS2 HDLC messages in their two forms: the information field of the I-frame (or the
// fields of every frame of a long message) that the polling driver queues, and beside it the HDLC
// message [transponder, LCC, CI, data] that is logged and given to the site model. The assembling
// operations join received information frames into HDLC messages in a buffer of the caller's.
//
// Holds nothing: every operation depends only on its arguments, so any thread may call them.
class HDLCMsgEncoder {
public:
    static constexpr int maxParts = 30;
    static constexpr int defaultMaxFrameLength = 68;
    // Header of a point-to-point information field: destination, source, PSN, MSN, CI.
    static constexpr int partHeaderLength = 5;

    virtual ~HDLCMsgEncoder() = default;

    static bool encodeUpdateTime(ByteSequence &field, ByteSequence &message, uint8_t lcc, uint8_t hour,
                                 uint8_t minute, uint8_t second);
    static bool encodeRequestFaultReport(ByteSequence &field, ByteSequence &message, uint8_t dst, uint8_t src,
                                         uint8_t psn, uint8_t msn);
    static bool encodeFaultReport(ByteSequence &field, ByteSequence &message, uint8_t dst, uint8_t src,
                                  uint8_t psn, uint8_t msn, uint8_t deviceType, uint8_t deviceAddress,
                                  uint8_t faultType, uint8_t faultData, bool cleared);
    static bool encodeStationStatusRequest(ByteSequence &field, ByteSequence &message, uint8_t dst,
                                           uint8_t src, uint8_t psn, uint8_t msn);
    static bool encodeDeviceSoftwareRequest(ByteSequence &field, ByteSequence &message, uint8_t dst,
                                            uint8_t src, uint8_t psn, uint8_t msn, uint8_t deviceAddress);
    static bool encodeTestDevices(ByteSequence &field, ByteSequence &message, uint8_t dst, uint8_t src,
                                  uint8_t psn, uint8_t msn, uint8_t deviceAddress, uint8_t testCode);
    static bool encodeReset(ByteSequence &field, ByteSequence &message, uint8_t dst, uint8_t src, uint8_t psn,
                            uint8_t msn);
    static bool encodeSetDevices(ByteSequence &field, ByteSequence &message, uint8_t dst, uint8_t src,
                                 uint8_t psn, uint8_t msn, uint8_t deviceAddress, uint8_t setData);
    static bool encodeRequestDeviceStatusData(ByteSequence &field, ByteSequence &message, uint8_t dst,
                                              uint8_t src, uint8_t psn, uint8_t msn, uint8_t deviceAddress);
    static bool encodeDimSignals(ByteSequence &field, ByteSequence &message, uint8_t lcc);
    static bool encodeBrightSignals(ByteSequence &field, ByteSequence &message, uint8_t lcc);

    // parts holds maxParts fields; false (nothing to send) when the message needs more.
    static bool encodeSiteData(ByteSequence parts[], ByteSequence &message, uint8_t dst, uint8_t src,
                               uint8_t firstPsn, uint8_t msn, const int values[], int count,
                               int maxFrameLength, int &partCount);
    static bool encodeDeviceData(ByteSequence parts[], ByteSequence &message, uint8_t dst, uint8_t src,
                                 uint8_t firstPsn, uint8_t msn, uint8_t deviceAddress,
                                 const std::string &text, bool lanterns, int maxFrameLength, int &partCount);

    static bool assembleUpdateTime(SDLCFrame frame, ByteSequence &buffer, int lcc);
    static bool assembleRequestFaultReport(SDLCFrame frame, ByteSequence &buffer, int lcc);
    static bool assembleFaultReport(SDLCFrame frame, ByteSequence &buffer, int lcc);
    static bool assembleStationStatusRequest(SDLCFrame frame, ByteSequence &buffer, int lcc);
    static bool assembleStationStatusData(SDLCFrame frame, ByteSequence &buffer, int lcc);
    static bool assembleDeviceSoftwareRequest(SDLCFrame frame, ByteSequence &buffer, int lcc);
    static bool assembleDeviceSoftwareReply(SDLCFrame frame, ByteSequence &buffer, int lcc);
    static bool assembleTestDevices(SDLCFrame frame, ByteSequence &buffer, int lcc);
    static bool assembleTestResults(SDLCFrame frame, ByteSequence &buffer, int lcc);
    static bool assembleReset(SDLCFrame frame, ByteSequence &buffer, int lcc);
    static bool assembleSiteData(SDLCFrame frame, ByteSequence &buffer, int lcc);
    static bool assembleMessageReject(SDLCFrame frame, ByteSequence &buffer, int lcc);
    static bool assembleSetDevices(SDLCFrame frame, ByteSequence &buffer, int lcc);
    static bool assembleRequestDeviceStatusData(SDLCFrame frame, ByteSequence &buffer, int lcc);
    static bool assembleDeviceStatusData(SDLCFrame frame, ByteSequence &buffer, int lcc);
    static bool assembleDimSignals(SDLCFrame frame, ByteSequence &buffer, int lcc);
    static bool assembleBrightSignals(SDLCFrame frame, ByteSequence &buffer, int lcc);
    static bool assembleDeviceData(SDLCFrame frame, ByteSequence &buffer, int lcc);
    static bool assembleOther(SDLCFrame frame, ByteSequence &buffer, int lcc);

    // Which field of a frame gives a message's transponder address.
    enum class TransponderField { destination, source, matched };
    // The one assembling step behind the named operations; incomplete 0 for a single-frame kind,
    // any true for assembleOther (every CI completes).
    static bool assemble(const SDLCFrame &frame, ByteSequence &buffer, int lcc, uint8_t own,
                         uint8_t incomplete, TransponderField transponder, bool any = false);

private:
    static bool single(ByteSequence &field, ByteSequence &message, uint8_t dst, uint8_t src, uint8_t psn,
                       uint8_t msn, uint8_t ci, std::initializer_list<uint8_t> data);
    static bool split(ByteSequence parts[], ByteSequence &message, uint8_t dst, uint8_t src, uint8_t firstPsn,
                      uint8_t msn, uint8_t own, uint8_t incomplete, const ByteSequence &payload,
                      int maxFrameLength, int &partCount);
};
