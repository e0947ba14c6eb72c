// Benchmarks of the generated reading dictionaries: loading all six from their index files, and
// find on real keys of the main dictionary. Also reports how long the generator took at set-up.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "annotator/reading/dictionaries.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

// The six dictionaries whose index files the load benchmark reads on each iteration.
const char* const kNames[] = {"dictionary.txt", "gobi.txt",         "onyomi.txt",
                              "kunyomi.txt",    "bunmyakuizon.txt", "unit_table.txt"};

// Only the main dictionary's index is checked, so both benchmarks skip with an error when it is
// absent.
bool have_data() { return fs::exists(fs::path(NDM_PLUGIN_DIR) / "dictionary.txt.index"); }

void BM_LoadSixDictionaries(benchmark::State& state) {
    if (!have_data()) {
        state.SkipWithError("no generated dictionaries in " NDM_PLUGIN_DIR);
        return;
    }
    for (auto _ : state) {
        // Reset on each iteration, so the counter shows the entries of one full load of all six,
        // summed from load's return values.
        int entries = 0;
        for (const char* name : kNames) {
            yomi::DictIndex index;
            entries += index.load(fs::path(NDM_PLUGIN_DIR) / name);
            // Keeps the loaded index from being optimized away, since it is discarded at the end
            // of each pass.
            benchmark::DoNotOptimize(index);
        }
        state.counters["entries"] = entries;
    }
}
BENCHMARK(BM_LoadSixDictionaries)->Unit(benchmark::kMillisecond);

void BM_MillionFinds(benchmark::State& state) {
    if (!have_data()) {
        state.SkipWithError("no generated dictionaries in " NDM_PLUGIN_DIR);
        return;
    }
    const fs::path path = fs::path(NDM_PLUGIN_DIR) / "dictionary.txt";
    yomi::DictIndex index;
    index.load(path);
    // Real keys, spread over the whole dictionary, with one miss in eight.
    std::vector<std::string> keys;
    const auto lines = platform::readLines(path);
    // Caps the sample at about 50000 keys: 120000 lines give step 3 and 40000 keys, and the +1
    // keeps the step above zero when there are fewer than 50000 lines.
    const std::size_t step = lines.size() / 50000 + 1;
    for (std::size_t i = 0; i < lines.size(); i += step) {
        keys.push_back(lines[i].substr(0, lines[i].find('\t')));
        if (keys.size() % 8 == 0) keys.back() += "\x82\xf0";  // を
    }
    for (auto _ : state) {
        std::size_t found = 0;
        for (int n = 0; n < 1000000; ++n) {
            found += index.find(keys[static_cast<std::size_t>(n) % keys.size()]).has_value();
        }
        benchmark::DoNotOptimize(found);
    }
    // Reports throughput per find rather than per iteration, since each iteration does a million
    // lookups.
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_MillionFinds)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Takes the first token of the generator's timing file; if it cannot be read, no context is
    // added and the benchmarks still run.
    std::ifstream generator_time(READING_GENERATOR_TIME);
    std::string seconds;
    if (generator_time >> seconds) benchmark::AddCustomContext("generator_seconds", seconds);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
