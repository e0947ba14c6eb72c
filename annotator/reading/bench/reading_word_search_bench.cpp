// Speed of the word search alone: the backward cut of text runs into words by before_matching_word
// (with jword_search and the inflection-ending check under it), without the rest of the word pass.
// The text is the evaluation set's hand-written sentences followed by sentences built from the
// words of the MeCab ipadic sources, in paragraphs of about five sentences; the dictionaries are the
// generated ones of the installation folder, or small ones written here when those are missing.
// Each text is read once without MeCab's records and once with records from MeCab's own analysis
// (when the mecab program is installed). Reported as characters per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "annotator/reading/char_classes.h"
#include "annotator/reading/dictionaries.h"
#include "annotator/reading/inflection_ending.h"
#include "annotator/reading/word_search_lattice.h"
#include "bench_text.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPlugInDir = NDM_PLUGIN_DIR;
const fs::path kEvalSentences = fs::path(NDM_SOURCE_DIR) / "data/reading_eval/sentences.tsv";

using benchtext::convert;
using benchtext::kIpadicDir;
using benchtext::mecab_records;
using benchtext::read_words;
using benchtext::Words;

// ---- Dictionaries ----

// Small dictionaries for a checkout without the generated ones: enough words, endings and single
// kanji that the search takes all its paths.
void write_fallback_dictionaries(const fs::path& dir) {
    fs::create_directories(dir);
    // The literals are CP932 already (the reading engine's sources are compiled so).
    const auto write = [&dir](const char* name, std::string_view lines) {
        std::ofstream(dir / name, std::ios::binary) << lines;
    };
    write("dictionary.txt",
          "東京\tとう_きょう\n東京駅\tとう_きょう_えき\n駅\tえき\n友達\tとも_だち\n会\tあ\n一緒\tいっ_しょ\n"
          "買い物\tか_い_もの\n行\tい\n雨\tあめ\n降\tふ\n傘\tかさ\n持\tも\n出\tで\n道\tみち\n郵便局\tゆう_びん_きょく\n"
          "弟\tおとうと\n野球\tや_きゅう\n大好\tだい_す\n昨日\tきのう\n少\tすこ\n寒\tさむ\n駅前\tえき_まえ\n"
          "公園\tこう_えん\n大\tおお\n木\tき\n週末\tしゅう_まつ\n家族\tか_ぞく\n温泉\tおん_せん\n夕方\tゆう_がた\n"
          "空\tそら\n赤\tあか\n妹\tいもうと\n毎日\tまい_にち\nピアノ\tぴあの\n練習\tれん_しゅう\n父\tちち\n"
          "新聞\tしん_ぶん\n読\tよ\n母\tはは\n私\tわたし\n学校\tがっ_こう\n先生\tせん_せい\n");
    write("gobi.txt",
          "い\tい\nう\tう\nく\tく\nた\tた\nだ\tだ\nて\tて\nで\tで\nに\tに\nの\tの\nは\tは\nを\tを\nが\tが\n"
          "と\tと\nも\tも\nな\tな\nる\tる\nり\tり\nっ\tっ\nん\tん\nます\tます\nました\tました\nです\tです\n"
          "ている\tている\nいます\tいます\nから\tから\nので\tので\nった\tった\nって\tって\nんだ\tんだ\n"
          "かった\tかった\nきな\tきな\nなる\tなる\nると\tると\nれた\tれた\nき\tき\nし\tし\nして\tして\n");
    write("onyomi.txt", "東\tとう\n京\tきょう\n駅\tえき\n日\tにち\n人\tじん\n次\tじ\n大\tだい\n");
    write("kunyomi.txt", "東\tひがし\n日\tひ\n人\tひと\n木\tき\n雨\tあめ\n空\tそら\n");
    write("bunmyakuizon.txt", "日\tか\n人\tり\n");
    std::string units;
    for (const char* c : {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ", "。", "、", "１", "２", "３"})
        units += std::string(c) + "\t" + c + "\n";
    write("unit_table.txt", units);
}

// Loads the generated dictionaries, or the fallback ones; says which.
bool load_bench_dictionaries() {
    static const bool loaded = [] {
        fs::path dir = kPlugInDir;
        for (const char* name : {"dictionary.txt", "unit_table.txt", "gobi.txt", "onyomi.txt", "kunyomi.txt",
                                 "bunmyakuizon.txt"}) {
            if (!fs::exists(dir / name)) dir = fs::temp_directory_path() / "reading_word_search_bench";
        }
        if (dir != kPlugInDir) {
            std::cerr << "generated dictionaries missing: using small ones in " << dir << "\n";
            write_fallback_dictionaries(dir);
        }
        std::cout.setstate(std::ios::failbit);  // index rebuilds print their entry counts
        const auto p = [&dir](const char* name) { return dir / name; };
        const bool ok = yomi::load_dictionaries(p("dictionary.txt"), p("gobi.txt"), p("onyomi.txt"),
                                                p("kunyomi.txt"), p("bunmyakuizon.txt"), p("unit_table.txt"),
                                                fs::temp_directory_path() / "reading_word_search_bench_errors.txt");
        std::cout.clear();
        return ok;
    }();
    return loaded;
}

// ---- Text ----

// The hand-written sentences of the evaluation set, in CP932.
std::vector<std::string> eval_sentences() {
    std::vector<std::string> out;
    std::ifstream in(kEvalSentences);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::string cp932 = convert(line.substr(0, line.find('\t')), "CP932", "UTF-8");
        if (!cp932.empty()) out.push_back(cp932);
    }
    return out;
}

Words load_words() {
    Words w;
    read_words(kIpadicDir / "Noun.csv", w.nouns, 11, [](const auto& f) { return f[5] == "一般"; });
    read_words(kIpadicDir / "Noun.verbal.csv", w.nouns, 5, [](const auto&) { return true; });
    read_words(kIpadicDir / "Noun.adjv.csv", w.nouns, 3, [](const auto&) { return true; });
    read_words(kIpadicDir / "Verb.csv", w.verbs, 5, [](const auto& f) { return f[9] == "基本形"; });
    read_words(kIpadicDir / "Verb.csv", w.verb_stems, 5, [](const auto& f) { return f[9] == "連用形"; });
    read_words(kIpadicDir / "Adj.csv", w.adjectives, 3, [](const auto& f) { return f[9] == "基本形"; });
    read_words(kIpadicDir / "Adverb.csv", w.adverbs, 2, [](const auto&) { return true; });
    return w;
}

// Everyday sentence patterns over the ipadic words: particles, endings, polite and plain forms,
// quotes, numbers and counters, katakana.
std::string generated_sentence(const Words& w, std::mt19937& rng, int s) {
    const auto pick = [&rng](const std::vector<std::string>& list) -> const std::string& {
        return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(rng)];
    };
    switch (s % 12) {
        case 0: return pick(w.nouns) + "は" + pick(w.nouns) + "を" + pick(w.verbs) + "。";
        case 1: return pick(w.adjectives) + pick(w.nouns) + "が" + pick(w.nouns) + "に" + pick(w.verb_stems) + "ました。";
        case 2: return pick(w.adverbs) + "、" + pick(w.nouns) + "の" + pick(w.nouns) + "で" + pick(w.verbs) + "そうだ。";
        case 3: return "「" + pick(w.nouns) + "」と" + pick(w.nouns) + "、そして" + pick(w.nouns) + "。";
        case 4: return pick(w.nouns) + "から" + pick(w.nouns) + "まで３キロメートルある。";
        case 5: return "私たちは２０年前に" + pick(w.nouns) + "を" + pick(w.verb_stems) + "、" + pick(w.adjectives) + "と思った。";
        case 6: return "（" + pick(w.nouns) + "）" + pick(w.nouns) + "について" + pick(w.verbs) + "ことができる。";
        case 7: return pick(w.nouns) + "が三人いて、" + pick(w.nouns) + "も" + pick(w.adjectives) + "。";
        case 8: return pick(w.nouns) + "では" + pick(w.verb_stems) + "ながら" + pick(w.nouns) + "のことを考えていました。";
        case 9: return "もし" + pick(w.nouns) + "が" + pick(w.adjectives) + "なら、" + pick(w.verbs) + "のではないでしょうか。";
        case 10: return pick(w.nouns) + "とコンピューターの" + pick(w.nouns) + "は第二章で" + pick(w.verbs) + "らしい。";
        default: return pick(w.nouns) + "に" + pick(w.verb_stems) + "たくなかったけれども、" + pick(w.adverbs) + pick(w.verbs) + "。";
    }
}

