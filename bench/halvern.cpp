// Throughput of the Halvern frame conversion (wrap then unwrap, with and without the digest) and of
// its MD5 engine beside a reference MD5 (OpenSSL's, when the build found it) in the same run.
#include "Halvern.h"
#include "MD5Engine.h"
#include "support/Require.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <vector>

#ifdef QUARNEL_BENCH_OPENSSL
#include <openssl/evp.h>
#endif

namespace {

std::vector<uint8_t> pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    uint32_t x = 0x12345678;
    for (auto &byte : bytes) {
        x = x * 1664525u + 1013904223u;
        byte = uint8_t(x >> 24);
    }
    return bytes;
}

void wrapUnwrap(benchmark::State &state)
{
    const uint32_t length = static_cast<uint32_t>(state.range(0));
    const uint8_t digest = static_cast<uint8_t>(state.range(1));
    const std::vector<uint8_t> payload = pattern(length);
    std::vector<uint8_t> frame(length + halvern::frameOverhead);
    std::vector<uint8_t> back(length);
    for (auto _ : state) {
        uint32_t frameLength = static_cast<uint32_t>(frame.size());
        uint32_t backLength = length;
        uint8_t header1, header2;
        const bool converted =
            convertToIpMsg(0x80, 0x02, payload.data(), length, frame.data(), &frameLength, digest) == 0 &&
            convertToPlainMsg(frame.data(), frameLength, &header1, &header2, back.data(), &backLength,
                              digest) == 0;
        if (!require(state, converted, "conversion failed"))
            break;
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * length);
    state.SetLabel("goal: none set (MB/s)");
}

void engineDigest(MD5Engine &engine, const std::vector<uint8_t> &data)
{
    engine.update(data.data(), static_cast<uint32_t>(data.size()));
    benchmark::DoNotOptimize(engine.digest().data());
}

#ifdef QUARNEL_BENCH_OPENSSL
struct Reference {
    Reference() : md5(EVP_MD_fetch(nullptr, "MD5", nullptr)), context(EVP_MD_CTX_new()) {}
    ~Reference()
    {
        EVP_MD_CTX_free(context);
        EVP_MD_free(md5);
    }
    // False when OpenSSL made no digest (it has no MD5 to give, e.g. in FIPS mode).
    bool digest(const std::vector<uint8_t> &data)
    {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int outLength = 0;
        const bool made = md5 && context && EVP_DigestInit_ex(context, md5, nullptr) == 1 &&
                          EVP_DigestUpdate(context, data.data(), data.size()) == 1 &&
                          EVP_DigestFinal_ex(context, out, &outLength) == 1;
        benchmark::DoNotOptimize(out);
        return made;
    }
    EVP_MD *md5;
    EVP_MD_CTX *context;
};

// This thread's CPU time in seconds: what a digest costs, whatever else the machine runs.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// The engine's speed as a fraction of the reference's, each timed on this thread's CPU clock in
// turns of the same number of digests, so that both meet the same load; 0 when either took no time
// to be seen.
double fractionOfReference(MD5Engine &engine, Reference &reference, const std::vector<uint8_t> &data)
{
    const int perTurn = std::max(1, static_cast<int>((4u << 20) / data.size()));
    double engineSeconds = 0;
    double referenceSeconds = 0;
    for (int turn = 0; turn < 10; ++turn) {
        double start = threadCpuSeconds();
        for (int i = 0; i < perTurn; ++i)
            engineDigest(engine, data);
        engineSeconds += threadCpuSeconds() - start;
        start = threadCpuSeconds();
        for (int i = 0; i < perTurn; ++i)
            reference.digest(data);
        referenceSeconds += threadCpuSeconds() - start;
    }
    return engineSeconds > 0 ? referenceSeconds / engineSeconds : 0;
}
#endif

void md5Engine(benchmark::State &state)
{
    const std::vector<uint8_t> data = pattern(static_cast<size_t>(state.range(0)));
    MD5Engine engine;
    for (auto _ : state)
        engineDigest(engine, data);
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
#ifdef QUARNEL_BENCH_OPENSSL
    Reference reference;
    if (!require(state, reference.digest(data), "OpenSSL gives no MD5 digest to compare with"))
        return;
    const double fraction = fractionOfReference(engine, reference, data);
    if (!require(state, fraction > 0, "the CPU clock saw no time in the engine's or the reference's digests"))
        return;
    state.counters["of_reference"] = fraction;
    state.SetLabel("goal: at least 0.95 of the reference MD5 (of_reference)");
#else
    state.SetLabel("goal: at least 0.95 of the reference MD5 (OpenSSL not found: not compared)");
#endif
}

#ifdef QUARNEL_BENCH_OPENSSL
void md5Reference(benchmark::State &state)
{
    const std::vector<uint8_t> data = pattern(static_cast<size_t>(state.range(0)));
    Reference reference;
    if (!require(state, reference.digest(data), "OpenSSL gives no MD5 digest"))
        return;
    for (auto _ : state)
        reference.digest(data);
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    state.SetLabel("the reference MD5 the engine is held against");
}
#endif

} // namespace

// Payloads: a five-byte NMCS2 message, a typical message and the longest that fits a frame.
BENCHMARK(wrapUnwrap)->ArgNames({"bytes", "digest"})->ArgsProduct({{5, 100, 997}, {0, 1}});
BENCHMARK(md5Engine)->Arg(64)->Arg(1024)->Arg(64 << 10)->Arg(1 << 20);
#ifdef QUARNEL_BENCH_OPENSSL
BENCHMARK(md5Reference)->Arg(64)->Arg(1024)->Arg(64 << 10)->Arg(1 << 20);
#endif
