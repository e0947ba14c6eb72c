// Whole-document conversion speed: a generated NDM document of running kana text with headings,
// page numbers, Latin words, numbers and some formulas is converted into TVX and BSE files.
// Reports print characters per second and the process's peak memory per braille cell.
//
// Run it from the installation folder, where the tables are:
//   cd build/PlugIn && ../converter/engine/conversion_bench         sizes 100k and 1M print characters
//   cd build/PlugIn && ../converter/engine/conversion_bench --benchmark_filter=/1000000
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "character_tables.h"
#include "ndm_to_braille_converter.h"
#include "platform/encoding.h"

namespace fs = std::filesystem;

namespace {

const char* const kWords[] = {"てんじわ", "もじを", "ゆびで", "よむ", "ための", "しくみです。", "にほんでわ",
                              "1890ねんに", "かなの", "てんじが", "できました。", "がっこうの", "きょうかしょ、",
                              "しんぶん、", "ほんなどが", "あります。", "ABCの", "ような", "ローマじも", "かけます。"};

struct Generated {
    std::string xml;
    long printChars = 0;
};

// Paragraphs of about 100 characters; a heading every 20, a page number every 10, a formula every 5.
Generated generate(long targetChars) {
    Generated g;
    g.xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NolixDocument version=\"2.5\"><body>\n";
    long page = 1;
    std::size_t w = 0;
    for (long para = 0; g.printChars < targetChars; ++para) {
        if (para % 10 == 0) g.xml += "<p style=\"ページ番号\">" + std::to_string(page++) + "</p>\n";
        if (para % 20 == 0) {
            g.xml += "<p style=\"中見出し\">だい" + std::to_string(para / 20 + 1) + "せつ　てんじの　はなし</p>\n";
            g.printChars += 14;
        }
        std::string text = "　";
        while (platform::utf8Length(text) < 100) {
            text += kWords[w++ % std::size(kWords)];
            text += "　";
        }
        g.printChars += static_cast<long>(platform::utf8Length(text));
        g.xml += "<p>" + text;
        if (para % 5 == 4) {
            g.xml += "<mblock><munit>x</munit><munit>+</munit><munit>2</munit><munit>=</munit><munit>5</munit></mblock>";
            g.printChars += 5;
        }
        g.xml += "</p>\n";
    }
    g.xml += "</body></NolixDocument>\n";
    return g;
}

long peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_ConvertDocument(benchmark::State& state) {
    BrailleCharFactory::ensureLoaded();
    const Generated doc = generate(state.range(0));
    const fs::path dir = fs::temp_directory_path() / ("conversion_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path in = dir / "doc.ndm";
    std::ofstream(in, std::ios::binary) << doc.xml;
    long cells = 0;
    for (auto _ : state) {
        NDMtoBrailleConverter conv(in.string(), (dir / "doc.tvx").string());
        conv.setBseFileOutput(true);
        conv.setMathConverterType(2, false, false);
        conv.execute();
        cells = 0;
        for (const TvxLine& line : conv.getTvxBody()) cells += line.charLength();
    }
    state.SetItemsProcessed(state.iterations() * doc.printChars);
    state.counters["print_chars"] = static_cast<double>(doc.printChars);
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["peak_KiB"] = static_cast<double>(peakRssKiB());
    state.counters["peak_B_per_cell"] = static_cast<double>(peakRssKiB()) * 1024.0 / static_cast<double>(cells);
    fs::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_ConvertDocument)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
