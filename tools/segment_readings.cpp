// Step of the dictionary generator: splits each word's reading over its characters with the engine's
// own alignment (so that 東京 reads とう_きょう), checks every value the way the word pass will split
// it, writes dictionary.txt and builds the index files of all six dictionaries.
//
//   segment_readings DIR WORDS [REPORT]
//
// DIR holds onyomi.txt, kunyomi.txt, bunmyakuizon.txt, unit_table.txt and gobi.txt (CP932), and
// nanori.txt (the name readings of kanji, used only to judge a segment); WORDS has lines "word TAB
// reading" in hiragana, unsegmented, or segmented by hand with "_". REPORT receives the words that
// were left out, each with the reason.
#include <time.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "annotator/reading/char_classes.h"
#include "annotator/reading/dictionaries.h"
#include "annotator/reading/kana_alignment.h"
#include "platform/files.h"

namespace fs = std::filesystem;
using namespace yomi;

namespace {

const std::string kSmallTsu = "\x82\xc1";                                   // っ
const char* const kGeminateBases[] = {"\x82\xad", "\x82\xab", "\x82\xbf"};  // く き ち

struct Stats {
    std::string report;
    int words = 0;
    int segmented = 0;
    int whole = 0;      // a kanji run read as a whole (今日 きょう)
    int unaligned = 0;  // the alignment found no path, or left kana over
    int kana_mismatch = 0;
    int refused = 0;    // the value would not split back into its reading
};

// The name readings of kanji: evidence that a segment is the kanji's own (日 に in 日本).
DictIndex& nanori() {
    static DictIndex index;
    return index;
}

// Whether reading may be the kanji's own segment. A strict judgement takes only the dictionaries'
// readings with their sound changes; the loose one also name readings and a kun stem followed by
// the kana of its inflection.
bool plausible(const ReadingDictionaries& d, std::string_view kanji, std::string_view reading, bool strict = false) {
    std::string normalized;
    auto known = [&](std::string_view r) {
        return is_known_kanji_reading(kanji, r, normalized, d.onyomi_index, d.kunyomi_index, d.bunmyakuizon_index,
                                      d.unit_table_index) ||
               (!strict && is_known_kanji_reading(kanji, r, normalized, nanori(), nanori(), nanori(), nanori()));
    };
    if (reading.empty()) return false;
    if (known(reading)) return true;
    // A kun stem with the kana of its inflection, written without okurigana (踏 ふみ in 踏切).
    std::size_t last = 0;
    for (std::size_t i = 0; i < reading.size(); i += sjis_char_len(reading, i)) last = i;
    if (!strict && last >= 2 && known(reading.substr(0, last))) return true;
    // Rendaku of the k row, which the engine's check leaves out: 声 ごえ from こえ.
    const auto b0 = static_cast<unsigned char>(reading[0]);
    const auto b1 = reading.size() >= 2 ? static_cast<unsigned char>(reading[1]) : 0;
    if (b0 == 0x82 && (b1 == 0xAA || b1 == 0xAC || b1 == 0xAE || b1 == 0xB0 || b1 == 0xB2)) {
        std::string base(reading);
        base[1] = static_cast<char>(b1 - 1);
        if (known(base)) return true;
    }
    // A geminate at the end: 学 がっ from がく, 一 いっ from いち.
    if (reading.size() >= 4 && reading.substr(reading.size() - 2) == kSmallTsu) {
        std::string base(reading.substr(0, reading.size() - 2));
        for (const char* b : kGeminateBases) {
            if (known(base + b)) return true;
        }
    }
    return false;
}

// The text without its "_" characters (a trail byte that looks like "_", as in ダ, stays).
std::string without_underscores(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += sjis_char_len(text, i)) {
        if (text[i] != '_' || sjis_char_len(text, i) != 1) out.append(text.substr(i, sjis_char_len(text, i)));
    }
    return out;
}

// ケ ヶ ヵ in place names and counters read か, が or こ.
bool small_ke_reading(const YomiData& r) {
    static const char* const kKe[] = {"\x83\x50", "\x83\x96", "\x83\x95"};  // ケ ヶ ヵ
    static const char* const kReadings[] = {"\x82\xa9", "\x82\xaa", "\x82\xb1", "\x82\xaf"};  // か が こ け
    for (const char* k : kKe) {
        if (r.surface != k) continue;
        for (const char* reading : kReadings) {
            if (r.reading == reading) return true;
        }
    }
    return false;
}

bool same_kana(const YomiData& r) {
    if (r.reading == r.surface) return true;
    std::string hira = r.surface;
    katakana_to_hiragana(hira);
    return r.reading == hira;
}

// The kanji whose readings judge the segment of recs[m]: 々 repeats the kanji before it.
const std::string& reading_kanji(const YomiArray& recs, std::size_t m, std::size_t run_start) {
    return recs[m].surface == "\x81\x58" && m > run_start ? recs[m - 1].surface : recs[m].surface;
}

