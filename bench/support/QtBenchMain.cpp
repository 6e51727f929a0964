// The main of the window benchmarks, which end as the test programs do: the application made on
// first use (by the benchmarks or here) and ended inside main, once the figures are out, before
// Qt's own globals go at exit. The status is runBenchmarks' (support/BenchMain.h). Like the test
// programs, it first opens /dev/null on any standard descriptor it was started without.
#include "BenchMain.h"
#include "platform/StandardDescriptors.h"
#include "support/qt/QtTestApp.h"

int main(int argc, char **argv)
{
    platform::openClosedStandardDescriptors();
    qtTestApp();
    const int status = runBenchmarks(argc, argv);
    delete qttestapp::application();
    qttestapp::application() = nullptr;
    return status;
}
