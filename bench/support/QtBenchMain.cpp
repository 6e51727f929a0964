// The main of the window benchmarks, which end as the test programs do: the application made on
// first use (by the benchmarks or here) and ended inside main, once the figures are out, before
// Qt's own globals go at exit.
#include "support/qt/QtTestApp.h"

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    qtTestApp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete qttestapp::application();
    qttestapp::application() = nullptr;
    return 0;
}
