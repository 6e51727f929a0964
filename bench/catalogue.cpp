// Load time of the sign-type catalogue for a catalogue ten times the size of the one we ship, and
// the cost of the lookups that decoders and devices make on it.
#include "core/catalogue/ConfigurationManager.h"
#include "support/BenchFolder.h"
#include "support/Require.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Which fields of each keyword are names; the copies rename them so that every line stays valid.
std::vector<size_t> nameFields(const std::string &keyword)
{
    if (keyword == "StandardAspectCode")
        return {3};
    if (keyword == "AspectDriveCode")
        return {1, 2};
    if (keyword == "Pictogram")
        return {2};
    return {1};
}

std::string trim(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first);
}

// Writes `copies` copies of the shipped catalogue into one file, the names of copy k suffixed
// with _k, in a folder of its own; its path is empty when there is none, and problem() says why.
class LargeCatalogue {
public:
    explicit LargeCatalogue(int copies)
    {
        std::ifstream shipped(std::string(QUARNEL_BIN_DIR) + "/quarnel.csv", std::ios::binary);
        if (!shipped)
            return;
        std::vector<std::vector<std::string>> records;
        std::string line;
        while (std::getline(shipped, line)) {
            line = line.substr(0, line.find(';'));
            std::vector<std::string> fields;
            std::stringstream stream(line);
            std::string field;
            while (std::getline(stream, field, ','))
                fields.push_back(trim(field));
            if (!fields.empty() && !fields[0].empty())
                records.push_back(fields);
        }
        if (records.empty() || !m_folder.made())
            return;
        std::ofstream out((m_folder.path() / "quarnel.csv").string(), std::ios::binary);
        for (int k = 0; k < copies; ++k) {
            out << "; copy " << k << "\r\n";
            for (auto fields : records) {
                if (k > 0) {
                    for (size_t i : nameFields(fields[0])) {
                        if (i < fields.size())
                            fields[i].append("_").append(std::to_string(k));
                    }
                }
                for (size_t i = 0; i < fields.size(); ++i)
                    out << (i ? ", " : "") << fields[i];
                out << "\r\n";
                ++m_lines;
            }
        }
        out.close();
        if (out)
            m_path = (m_folder.path() / "quarnel.csv").string();
    }

    const std::string &path() const { return m_path; }
    std::string problem() const
    {
        if (!m_folder.made())
            return "no large catalogue: " + m_folder.problem();
        return "no large catalogue: quarnel.csv is not laid out in the program folder, holds no records, "
               "or the copy could not be written";
    }
    int records() const { return m_lines; }

private:
    BenchFolder m_folder{"catalogue-bench"};
    std::string m_path;
    int m_lines = 0;
};

const LargeCatalogue &catalogue()
{
    static LargeCatalogue large(10);
    return large;
}

void BM_LoadCatalogueTenTimesShipped(benchmark::State &state)
{
    if (!require(state, !catalogue().path().empty(), [] { return catalogue().problem(); }))
        return;
    ConfigurationManager *manager = ConfigurationManager::getInstance();
    for (auto _ : state) {
        if (!require(state, manager->load(catalogue().path()), [&] { return manager->getErrorText(); }))
            break;
    }
    state.counters["records"] = catalogue().records();
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(catalogue().records()),
                                                     benchmark::Counter::kIsIterationInvariantRate);
    ConfigurationManager::destroyInstance();
    state.SetLabel("goal: none set (load time of a catalogue ten times ours)");
}
BENCHMARK(BM_LoadCatalogueTenTimesShipped)->Unit(benchmark::kMillisecond);

// The lookups that run for every decoded frame: the worst cases walk a whole list.
void BM_LookupsOnTenTimesShipped(benchmark::State &state)
{
    ConfigurationManager *manager = ConfigurationManager::getInstance();
    if (!require(state, !catalogue().path().empty(), [] { return catalogue().problem(); }) ||
        !require(state, manager->load(catalogue().path()), "the large catalogue did not load"))
        return;
    const auto found = manager->findMatrixIndicator("EMI447_9");
    if (!require(state, found != nullptr, "the large catalogue has no matrix indicator EMI447_9")) {
        ConfigurationManager::destroyInstance();
        return;
    }
    const int indicator = found->getId();
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager->getSignFamily("EMI94xx_9"));
        benchmark::DoNotOptimize(manager->getAspectByDriveCode(indicator, 27));
        benchmark::DoNotOptimize(manager->findAspectLanCombinationByCode(62));
        benchmark::DoNotOptimize(manager->getSignFamily("UNKNOWN"));
    }
    ConfigurationManager::destroyInstance();
    state.SetLabel("goal: none set (the lookups decoders and devices make)");
}
BENCHMARK(BM_LookupsOnTenTimesShipped)->Unit(benchmark::kMicrosecond);

} // namespace
