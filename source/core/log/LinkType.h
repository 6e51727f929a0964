#pragma once

// The kind of link a frame travelled on: the link of a log entry, the argument of the site
// model's receive operations and the kind of a manager. The values are stored in log entries.
enum LinkType : int {
    ltRS485 = 0, // five-byte NMCS2 frames on the serial line
    ltRS232 = 1,
    ltIP = 2,
    ltRS232HDLC = 3, // the synchronous (SDLC/HDLC) transponder link
};
