// Throughput of the CRC-16 and FCS routines over a 1 MB buffer, and of the CSV reader over a
// 100,000-line file.
#include "core/base/Crc.h"
#include "core/base/CsvParser.h"
#include "support/BenchFolder.h"
#include "support/Require.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// Times three checksum routines over one shared megabyte of pseudo-random bytes, and the CSV
// reader over a generated file, reporting bytes (and, for the CSV reader, lines) handled per
// iteration. The megabyte is built once, on first use, so its generation stays outside every timed
// loop. The CSV file is likewise written once, by a function-local static. Its benchmark stops
// with a reason when the file could not be written, or after a pass that read no field.
const std::string &megabyte()
{
    static const std::string bytes = [] {
        // A fixed seed, so every run checksums the same bytes.
        std::mt19937 random(1);
        std::string data(1 << 20, '\0');
        // The cast keeps only the low byte of each 32-bit draw.
        for (char &c : data)
            c = static_cast<char>(random());
        return data;
    }();
    return bytes;
}

void BM_Crc16(benchmark::State &state)
{
    const std::string &data = megabyte();
    for (auto _ : state)
        benchmark::DoNotOptimize(calculateCrc16(data));
    // Iterations times 1,048,576 bytes lets the library report MB/s.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
    state.SetLabel("goal: none set (MB/s over 1 MB)");
}
BENCHMARK(BM_Crc16);

void BM_Crc12(benchmark::State &state)
{
    const std::string &data = megabyte();
    for (auto _ : state)
        benchmark::DoNotOptimize(calculateCrc12(data.data(), static_cast<int>(data.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
    state.SetLabel("goal: none set (MB/s over 1 MB)");
}
BENCHMARK(BM_Crc12);

void BM_Fcs(benchmark::State &state)
{
    const std::string &data = megabyte();
    for (auto _ : state)
        benchmark::DoNotOptimize(calculateFcs(data));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
    state.SetLabel("goal: none set (MB/s over 1 MB)");
}
BENCHMARK(BM_Fcs);

// A catalogue-like file: a comment line every tenth line, fields separated by commas. In a folder
// of its own; size() is 0 when it could not be written, and problem() says why.
class CsvFile {
public:
    static constexpr int lines = 100000;
    CsvFile()
    {
        if (!m_folder.made())
            return;
        m_path = (m_folder.path() / "lines.csv").string();
        std::ofstream out(m_path, std::ios::binary);
        for (int i = 0; i < lines; ++i) {
            if (i % 10 == 0)
                out << "; comment line " << i << "\r\n";
            else
                out << "EMS," << i << ",MS" << i % 97 << ", 3 ,18,Y,N ;note\r\n";
        }
        // The put position before closing is the number of bytes written, used later for the
        // bytes-processed figure.
        m_size = static_cast<int64_t>(out.tellp());
        out.close();
        // A failed write or close leaves size() at 0, so the benchmark reports problem() instead
        // of timing a partial file.
        if (!out)
            m_size = 0;
    }
    const std::string &path() const { return m_path; }
    int64_t size() const { return m_size; }
    std::string problem() const
    {
        return m_folder.made() ? "cannot write the CSV file " + m_path : m_folder.problem();
    }

private:
    BenchFolder m_folder{"quarnel-bench"};
    std::string m_path;
    int64_t m_size = 0;
};

void BM_CsvParserLines(benchmark::State &state)
{
    // Static, so the file is written once for every run of this benchmark.
    static const CsvFile file;
    if (!require(state, file.size() > 0, [&] { return file.problem(); }))
        return;
    int64_t fields = 0;
    for (auto _ : state) {
        // A fresh parser each iteration makes every pass read the whole file, with construction
        // timed too.
        CsvParser parser(file.path(), ';', ',');
        parser.rewind();
        std::string field;
        bool endOfLine = false;
        // fields keeps growing across iterations, so comparing it with this pass's starting value
        // catches a pass that read nothing.
        const int64_t before = fields;
        while (parser.getNextField(field, endOfLine))
            ++fields;
        benchmark::DoNotOptimize(field);
        if (!require(state, fields > before,
                     [&] { return "the CSV reader read no field of " + file.path(); }))
            break;
    }
    benchmark::DoNotOptimize(fields);
    // Lines are counted from the constant, not from the fields read.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * CsvFile::lines);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.size());
    state.SetLabel("goal: none set (lines a second)");
}
BENCHMARK(BM_CsvParserLines)->Unit(benchmark::kMillisecond);

} // namespace
