#pragma once
#include <string>

// What the traffic log reads from one frame when its entry is made: the frame checks, the message
// class and the names its lines show. Read once per entry, by the frame describer of the links'
// protocols, so the log files, the list and the filter always agree and nothing decodes the frame
// again.
struct FrameReading {
    static constexpr int noCode = 255;

    // The effective control field (RS485 and IP; with the frame check) and the CI (HDLC); 255
    // where the link has none.
    int controlField = noCode;
    int ci = noCode;
    // A frame of the wrong length: not 5 bytes on RS485, 2 bytes or fewer over IP.
    bool shortPacket = false;
    bool checksumError = false;
    // The control byte is not a code at all (judged without the frame check).
    bool controlError = false;
    // The data bytes are not valid for the control field and the indicator mnemonic.
    bool dataError = false;
    bool ciError = false;
    // An HDLC frame that failed its frame check.
    bool invalid = false;
    bool command = false;
    bool response = false;
    bool broadcast = false;
    // The frame's address byte (RS485) or the HDLC destination; 0 for IP and RS232 entries.
    int address = 0;
    // That address is the broadcast address of the link.
    bool toAll = false;
    // The IP address text of an IP entry; empty for the other links.
    std::string station;
    // The name of the control field (RS485 and IP) or of the CI (HDLC); empty where there is none.
    std::string codeName;
};
