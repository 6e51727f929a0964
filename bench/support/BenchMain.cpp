// The main of the benchmark programs that make no Qt application (support/QtBenchMain.cpp is theirs).
// Like the test programs, it first opens /dev/null on any standard descriptor it was started without.
#include "BenchMain.h"
#include "platform/StandardDescriptors.h"

int main(int argc, char **argv)
{
    platform::openClosedStandardDescriptors();
    return runBenchmarks(argc, argv);
}
