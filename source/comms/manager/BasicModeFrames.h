#pragma once
#include <cstdint>
#include <string>

// The frames of the basic-mode sequences as one link writes and sends them. The sequences decide
// what goes out and when; a link's frames decide how it is framed and to whom it is handed, so the
// same sequences can run on another link with frames of its own.
class BasicModeFrames {
public:
    virtual ~BasicModeFrames();

    // Requests: each is written and handed to the link with its reply expected.
    virtual void statusRequest(uint8_t address) = 0;
    virtual void requestTestResult(uint8_t address) = 0;
    virtual void deviceModificationRequest(uint8_t address) = 0;
    virtual void set(uint8_t address, bool red, bool amber, int bright, uint8_t driveCode) = 0;
    virtual void setData(uint8_t address, uint8_t data) = 0;
    virtual void test(uint8_t address, bool red, bool amber, uint8_t driveCode) = 0;
    virtual void testCode(uint8_t address, uint8_t code) = 0;
    virtual void testStage(uint8_t address, uint8_t stage) = 0;
    virtual void multiMessagePart(uint8_t address, uint8_t first, uint8_t second) = 0;
    virtual void multiMessageComplete(uint8_t address, bool lanterns, uint16_t crc) = 0;
    virtual void setFace(uint8_t address, uint8_t face, int bright, bool lanterns) = 0;

    // Broadcasts: no reply; the link reports when one has gone.
    virtual void flasherSynchronisation(int bright) = 0;
    virtual void luminance(int bright, uint8_t level) = 0;

    // What a link does apart from the serial line. Its devices send a Status Reply of their own
    // accord after a Set, a multi-message or a face, which a run waits for before it goes on.
    virtual bool sendsStatusOfItsOwn() const;
    // A multi-message goes as one message with all its data instead of two bytes a part.
    virtual bool sendsWholeMultiMessages() const;
    virtual void wholeMultiMessage(uint8_t address, const std::string &data, bool lanterns);
    // The pause between the requests of a fast poll.
    virtual int fastPollInterDelay() const;
};
