/*
 * Keeps a result per sign face for the VMS kinds, in a map keyed by the face's text. The
 * constructors and resetVmsState set faces 0 to 15 to no result available; the kinds then await
 * and settle faces through the header's helpers, and getFaceResult reads one under m_lock. An HDLC
 * set or test result only leads to acceptHdlcEntry, and the mnemonic comes from the static
 * description whose dynamic type is StaticVMS.
 */
#include "devices/DynamicVMS.h"

#include "core/threads/Lock.h"
#include "devices/Result.h"
#include "devices/StaticVMS.h"
#include "statistics/VMSStatistics.h"

#include <cstdio>

DynamicVMS::DynamicVMS(SignHost *transponder, uint8_t address)
    : DynamicSign(transponder, address, false, false)
{
    fillFaces(m_faceResults, RESULT_NOT_AVAILABLE);
}

DynamicVMS::DynamicVMS(SignHost *transponder, const std::string &name, bool connected)
    : DynamicSign(transponder, name, connected, false)
{
    fillFaces(m_faceResults, RESULT_NOT_AVAILABLE);
}

void DynamicVMS::setSetResult(uint8_t, uint8_t)
{
    Lock lock(m_lock);
    acceptHdlcEntry();
}

void DynamicVMS::setTestResult(uint8_t, uint8_t)
{
    Lock lock(m_lock);
    acceptHdlcEntry();
}

int DynamicVMS::getFaceResult(const std::string &faceText)
{
    Lock lock(m_lock);
    return faceResult(m_faceResults, faceText);
}

std::string DynamicVMS::getMnemonic() const
{
    // The predicate tests the dynamic type, so static descriptions of other kinds are passed over.
    const StaticSign *sign = findStaticSign(
        [](const StaticSign *candidate) { return dynamic_cast<const StaticVMS *>(candidate) != nullptr; });
    return sign != nullptr ? sign->getMnemonic() : std::string(unknownName);
}

std::string DynamicVMS::faceText(int face)
{
    char text[24];
    // The precision pads the number to two digits: face 3 gives " FACE 03" and face 12 gives "
    // FACE 12"; 24 bytes hold the text for any int.
    std::snprintf(text, sizeof text, " FACE %.2d", face);
    return text;
}

void DynamicVMS::fillFaces(FaceResults &results, int value)
{
    for (int face = 0; face < faceCount; ++face)
        results[faceText(face)] = value;
}

void DynamicVMS::resetVmsState()
{
    m_deviceModification = DeviceModification{};
    fillFaces(m_faceResults, RESULT_NOT_AVAILABLE);
    m_lastData1 = 0;
    m_lastData2 = 0;
}

int DynamicVMS::faceResult(FaceResults &results, const std::string &faceText)
{
    // operator[] adds a missing text with 0, the no-failure result.
    static_assert(RESULT_NO_FAILURE == 0);
    return results[faceText];
}
