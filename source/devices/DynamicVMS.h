#pragma once
#include "devices/DynamicSign.h"
#include "devices/Result.h"

#include <map>
#include <string>

class VMSStatistics;

// The base of the VMS live kinds: each keeps a result per face, found by the face's text.
class DynamicVMS : public DynamicSign {
public:
    // The faces that every VMS kind keeps a result for from the start.
    static constexpr int faceCount = 16;

    // The faces 0 to 15 start with no result available.
    DynamicVMS(SignHost *transponder, uint8_t address);
    DynamicVMS(SignHost *transponder, const std::string &name, bool connected);

    // The VMS kinds take no more from an HDLC set or test result than the link state.
    void setSetResult(uint8_t first, uint8_t second) override;
    void setTestResult(uint8_t first, uint8_t second) override;

    // The result of the face with that text; a text not yet known is added as without failure.
    int getFaceResult(const std::string &faceText);

    // The sign-type mnemonic of the device's VMS static description; "UNKNOWN" without one. Looks the
    // description up without the device lock.
    std::string getMnemonic() const;

    // The text under which a face's result is kept: " FACE " and the number in at least two digits.
    static std::string faceText(int face);

protected:
    using FaceResults = std::map<std::string, int>;
    // Sets the result of the faces 0 to 15 (adding them when missing); other entries keep theirs.
    static void fillFaces(FaceResults &results, int value);
    // The stored result of a face text, added as without failure when missing.
    static int faceResult(FaceResults &results, const std::string &faceText);

    // Under m_lock: a face's result is awaited once its command is acknowledged, and then failed or
    // not by the status reply.
    void awaitFace(int face) { m_faceResults[faceText(face)] = RESULT_AWAITED; }
    void setFaceResult(int face, bool failed) { m_faceResults[faceText(face)] = failureResult(failed); }
    // What the kinds' resets share, under m_lock: no device modification, no result for the faces 0
    // to 15 and no data bytes of a kept command.
    void resetVmsState();

    // Under m_lock.
    FaceResults m_faceResults;
};
