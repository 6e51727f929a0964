// The main of the window benchmarks. The application object of the window helpers is a static that
// Qt's own globals do not outlive (on a real display its destruction at exit crashes): the program
// ends without running static destructors once the figures are out.
#include "support/qt/QtTestApp.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    qtTestApp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    std::_Exit(0);
}
