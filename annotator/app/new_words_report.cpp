// The new-words report: the annotated words of the run walked beside the reference words of the
// braille file; where they disagree, the annotated text with the braille reading aligned to it.
#include "annotator/app/new_words_report.h"

#include <algorithm>

#include "annotator/app/cleanup_passes.h"
#include "annotator/app/text_helpers.h"
#include "annotator/reading/char_classes.h"
#include "annotator/reading/kana_alignment.h"
#include "annotator/reading/yomi_data.h"
#include "platform/output_naming.h"

namespace yomi {
namespace {

// The report looks this many braille words ahead for the next agreeing pair.
constexpr std::size_t kAnchorWindow = 10;

}  // namespace

namespace {

// The report's line for a stretch that disagrees: the annotated text s, a TAB, and the braille
// words r (blank-separated) aligned to its characters, "_" after a kanji's reading before a
// hiragana. A stretch that opens with a formula mark (♯Ｍ) keeps the braille's leading number.
std::string stretch_line(const std::string& s, const std::string& r) {
    std::string prefix;
    std::string r_rest = r;
    std::string s_rest = s;
    if (s.size() >= 4 && r.size() >= 2 && s.starts_with("♯Ｍ")) {
        std::size_t p = 0;
        while (p + 2 <= r.size() && (is_fullwidth_digit(std::string_view(r).substr(p)) ||
                                     r.compare(p, 2, "，") == 0 || r.compare(p, 2, "．") == 0)) {
            p += 2;
        }
        prefix = r.substr(0, p);
        r_rest = r.substr(p);
        s_rest = s.substr(4);
    }
    YomiArray records;
    const int n = align_reading(r_rest, s_rest, records);
    std::string line = prefix.empty() ? s + "\t" : prefix + s_rest + "\t" + prefix;
    if (n <= 0) line += r_rest;  // the braille words as they are when they cannot be aligned
    bool after_kanji = false;
    for (int x = 0; x < n; ++x) {
        const YomiData& rec = records[static_cast<std::size_t>(x)];
        if (rec.surface.empty()) {
            line += " ";
            continue;
        }
        if (after_kanji && sjis_char_class(rec.surface) == kClassHiragana) line += "_";
        line += rec.reading;
        after_kanji = ruby_char_class(rec.surface) == kClassKanji;
    }
    return line + "\n";
}

}  // namespace

bool write_new_words_report(const std::string& input_path, const AnnotationRun& run) {
    const std::size_t word_count = std::min({run.word_count, run.word_surfaces.size(), run.word_readings.size()});
    const std::vector<std::string>& refs = run.reference_words;
    auto matches = [&](std::size_t word, std::size_t ref) {
        std::string reading = run.word_readings[word];
        return readings_match(reading, refs[ref]);
    };

    std::string report;
    std::size_t i = 0;
    std::size_t j = 0;
    // The walk ends where either list runs out: past the last braille word there is nothing to
    // compare with.
    while (j < word_count && i < refs.size()) {
        if (matches(j, i)) {
            ++i;
            ++j;
            continue;
        }
        // The next pair that agrees again: annotated word d and braille word k.
        const std::size_t window = std::min(i + kAnchorWindow, refs.size());
        std::size_t d = word_count;
        std::size_t k = window;
        for (std::size_t dd = j + 1; dd < word_count && d == word_count; ++dd) {
            for (std::size_t kk = i + 1; kk < window; ++kk) {
                if (matches(dd, kk)) {
                    d = dd;
                    k = kk;
                    break;
                }
            }
        }
        std::string s;
        for (std::size_t x = j; x < d; ++x) s += run.word_surfaces[x];
        std::string r;
        for (std::size_t x = i; x < k; ++x) r += (x > i ? " " : "") + refs[x];
        report += stretch_line(s, r);
        i = k + 1;
        j = d + 1;
    }
    return write_pass_output(input_path, platform::replaceExtension(input_path, "_newWords.txt"), report);
}

}  // namespace yomi
