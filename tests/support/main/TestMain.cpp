// The main of every test program, in place of the test framework's own: a test started with its
// standard descriptors closed (as some CI agents and service managers start programs) has them
// opened on /dev/null first, as the program does for itself, so that a pty, pipe or file a test
// opens never takes number 2 and receives what is written to standard error.
#include "platform/StandardDescriptors.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    platform::openClosedStandardDescriptors();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
