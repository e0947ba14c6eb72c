// Whole-document conversion speed: a generated NDM document of running kana text with headings,
// page numbers, Latin words, numbers and some formulas is converted into TVX and BSE files.
// BM_ConvertDocument times the whole run (parse, convert, both files written through a temporary
// file, fsync and rename) and reports print characters per second, the process's peak memory per
// braille cell and the pages of fresh memory the run touched (page_faults). BM_Stages times the
// same run stage by stage (milliseconds per stage as counters): parse, convert, tvx_markup and
// bse_text (the files' contents formed in memory, not written), files (both files written as the
// converter writes them: temporary file, fsync, rename) and files_nosync (the same bytes written
// straight into files, for comparison only). Its time per iteration covers every stage and so is
// no figure of its own. BM_BlankRuns times long runs of blanks inside paragraphs.
//
// Run it from the installation folder, where the tables are:
//   cd build/PlugIn && ../converter/engine/conversion_bench         sizes 100k and 1M print characters
//   cd build/PlugIn && ../converter/engine/conversion_bench --benchmark_filter=/1000000
//   cd build/PlugIn && ../converter/engine/conversion_bench --benchmark_filter=BlankRuns
// With --write-kana=FILE it also writes the document's print text (headings, paragraphs and formula
// characters, one paragraph a line, exactly the characters counted) to FILE, for comparing with
// another translator on the same text, e.g. lou_translate unicode.dis,ja-kantenji.utb <FILE.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
    std::string printText;  // the counted characters, one paragraph a line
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
            const std::string heading = "だい" + std::to_string(para / 20 + 1) + "せつ　てんじの　はなし";
            g.xml += "<p style=\"中見出し\">" + heading + "</p>\n";
            g.printText += heading + "\n";
            g.printChars += 14;
        }
        std::string text = "　";
        long length = 1;
        while (length < 100) {
            const char* word = kWords[w++ % std::size(kWords)];
            text += word;
            text += "　";
            length += static_cast<long>(platform::utf8Length(word)) + 1;
        }
        g.printChars += length;
        g.xml += "<p>" + text;
        g.printText += text;
        if (para % 5 == 4) {
            g.xml += "<mblock><munit>x</munit><munit>+</munit><munit>2</munit><munit>=</munit><munit>5</munit></mblock>";
            g.printText += "x+2=5";
            g.printChars += 5;
        }
        g.xml += "</p>\n";
        g.printText += "\n";
    }
    g.xml += "</body></NolixDocument>\n";
    return g;
}

long peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A folder of its own holding the generated input; removed with the fixture.
struct BenchInput {
    Generated doc;
    fs::path dir;
    fs::path in;
    explicit BenchInput(long chars) : doc(generate(chars)) {
        BrailleCharFactory::ensureLoaded();
        dir = fs::temp_directory_path() / ("conversion_bench_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        in = dir / "doc.ndm";
        std::ofstream(in, std::ios::binary) << doc.xml;
    }
    ~BenchInput() { fs::remove_all(dir); }
};

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

long cellCount(const NDMtoBrailleConverter& conv) {
    long cells = 0;
    for (const TvxLine& line : conv.getTvxBody()) cells += line.charLength();
    return cells;
}

void BM_ConvertDocument(benchmark::State& state) {
    const BenchInput input(state.range(0));
    long cells = 0;
    long faults = 0;
    for (auto _ : state) {
        const long before = minorFaults();
        NDMtoBrailleConverter conv(input.in.string(), (input.dir / "doc.tvx").string());
        conv.setBseFileOutput(true);
        conv.setMathConverterType(2, false, false);
        conv.execute();
        faults = minorFaults() - before;
        cells = cellCount(conv);
    }
    state.SetItemsProcessed(state.iterations() * input.doc.printChars);
    state.counters["print_chars"] = static_cast<double>(input.doc.printChars);
    state.counters["cells"] = static_cast<double>(cells);
    // Pages of fresh memory the run touched: each costs a page fault, which on some machines
    // weighs as much as the conversion work itself.
    state.counters["page_faults"] = static_cast<double>(faults);
    state.counters["peak_KiB"] = static_cast<double>(peakRssKiB());
    state.counters["peak_B_per_cell"] = static_cast<double>(peakRssKiB()) * 1024.0 / static_cast<double>(cells);
}

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_Stages(benchmark::State& state) {
    const BenchInput input(state.range(0));
    double parse = 0, convert = 0, tvxMarkup = 0, bseText = 0, files = 0, filesNoSync = 0;
    for (auto _ : state) {
        NDMtoBrailleConverter conv(input.in.string(), (input.dir / "doc.tvx").string());
        conv.setBseFileOutput(true);
        conv.setMathConverterType(2, false, false);
        auto t = Clock::now();
        conv.initDoc();
        parse += msSince(t);
        t = Clock::now();
        conv.convert();
        convert += msSince(t);
        t = Clock::now();
        std::size_t bytes = 0;
        conv.writeTvx([&bytes](std::string_view piece) { bytes += piece.size(); });
        benchmark::DoNotOptimize(bytes);
        tvxMarkup += msSince(t);
        t = Clock::now();
        benchmark::DoNotOptimize(conv.bseText().size());
        bseText += msSince(t);
        t = Clock::now();
        conv.output();
        files += msSince(t);
        // The same two files written straight, without temporary file, fsync or rename.
        t = Clock::now();
        {
            std::ofstream tvx(input.dir / "nosync.tvx", std::ios::binary | std::ios::trunc);
            conv.writeTvx([&tvx](std::string_view piece) {
                tvx.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            });
            std::ofstream(input.dir / "nosync.bse", std::ios::binary | std::ios::trunc) << conv.bseText();
        }
        filesNoSync += msSince(t);
    }
    const double n = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * input.doc.printChars);
    state.counters["parse_ms"] = parse / n;
    state.counters["convert_ms"] = convert / n;
    state.counters["tvx_markup_ms"] = tvxMarkup / n;
    state.counters["bse_text_ms"] = bseText / n;
    state.counters["files_ms"] = files / n;
    state.counters["files_nosync_ms"] = filesNoSync / n;
}

// Runs of n blanks in the places where a blank looks back at the blanks before it: after a word
// (ASCII and ideographic blanks), after a full stop, at the start of a heading. Reports blanks per
// second; linear work keeps the rate the same at n, 2n and 4n.
void BM_BlankRuns(benchmark::State& state) {
    BrailleCharFactory::ensureLoaded();
    const long n = state.range(0);
    std::string ascii(static_cast<std::size_t>(n), ' ');
    std::string ideographic;
    for (long i = 0; i < n; ++i) ideographic += "\u3000";
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NolixDocument version=\"2.5\"><body>\n"
                            "<p>あいう" + ascii + "えお</p>\n<p>かき" + ideographic + "くけ</p>\n"
                            "<p>さし。" + ideographic + "、</p>\n<p style=\"中見出し\">" + ascii + "たち</p>\n"
                            "</body></NolixDocument>\n";
    const fs::path dir = fs::temp_directory_path() / ("conversion_bench_blanks_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path in = dir / "blanks.ndm";
    std::ofstream(in, std::ios::binary) << xml;
    for (auto _ : state) {
        NDMtoBrailleConverter conv(in.string(), (dir / "blanks.tvx").string());
        conv.initDoc();
        conv.convert();
        benchmark::DoNotOptimize(conv.getTvxBody().size());
    }
    state.SetItemsProcessed(state.iterations() * 4 * n);
    fs::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_BlankRuns)->Arg(32768)->Arg(65536)->Arg(131072)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertDocument)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Stages)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        constexpr std::string_view flag = "--write-kana=";
        if (std::string_view(argv[i]).starts_with(flag)) {
            const std::string path(argv[i] + flag.size());
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << generate(1000000).printText;
            if (!out) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
            continue;
        }
        args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