// Splits the reading of the kanji run recs[a..b) so that every kanji has a plausible segment,
// where the alignment's cost-based choice found none (百科 ひゃっ_か: the alignment does not know
// the geminate ひゃっ and splits ひゃ_っか). Short runs only; false when no split works.
bool split_run(const ReadingDictionaries& d, const YomiArray& recs, std::size_t a, std::size_t b,
               std::string_view reading, std::vector<std::string>& out) {
    constexpr std::size_t kMaxRun = 4;
    constexpr std::size_t kMaxKanaPerKanji = 6;
    if (b - a > kMaxRun) return false;
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < reading.size(); i += sjis_char_len(reading, i)) starts.push_back(i);
    starts.push_back(reading.size());
    const std::size_t chars = starts.size() - 1;
    out.assign(b - a, std::string());
    // Depth-first over the segment lengths, shortest first.
    auto search = [&](auto&& self, std::size_t m, std::size_t pos) -> bool {
        if (m == b) return pos == chars;
        const std::size_t left = b - m - 1;  // kanji after this one, each needs a kana
        for (std::size_t n = 1; n <= kMaxKanaPerKanji && pos + n + left <= chars; ++n) {
            const std::string_view seg = reading.substr(starts[pos], starts[pos + n] - starts[pos]);
            if (!plausible(d, reading_kanji(recs, m, a), seg, true)) continue;
            out[m - a].assign(seg);
            if (self(self, m + 1, pos + n)) return true;
        }
        return false;
    };
    return search(search, a, 0);
}

// The segmented value of word, or an empty string when it cannot be given one.
std::string segment(const ReadingDictionaries& d, std::string_view word, std::string_view reading, Stats& stats) {
    YomiArray recs;
    std::string value;
    if (without_underscores(reading).size() != reading.size()) {
        value.assign(reading);  // segmented by hand
    } else {
        auto drop = [&](int& counter, const char* why) {
            ++counter;
            stats.report.append(word).append("\t").append(reading).append("\t").append(why).append("\n");
            return std::string();
        };
        if (align_reading(reading, word, recs) <= 0) return drop(stats.unaligned, "not aligned");
        // Kana that the alignment left over after a kanji belong to that kanji (伺 うかがい).
        YomiArray merged;
        for (auto& r : recs) {
            if (r.surface.empty() && !merged.empty() && sjis_char_class(merged.back().surface) == kClassKanji) {
                merged.back().reading += r.reading;
                continue;
            }
            merged.push_back(std::move(r));
        }
        recs = std::move(merged);
        // The alignment may have written a long-vowel ー as the dictionaries' う or い; the word keeps
        // the kana of its own reading (ろー_まん stays as written). ー and its replacement are both
        // two bytes, so the records' lengths cut the original reading.
        std::size_t at = 0;
        for (auto& r : recs) {
            if (at + r.reading.size() > reading.size()) break;
            r.reading.assign(reading.substr(at, r.reading.size()));
            at += r.reading.size();
        }
        for (const auto& r : recs) {
            if (r.surface.empty()) return drop(stats.unaligned, "kana left over");
            const int cls = sjis_char_class(r.surface);
            if (cls != kClassKanji && !same_kana(r) && !small_ke_reading(r)) {
                return drop(stats.kana_mismatch, "other kana");
            }
        }
        // A run of two or more kanji in which a kanji has no reading of its own is split again over
        // plausible readings; failing that (今日 きょう, 明日 あした) it is read as a whole: its first
        // kanji takes the run's reading, the others an empty segment.
        std::vector<std::string> segs;
        std::vector<bool> kanji;
        for (const auto& r : recs) {
            const bool k = sjis_char_class(r.surface) == kClassKanji;
            kanji.push_back(k);
            // Katakana keep their katakana where they read as themselves.
            segs.push_back(!k && sjis_char_class(r.surface) == kClassKatakana && same_kana(r) ? r.surface : r.reading);
        }
        bool whole = false;
        for (std::size_t a = 0; a < recs.size();) {
            if (!kanji[a]) {
                ++a;
                continue;
            }
            std::size_t b = a;
            bool all = true;
            while (b < recs.size() && kanji[b]) {
                // 々 repeats the kanji before it, often voiced (人々 ひと_びと).
                all = all && plausible(d, reading_kanji(recs, b, a), recs[b].reading);
                ++b;
            }
            if (b - a >= 2 && !all) {
                std::string joined;
                for (std::size_t m = a; m < b; ++m) joined += segs[m];
                std::vector<std::string> split;
                if (split_run(d, recs, a, b, joined, split)) {
                    for (std::size_t m = a; m < b; ++m) segs[m] = split[m - a];
                } else if (joined.size() <= kMaxReadingBytes) {
                    segs[a] = joined;
                    for (std::size_t m = a + 1; m < b; ++m) segs[m].clear();
                    whole = true;
                }
            }
            a = b;
        }
        for (std::size_t m = 0; m < segs.size(); ++m) {
            value += segs[m];
            if (kanji[m] && m + 1 < segs.size()) value += '_';
        }
        // A run read as a whole keeps the separators of its silent kanji, also at the end (明日
        // あした_): an ending joined on with its own separator then stays with its own characters.
        if (whole) ++stats.whole;
    }

    // The check: the word pass must split the value back into the reading, one non-empty segment of at
    // most kMaxReadingBytes per kanji unless its run is read as a whole.
    YomiArray split;
    const int n = split_word_reading(word, value, split, 1, 0);
    std::string joined;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < word.size(); i += sjis_char_len(word, i)) ++chars;
    bool ok = n == static_cast<int>(chars);
    bool previous_kanji = false;
    for (int k = 0; ok && k < n; ++k) {
        const auto& r = split[static_cast<std::size_t>(k)];
        const bool is_kanji = sjis_char_class(r.surface) == kClassKanji;
        if (r.reading.size() > kMaxReadingBytes) ok = false;
        // Only a kanji inside a run read as a whole, or a silent 〇, has an empty segment.
        if (is_kanji && r.reading.empty() && !previous_kanji && r.surface != "\x81\x5a") ok = false;
        previous_kanji = is_kanji;
        std::string hira = r.reading;
        katakana_to_hiragana(hira);
        joined += hira;
    }
    std::string plain = without_underscores(value);
    katakana_to_hiragana(plain);
    const std::string expected = without_underscores(reading);
    if (!ok || joined != plain || plain != expected) {
        ++stats.refused;
        stats.report.append(word).append("\t").append(value).append("\trefused by the check\n");
        return {};
    }
    ++stats.segmented;
    return value;
}