// Paragraphs of five sentences: the evaluation set first, then generated sentences up to the count.
std::vector<std::string> make_paragraphs(int sentences) {
    static const std::vector<std::string> eval = eval_sentences();
    static const Words words = load_words();
    std::mt19937 rng(20261216);
    std::vector<std::string> paragraphs;
    std::string paragraph;
    for (int s = 0; s < sentences; ++s) {
        if (static_cast<std::size_t>(s) < eval.size()) {
            paragraph += eval[static_cast<std::size_t>(s)];
        } else if (words.complete()) {
            paragraph += generated_sentence(words, rng, s);
        } else if (!eval.empty()) {
            paragraph += eval[static_cast<std::size_t>(s) % eval.size()];
        }
        if (s % 5 == 4) paragraphs.push_back(std::move(paragraph)), paragraph.clear();
    }
    if (!paragraph.empty()) paragraphs.push_back(std::move(paragraph));
    return paragraphs;
}

// ---- The search ----

// Cuts one run from its end as the word pass does; returns the number of words.
int cut_run(const std::string& text, yomi::YomiArray& mecab, const yomi::LatticeDictionaries& dicts,
            std::vector<int>& lat, std::vector<int>& kinds, std::string& word, std::string& reading) {
    lat.clear();
    for (std::size_t p = 0; p < text.size(); p += yomi::sjis_char_len(text, p)) lat.push_back(static_cast<int>(p));
    lat.push_back(static_cast<int>(text.size()));
    const int n = static_cast<int>(lat.size()) - 1;
    kinds.assign(static_cast<std::size_t>(n), 0);
    if (mecab.size() == static_cast<std::size_t>(n)) {
        for (int c = 0; c < n; ++c) kinds[static_cast<std::size_t>(c)] = mecab[static_cast<std::size_t>(c)].kind;
    }
    const yomi::WordSearchRun run{text, lat, kinds, mecab, static_cast<int>(mecab.size()), dicts};
    int words = 0;
    for (int i = n; i > 0;) {
        int replaceable = 0;
        int tail_count = 0;
        const int m = yomi::before_matching_word(run, i, word, reading, replaceable, tail_count);
        i -= m > 0 ? m : 1;
        ++words;
    }
    return words;
}

