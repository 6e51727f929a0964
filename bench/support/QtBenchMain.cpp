// The main of the window benchmarks, which end as the test programs do: the application made on
// first use (by the benchmarks or here) and ended inside main, once the figures are out, before
// Qt's own globals go at exit. The status is runBenchmarks' (support/BenchMain.h). Like the test
// programs, it first opens /dev/null on any standard descriptor it was started without.
//
// Qt's runtime folder is one of the run's own (XDG_RUNTIME_DIR, mode 0700), made here in the
// temporary folder and removed once the application has ended. Without XDG_RUNTIME_DIR Qt would
// make $TMPDIR/runtime-<user> and leave it there; in the user namespace of scripts/bench as an
// ordinary user that is runtime-root, owned by that user, which a real root's Qt program then
// refuses as a runtime folder not its own. When none can be made no application is made either,
// and every benchmark reports why: Qt given an unusable runtime folder falls back to its own, and
// with TMPDIR naming a missing folder that is /runtime-<user>, at the root of the file system.
#include "BenchFolder.h"
#include "BenchMain.h"
#include "platform/StandardDescriptors.h"
#include "support/qt/QtTestApp.h"

#include <cstdlib>

int main(int argc, char **argv)
{
    platform::openClosedStandardDescriptors();
    const BenchFolder runtime("quarnel-bench-runtime");
    if (!runtime.made())
        return runBenchmarks(argc, argv, "no runtime folder of the run's own for Qt: " + runtime.problem());
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    qtTestApp();
    const int status = runBenchmarks(argc, argv);
    delete qttestapp::application();
    qttestapp::application() = nullptr;
    return status;
}
