#pragma once
#include "comms/manager/BasicModeSequence.h"

#include <cstdint>
#include <string>

// VMS faces: a face set by a Set or by the recall of a stored message, the progress box for the
// VMS status reply delay, then with auto status the face's status; SET ALL FACES sets every face
// from the first given, a pause between faces, and closes with face 0 and its status. A face that
// does not answer is skipped.
class VmsFaceSequence : public BasicModeSequence {
public:
    explicit VmsFaceSequence(BasicModeSequencer &sequencer);

    void sendSetFace(uint8_t address, uint8_t face, const std::string &signType, int vmsProtocol, int bright,
                     bool lanterns, bool autoStatus);
    void startSetAllFaces(uint8_t address, const std::string &signType, int vmsProtocol, int firstFace);
    // A message that set a face (by recall) shows the progress box before the face's status; false
    // when the message set no face.
    bool showBoxAfterMessage();

private:
    // The face is set: the box runs, and its end asks for the status.
    void showRunBox();
    void faceDone();
    void nextFace();

    int m_face = 0;
    int m_vmsProtocol = 0;
};
