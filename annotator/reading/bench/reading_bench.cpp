// Speed of the reading engine: kana_kanji_dp_matching over paragraphs of generated Japanese text,
// with the real dictionaries of the installation folder. The sentences are built from the words of
// the MeCab ipadic sources (nouns, verbs in their dictionary and continuative forms, adjectives,
// adverbs) in a few everyday sentence patterns, with numbers, brackets and punctuation mixed in.
// Each text is read once without MeCab's records and once with records from MeCab's own analysis
// (when the mecab program is installed). Reported as bytes of CP932 text per second and characters
// per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "annotator/reading/dictionaries.h"
#include "annotator/reading/kana_alignment.h"
#include "annotator/reading/matching_entry.h"
#include "annotator/reading/word_matcher.h"
#include "bench_text.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPlugInDir = NDM_PLUGIN_DIR;
using benchtext::kIpadicDir;
using benchtext::read_words;
using benchtext::Words;

Words load_words() {
    Words w;
    read_words(kIpadicDir / "Noun.csv", w.nouns, 7, [](const auto& f) { return f[5] == "一般"; });
    read_words(kIpadicDir / "Noun.verbal.csv", w.nouns, 3, [](const auto&) { return true; });
    read_words(kIpadicDir / "Verb.csv", w.verbs, 3, [](const auto& f) { return f[9] == "基本形"; });
    read_words(kIpadicDir / "Verb.csv", w.verb_stems, 3, [](const auto& f) { return f[9] == "連用形"; });
    read_words(kIpadicDir / "Adj.csv", w.adjectives, 3, [](const auto& f) { return f[9] == "基本形"; });
    read_words(kIpadicDir / "Adverb.csv", w.adverbs, 2, [](const auto&) { return true; });
    return w;
}

// Paragraphs of five sentences each, the same for every run of the benchmark.
std::vector<std::string> make_paragraphs(const Words& w, int sentences) {
    std::mt19937 rng(20261216);
    const auto pick = [&rng](const std::vector<std::string>& list) -> const std::string& {
        return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(rng)];
    };
    const auto number = [&rng]() -> std::string {
        static const char* const kNumbers[] = {"１２", "三百", "２０２６", "3.5", "五", "１００", "十二", "0.25"};
        return kNumbers[std::uniform_int_distribution<int>(0, 7)(rng)];
    };
    std::vector<std::string> paragraphs;
    std::string paragraph;
    for (int s = 0; s < sentences; ++s) {
        std::string t;
        switch (s % 8) {
            case 0: t = pick(w.nouns) + "は" + pick(w.nouns) + "を" + pick(w.verbs) + "。"; break;
            case 1: t = pick(w.adjectives) + pick(w.nouns) + "が" + pick(w.nouns) + "に" + pick(w.verb_stems) + "ました。"; break;
            case 2: t = pick(w.adverbs) + "、" + pick(w.nouns) + "の" + pick(w.nouns) + "で" + pick(w.verbs) + "そうだ。"; break;
            case 3: t = "「" + pick(w.nouns) + "」と" + pick(w.nouns) + "、そして" + pick(w.nouns) + "。"; break;
            case 4: t = pick(w.nouns) + "から" + pick(w.nouns) + "まで" + number() + "キロメートルある。"; break;
            case 5: t = "私たちは" + number() + "年前に" + pick(w.nouns) + "を" + pick(w.verb_stems) + "、" + pick(w.adjectives) + "と思った。"; break;
            case 6: t = "（" + pick(w.nouns) + "）" + pick(w.nouns) + "について" + pick(w.verbs) + "ことができる。"; break;
            default: t = pick(w.nouns) + "が" + number() + "人いて、" + pick(w.nouns) + "も" + pick(w.adjectives) + "。"; break;
        }
        paragraph += t;
        if (s % 5 == 4) {
            paragraphs.push_back(std::move(paragraph));
            paragraph.clear();
        }
    }
    if (!paragraph.empty()) paragraphs.push_back(std::move(paragraph));
    return paragraphs;
}