void word_search(benchmark::State& state, bool with_mecab) {
    if (!load_bench_dictionaries()) {
        state.SkipWithError("the dictionaries cannot be loaded");
        return;
    }
    const auto paragraphs = make_paragraphs(static_cast<int>(state.range(0)));
    std::vector<yomi::YomiArray> mecab;
    if (with_mecab) {
        mecab = mecab_records(paragraphs, "reading_word_search_bench");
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
        for (std::size_t i = 0; i < p.size(); i += yomi::sjis_char_len(p, i)) ++chars;
    }
    const yomi::LatticeDictionaries dicts = yomi::process_dictionaries();
    std::vector<int> lat;
    std::vector<int> kinds;
    std::string word;
    std::string reading;
    std::vector<yomi::YomiArray> records;
    for (auto _ : state) {
        // The search may merge a prefix into the records: each pass reads its own copy (made, and
        // the last pass's let go, outside the timing), without the answers of the pass before.
        state.PauseTiming();
        records = mecab;
        yomi::forget_shared_search_answers();
        state.ResumeTiming();
        int words = 0;
        for (std::size_t k = 0; k < paragraphs.size(); ++k)
            words += cut_run(paragraphs[k], records[k], dicts, lat, kinds, word, reading);
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["chars_per_second"] =
        benchmark::Counter(static_cast<double>(chars), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["text_chars"] = static_cast<double>(chars);
    std::size_t lined_up = 0;
    for (const auto& r : mecab) lined_up += !r.empty();
    state.counters["runs_with_mecab"] = static_cast<double>(lined_up);
    state.SetComplexityN(static_cast<int64_t>(chars));
}

void BM_WordSearch(benchmark::State& state) { word_search(state, false); }
void BM_WordSearchWithMecab(benchmark::State& state) { word_search(state, true); }
BENCHMARK(BM_WordSearch)->Arg(250)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_WordSearchWithMecab)->Arg(250)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The ending check on its worst inputs: long hiragana texts whose every prefix is an ending entry.
void BM_InflectionEndingLongKana(benchmark::State& state) {
    if (!load_bench_dictionaries()) {
        state.SkipWithError("the dictionaries cannot be loaded");
        return;
    }
    const yomi::DictIndex& gobi = yomi::dictionaries().gobi_index;
    const std::vector<std::string_view> texts = {
        "ていたのでしたらしいですね",
        "られなかったでしょうけれど",
        "ますますますますますますま",
        "りりりりりりりりりりりりり",
    };
    std::string reading;
    for (auto _ : state) {
        int accepted = 0;
        for (const auto& t : texts) {
            for (std::size_t start = 0; start + 2 <= t.size(); start += 2)
                accepted += yomi::check_inflection_ending(t.substr(start), reading, gobi);
        }
        benchmark::DoNotOptimize(accepted);
    }
}
BENCHMARK(BM_InflectionEndingLongKana)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
