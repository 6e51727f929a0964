#pragma once
#include <string>

// Runs the benchmarks the command line names, with the library's own display (--benchmark_format)
// and file (--benchmark_out) reports, and ends as a test program does: 1 when any benchmark
// reported an error (State::SkipWithError), 0 when every one measured or the filter named none. A
// last line on standard error says how many of the benchmarks run reported an error, and which.
// cannotRun: what the program lacks that every benchmark of it needs, found before any of them
// started; when it is not empty, none runs, and each one the filter names reports it as its error
// (a list of them, --benchmark_list_tests, is given as ever).
int runBenchmarks(int argc, char **argv, const std::string &cannotRun = {});