bool load_real_dictionaries() {
    static const bool loaded = [] {
        const auto p = [](const char* name) { return kPlugInDir / name; };
        for (const char* name : {"unit_table.txt", "gobi.txt", "onyomi.txt", "kunyomi.txt", "bunmyakuizon.txt"}) {
            if (!fs::exists(p(name))) return false;
        }
        std::cout.setstate(std::ios::failbit);  // index rebuilds print their entry counts
        const bool ok = yomi::load_dictionaries(p("dictionary.txt"), p("gobi.txt"), p("onyomi.txt"),
                                                p("kunyomi.txt"), p("bunmyakuizon.txt"), p("unit_table.txt"),
                                                fs::temp_directory_path() / "reading_bench_errorFile.txt");
        std::cout.clear();
        return ok;
    }();
    return loaded;
}

std::size_t char_count(const std::string& text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); i += yomi::sjis_char_len(text, i)) ++n;
    return n;
}

void reading_engine(benchmark::State& state, bool with_mecab) {
    if (!load_real_dictionaries()) {
        state.SkipWithError("the generated dictionaries are missing from the PlugIn folder");
        return;
    }
    static const Words words = load_words();
    if (!words.complete()) {
        state.SkipWithError("the ipadic sources are missing");
        return;
    }
    const auto paragraphs = make_paragraphs(words, static_cast<int>(state.range(0)));
    std::vector<yomi::YomiArray> mecab;
    if (with_mecab) {
        mecab = benchtext::mecab_records(paragraphs, "reading_bench");
        if (mecab.empty()) {
            state.SkipWithError("mecab cannot be run");
            return;
        }
    } else {
        mecab.resize(paragraphs.size());
    }
    std::size_t bytes = 0;
    std::size_t chars = 0;
    for (const auto& p : paragraphs) {
        bytes += p.size();
        chars += char_count(p);
    }
    yomi::YomiArray out;
    std::vector<yomi::YomiArray> records;
    for (auto _ : state) {
        // The engine may merge a prefix into the records: each pass reads its own copy (made, and
        // the last pass's let go, outside the timing). Each pass reads the text as a document read
        // once: without the answers of the pass before.
        state.PauseTiming();
        records = mecab;
        yomi::forget_shared_search_answers();
        state.ResumeTiming();
        std::size_t count = 0;
        for (std::size_t k = 0; k < paragraphs.size(); ++k)
            count += yomi::kana_kanji_dp_matching(paragraphs[k], "", records[k], out, "");
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["chars_per_second"] =
        benchmark::Counter(static_cast<double>(chars), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["text_bytes"] = static_cast<double>(bytes);
    std::size_t lined_up = 0;
    for (const auto& r : mecab) lined_up += !r.empty();
    if (with_mecab) state.counters["runs_with_mecab"] = static_cast<double>(lined_up);
    state.SetComplexityN(static_cast<int64_t>(bytes));
}

void BM_ReadingEngine(benchmark::State& state) { reading_engine(state, false); }
// With MeCab's records, as Yomikit reads a document.
void BM_ReadingEngineWithMecab(benchmark::State& state) { reading_engine(state, true); }
BENCHMARK(BM_ReadingEngine)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ReadingEngineWithMecab)->Arg(5000)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The alignment of a reference reading at its longest: 1999 bytes on both sides. Its tables hold one
// cell per pair of characters (about a million here), allocated for the call.
void BM_AlignLongestRun(benchmark::State& state) {
    std::string text;
    std::string kana;
    while (text.size() + 6 <= yomi::kMaxAlignmentBytes) text += "東京へ";
    while (kana.size() + 12 <= yomi::kMaxAlignmentBytes) kana += "とうきょうへ";
    load_real_dictionaries();  // with the kanji dictionaries when they exist
    const auto& d = yomi::dictionaries();
    yomi::YomiArray out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(yomi::align_kana_to_text(kana, text, out, d.onyomi_index, d.kunyomi_index,
                                                          d.bunmyakuizon_index, d.unit_table_index));
    }
    state.counters["table_cells"] = static_cast<double>((text.size() / 2 + 1) * (kana.size() / 2 + 1));
}
BENCHMARK(BM_AlignLongestRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
