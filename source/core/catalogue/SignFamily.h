#pragma once

// The family of a sign type in the sign-type catalogue. The values are stored in log entries and
// passed around as plain integers, so they never change.
enum SignFamily : int {
    sfEMI = 0,
    sfEMS = 1,
    sfMS3 = 2,
    sfMS4 = 3, // an MS4 type, or a message sign whose mnemonic is "MS4"
    sfAMS = 4, // a message sign whose mnemonic is "AMS"
    sfVMS = 5,
    sfEMI94xx = 6,
    sfTransponder = 7, // only in log entries of HDLC traffic
    sfNone = 8,        // not in the catalogue
};
