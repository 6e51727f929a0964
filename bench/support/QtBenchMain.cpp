// The main of the window benchmarks, which end as the test programs do: the application made on
// first use (by the benchmarks or here) and ended inside main, once the figures are out, before
// Qt's own globals go at exit. The status is runBenchmarks' (support/BenchMain.h).
#include "BenchMain.h"
#include "support/qt/QtTestApp.h"

int main(int argc, char **argv)
{
    qtTestApp();
    const int status = runBenchmarks(argc, argv);
    delete qttestapp::application();
    qttestapp::application() = nullptr;
    return status;
}
