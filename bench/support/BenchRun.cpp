#include "BenchMain.h"
#include "Require.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <iostream>
#include <set>
#include <sstream>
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

// Takes in the names that --benchmark_list_tests writes; reports nothing.
class NameReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context &) override { return true; }
    void ReportRuns(const std::vector<Run> &) override {}
};

// Whether the command line asks for the list of benchmarks in place of their figures, read as the
// library reads its flag.
bool asksForList(int argc, char **argv)
{
    const std::string flag = "--benchmark_list_tests";
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == flag) {
            list = true;
        } else if (argument.rfind(flag + "=", 0) == 0) {
            std::string value = argument.substr(flag.size() + 1);
            for (char &c : value)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            list = value.size() == 1 ? std::isalnum(static_cast<unsigned char>(value[0])) && value != "0" &&
                                           value != "f" && value != "n"
                                     : value != "false" && value != "no" && value != "off";
        }
    }
    return list;
}

// Puts in place of the benchmarks the filter names ones of the same names that report the reason
// as their error and measure nothing.
void replaceByErrors(char *program, const std::string &reason)
{
    char listFlag[] = "--benchmark_list_tests=true";
    char *listing[] = {program, listFlag, nullptr};
    int count = 2;
    benchmark::Initialize(&count, listing);
    std::ostringstream names;
    std::ostringstream unmatched; // the filter named none: the run that follows says so
    NameReporter reporter;
    reporter.SetOutputStream(&names);
    reporter.SetErrorStream(&unmatched);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
    std::istringstream lines(names.str());
    for (std::string name; std::getline(lines, name);)
        if (!name.empty())
            benchmark::RegisterBenchmark(
                name.c_str(), [reason](benchmark::State &state) { require(state, false, reason); });
    char measureFlag[] = "--benchmark_list_tests=false";
    char *measuring[] = {program, measureFlag, nullptr};
    count = 2;
    benchmark::Initialize(&count, measuring);
}

} // namespace

int runBenchmarks(int argc, char **argv, const std::string &cannotRun)
{
    const bool listOnly = asksForList(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!cannotRun.empty() && !listOnly)
        replaceByErrors(argv[0], cannotRun);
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
