#pragma once
// What a benchmark needs before it can measure, or to keep measuring: a condition, and the reason
// it cannot measure when the condition fails. The reason is then the benchmark's error, in place of
// its figures (State::SkipWithError, which support/BenchMain.h counts into the program's status).
#include <benchmark/benchmark.h>

#include <string>
#include <type_traits>

// True when the condition holds. Otherwise the reason is reported as the benchmark's error and the
// result is false: the caller stops (returns, or breaks out of the measured loop).
inline bool require(benchmark::State &state, bool condition, const char *reason)
{
    if (!condition)
        state.SkipWithError(reason);
    return condition;
}

inline bool require(benchmark::State &state, bool condition, const std::string &reason)
{
    return require(state, condition, reason.c_str());
}

// A reason made from what went wrong, made only when the condition fails: in the measured loop, a
// check that holds builds no text.
template <typename Reason>
requires std::is_invocable_r_v<std::string, Reason>
bool require(benchmark::State &state, bool condition, Reason reason)
{
    return condition || require(state, false, std::string(reason()));
}
