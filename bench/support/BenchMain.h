#pragma once
// Runs the benchmarks the command line names, with the library's own display (--benchmark_format)
// and file (--benchmark_out) reports, and ends as a test program does: 1 when any benchmark
// reported an error (State::SkipWithError), 0 when every one measured or the filter named none. A
// last line on standard error says how many of the benchmarks run reported an error, and which.
int runBenchmarks(int argc, char **argv);