// Monotonic clock in seconds (<chrono> does not compile with the CP932 execution character set).
double seconds_now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: segment_readings DIR WORDS [REPORT]\n");
        return 2;
    }
    const double start = seconds_now();
    const fs::path dir = argv[1];
    try {
        auto& d = dictionaries();
        const std::pair<const char*, DictIndex*> kanji_tables[] = {
            {"onyomi.txt", &d.onyomi_index},
            {"kunyomi.txt", &d.kunyomi_index},
            {"bunmyakuizon.txt", &d.bunmyakuizon_index},
            {"unit_table.txt", &d.unit_table_index},
            {"gobi.txt", &d.gobi_index},
        };
        for (const auto& [name, index] : kanji_tables) {
            open_dictionary(dir / name, *index, nullptr);
            if (!index->ready()) {
                std::fprintf(stderr, "segment_readings: %s\n", index->error().c_str());
                return 1;
            }
        }

        nanori().load_text(platform::readFile(dir / "nanori.txt"));

        const std::string words = platform::readFile(argv[2]);
        std::string out;
        out.reserve(words.size() + words.size() / 4);
        Stats stats;
        std::size_t pos = 0;
        while (pos < words.size()) {
            std::size_t end = words.find('\n', pos);
            if (end == std::string::npos) end = words.size();
            const std::string_view line(words.data() + pos, end - pos);
            pos = end + 1;
            const auto tab = line.find('\t');
            if (tab == std::string_view::npos) continue;
            ++stats.words;
            const std::string_view word = line.substr(0, tab);
            const std::string value = segment(d, word, line.substr(tab + 1), stats);
            if (value.empty() || value.size() >= kMaxDictionaryFieldBytes) continue;
            out.append(word);
            out += '\t';
            out += value;
            out += '\n';
        }
        if (argc == 4) platform::writeFileAtomic(argv[3], stats.report);
        const fs::path dictionary = dir / "dictionary.txt";
        platform::writeFileAtomic(dictionary, out);
        open_dictionary(dictionary, d.dictionary_index, nullptr);
        if (!d.dictionary_index.ready()) {
            std::fprintf(stderr, "segment_readings: %s\n", d.dictionary_index.error().c_str());
            return 1;
        }
        // The lookup image of all six, so that Yomikit maps it at its first start.
        if (!load_dictionaries(dictionary, dir / "gobi.txt", dir / "onyomi.txt", dir / "kunyomi.txt",
                               dir / "bunmyakuizon.txt", dir / "unit_table.txt", dir / "errorFile.txt") ||
            !fs::exists(dictionary_image_path(dictionary))) {
            std::fprintf(stderr, "segment_readings: the dictionary image was not written: %s\n",
                         d.load_error.c_str());
            return 1;
        }
        const double seconds = seconds_now() - start;
        std::printf(
            "segment_readings: %d words: %d written (%d read as a whole), %d not aligned, %d with other kana, "
            "%d refused by the check (%.1f s)\n",
            stats.words, stats.segmented, stats.whole, stats.unaligned, stats.kana_mismatch, stats.refused,
            seconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "segment_readings: %s\n", e.what());
        return 1;
    }
    return 0;
}
