// Speed of both directions on a generated document of 20000 paragraphs with headings of three
// levels (parse, transform and serialise, as one run of the program does).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "document_transforms.h"
#include "ndm_documents.h"
#include "platform/xml.h"

namespace {

// Builds an NDM text whose paragraph classes follow i % 50: a remainder of 0 gives Header0, other
// multiples of 10 give Header1, and the remaining multiples of 5 give Header2. Each block of 50
// therefore holds 1 Header0, 4 Header1 (10, 20, 30, 40), 5 Header2 (5, 15, 25, 35, 45) and 40
// plain paragraphs.
std::string generatedNdm(int paragraphs) {
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NolixDocument version=\"2.5\"><body>\n";
    for (int i = 0; i < paragraphs; ++i) {
        const int r = i % 50;
        const char* style = r == 0        ? " style=\"Header0\""
                            : r % 10 == 0 ? " style=\"Header1\""
                            : r % 5 == 0  ? " style=\"Header2\""
                                          : "";
        // Each paragraph holds its index and multi-byte text, so the serialiser has to write
        // non-ASCII characters on every line.
        doc += "<p" + std::string(style) + ">本文の段落 " + std::to_string(i) + " ①</p>\n";
    }
    return doc + "</body></NolixDocument>\n";
}

// Each timed iteration parses, converts and serialises, as one run of the program does;
// DoNotOptimize keeps the serialised string from being dropped.
void BM_NdmToNdmx(benchmark::State& state) {
    const std::string ndm = generatedNdm(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        platform::XmlDocPtr in = platform::parseXmlMemory(ndm);
        platform::XmlDocPtr out = ndmx::ConvertNdmToNdmx(in.get());
        benchmark::DoNotOptimize(platform::serializeDeclared(out.get()));
    }
    // The rate is counted against the size of the NDM input.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ndm.size()));
}
BENCHMARK(BM_NdmToNdmx)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_NdmxToNdm(benchmark::State& state) {
    // The NDMX input is made once, outside the timed loop, by converting the generated NDM, so
    // only the way back is timed.
    platform::XmlDocPtr source = platform::parseXmlMemory(generatedNdm(static_cast<int>(state.range(0))));
    const std::string ndmxText = platform::serializeDeclared(ndmx::ConvertNdmToNdmx(source.get()).get());
    const std::vector<std::string> table = ndmx::builtInHeadingTable();
    for (auto _ : state) {
        platform::XmlDocPtr in = platform::parseXmlMemory(ndmxText);
        platform::XmlDocPtr out = ndmx::ConvertNdmxToNdm(in.get(), table);
        benchmark::DoNotOptimize(platform::serializeDeclared(out.get()));
    }
    // This rate is counted against the NDMX text, which is not the same size as the NDM input, so
    // the two rates cover different byte counts.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ndmxText.size()));
}
BENCHMARK(BM_NdmxToNdm)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs both registered benchmarks.
BENCHMARK_MAIN();
