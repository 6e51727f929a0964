// The main of the benchmark programs that make no Qt application (support/QtBenchMain.cpp is theirs).
#include "BenchMain.h"

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
