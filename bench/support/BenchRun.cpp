#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

// The display reporter the flags ask for, handed every call, and the benchmarks whose runs
// reported an error counted on the way.
class ErrorCountingReporter : public benchmark::BenchmarkReporter {
public:
    explicit ErrorCountingReporter(benchmark::BenchmarkReporter &display) : m_display(display) {}

    bool ReportContext(const Context &context) override
    {
        m_display.SetOutputStream(&GetOutputStream());
        m_display.SetErrorStream(&GetErrorStream());
        return m_display.ReportContext(context);
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const std::string name = run.run_name.str();
            m_ran.insert(name);
            if (run.error_occurred && m_failedNames.insert(name).second)
                failed.push_back(name);
        }
        m_display.ReportRuns(runs);
    }

    void Finalize() override { m_display.Finalize(); }

    std::size_t ran() const { return m_ran.size(); }
    // In the order they ran.
    std::vector<std::string> failed;

private:
    benchmark::BenchmarkReporter &m_display;
    std::set<std::string> m_ran;
    std::set<std::string> m_failedNames;
};

} // namespace

int runBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The library keeps the reporter it makes here for the whole run and never deletes it.
    ErrorCountingReporter reporter(*benchmark::CreateDefaultDisplayReporter());
    // No file reporter of our own: the library makes the one --benchmark_out asks for.
    benchmark::RunSpecifiedBenchmarks(&reporter, nullptr);
    benchmark::Shutdown();
    if (reporter.ran() == 0)
        return 0;
    std::cout.flush();
    const std::string program = std::string(argv[0]).substr(std::string(argv[0]).rfind('/') + 1);
    if (reporter.failed.empty()) {
        std::cerr << program << ": none of " << reporter.ran() << " benchmarks reported an error\n";
        return 0;
    }
    std::cerr << program << ": " << reporter.failed.size() << " of " << reporter.ran()
              << " benchmarks reported an error:";
    for (const std::string &name : reporter.failed)
        std::cerr << ' ' << name;
    std::cerr << '\n';
    return 1;
}
