// boxswap speed on single long lines, the shapes where a filter that searches the rest of the line
// again for every opening pair slows down with the square of the line's length:
//   BM_OpeningPairs   n opening pairs, then one formula and n closing pairs (only the innermost
//                     pair is swapped)
//   BM_ClosedPairs    n boxed formulas in a row, each swapped
//   BM_NoClosingPair  n opening pairs and no closing pair
// Each runs at n, 2n and 4n pairs and reports bytes per second; linear work keeps the rate steady.
//
//   build/doctools/boxswap/box_swap_bench
#include <benchmark/benchmark.h>

#include <string>

#include "box_swap.h"

namespace {

std::string repeat(const std::string& s, long n) {
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) out += s;
    return out;
}

void run(benchmark::State& state, const std::string& line) {
    for (auto _ : state) {
        std::string copy = line;
        benchmark::DoNotOptimize(boxswap::swapText(copy));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(line.size()));
}

void BM_OpeningPairs(benchmark::State& state) {
    run(state, "<p>" + repeat("<box><mblock>", state.range(0)) + "x" + repeat("</mblock></box>", state.range(0)) +
                   "</p>\n");
}

void BM_ClosedPairs(benchmark::State& state) {
    run(state, "<p>" + repeat("<box><mblock><munit>x</munit></mblock></box>", state.range(0)) + "</p>\n");
}

void BM_NoClosingPair(benchmark::State& state) {
    run(state, "<p>" + repeat("<box><mblock>", state.range(0)) + "</p>\n");
}

}  // namespace

BENCHMARK(BM_OpeningPairs)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClosedPairs)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoClosingPair)->Arg(20000)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
