#pragma once
#include <cstddef>
#include <cstdint>

// The numbers the basic-mode sequences put into their frames and message data, in one place.

// The brightness byte of a Set, a face, a flasher synchronisation or a luminance.
constexpr int brightnessDim = 0;
constexpr int brightnessBright = 1;

// Drive code 0 is the OFF aspect: the lanterns are set and tested with it alone.
constexpr uint8_t offDriveCode = 0;
// The first drive code of a walk keeps its entry's lanterns only up to this code.
constexpr uint8_t lastDriveCodeWithLanterns = 1;
// A drive-code walk starts before the catalogue's first entry.
constexpr int beforeFirstDriveCode = -1;

// A SAC walk starts with SAC 1, goes on from the catalogue's second aspect/lantern combination and
// ends with SAC 1 again; a TEST ALL of the combinations ends with Test code 0.
constexpr uint8_t firstSac = 1;
constexpr int firstWalkedCombination = 1;
constexpr uint8_t finalTestCode = 0;

// The Test stages of a message sign: test 1, and the start, next stage and end of test 2.
constexpr uint8_t testStageTest1 = 0;
constexpr uint8_t testStageEndTest2 = 1;
constexpr uint8_t testStageStartTest2 = 2;
constexpr uint8_t testStageIncrementTest2 = 3;

// SET ALL FACES sets the faces up to the last and closes with face 0.
constexpr int lastFace = 15;
constexpr uint8_t closingFace = 0;

// A multi-message part carries two bytes of the message data, whose positions count from 1.
constexpr int partDataBytes = 2;
constexpr int firstDataPosition = 1;

// Multi-message data of a stored-message recall and of a test picture (numbered from 1).
constexpr uint8_t recallStart = 0xF0;
constexpr uint8_t recallNumberBits = 0xC0;
constexpr uint8_t testPictureBits = 0x90;
constexpr int firstTestPicture = 1;

// A Set's count-down is in seconds, the status wait it lengthens in ms.
constexpr int msPerSecond = 1000;

// The intelligent indicator type, which a two-part sign's companion is told by its whole name.
constexpr const char *intelligentIndicatorType = "EMI94xx";
// A run tells a message sign's family by this many letters at the start of the type's name.
constexpr size_t familyPrefixLength = 3;
