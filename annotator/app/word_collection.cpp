// Word collection during annotation: the reference words of the run and the word-list lines of the
// word-extraction mode, both gathered from the records of each segment.
#include "annotator/app/word_collection.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "annotator/app/annotation_run.h"
#include "annotator/app/text_helpers.h"
#include "annotator/reading/char_classes.h"
#include "annotator/reading/dictionaries.h"

namespace yomi {
namespace {

constexpr int kParticleKind = kKindParticle;

bool is_word_boundary(const YomiData& record) { return record.surface.empty() && record.reading == " "; }

// The word being built from the records of a segment.
struct WordInProgress {
    std::string text;
    std::string reading;
    std::string split_reading;
    std::string stem;
    std::string stem_reading;
    bool particle = false;
    const YomiData* previous = nullptr;  // the word's last record so far

    void clear() { *this = WordInProgress(); }
    bool fits() const {
        return std::max({text.size(), reading.size(), split_reading.size(), stem.size(), stem_reading.size()}) <=
               kMaxWordTextBytes;
    }
};

struct RecordedWord {
    std::string line;  // the fields 1 to 3
    std::string text;
    std::string split_reading;
    std::size_t stem_bytes = 0;
};

std::size_t char_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += sjis_char_len(text, i)) ++count;
    return count;
}

bool starts_with_numeral_kanji(std::string_view text) {
    static constexpr std::string_view kNumerals[] = {"一", "二", "三", "四", "五", "六", "七",
                                                     "八", "九", "十", "百", "千", "万", "億"};
    return std::any_of(std::begin(kNumerals), std::end(kNumerals),
                       [&](std::string_view numeral) { return text.starts_with(numeral); });
}

// Whether a recorded word goes to the word list as well as to the list of all words.
bool belongs_to_word_list(const RecordedWord& word, std::size_t k) {
    const std::string_view text = word.text;
    if (sjis_char_class(text) == kClassFullwidthAlnum) return false;
    const std::size_t stem_chars = char_count(std::string_view(text).substr(0, word.stem_bytes));
    const std::size_t first = sjis_char_len(text, 0);
    const bool second_is_hiragana = first < text.size() && sjis_char_class(text.substr(first)) == kClassHiragana;
    if ((stem_chars == 1 || second_is_hiragana) && starts_with_numeral_kanji(text)) return false;
    if (k == 0 && stem_chars == 1 && sjis_char_class(text) == kClassHiragana) return false;
    if (stem_chars >= 2) {
        std::string reading;
        if (lookup_word_reading(text, reading) > 0 && reading == word.split_reading) return false;
    }
    return true;
}

}  // namespace

void start_reference_words(AnnotationRun& run) {
    run.word_surfaces.clear();
    run.word_readings.clear();
    run.word_count = 0;
    run.reference_active = !run.reference_words.empty();
    if (!run.reference_active) return;
    const std::size_t entries = 2 * run.reference_words.size() + 100;
    run.word_surfaces.assign(entries, std::string());
    run.word_readings.assign(entries, std::string());
}

void release_reference_words(AnnotationRun& run) {
    run.reference_words.clear();
    run.reference_words.shrink_to_fit();
    run.word_surfaces.clear();
    run.word_surfaces.shrink_to_fit();
    run.word_readings.clear();
    run.word_readings.shrink_to_fit();
    run.word_count = 0;
    run.reference_active = false;
}

void collect_reference_words(AnnotationRun& run, const YomiArray& records, int n) {
    if (run.word_surfaces.empty()) {
        run.reference_active = false;
        return;
    }
    run.reference_active = true;
    // The entry at word_count is the one being filled; the lists grow as the document needs.
    auto open_entry = [&run] {
        if (run.word_surfaces.size() <= run.word_count) run.word_surfaces.resize(run.word_count + 1);
        if (run.word_readings.size() <= run.word_count) run.word_readings.resize(run.word_count + 1);
        run.word_surfaces[run.word_count].clear();
        run.word_readings[run.word_count].clear();
    };
    open_entry();
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)), records.size());
    for (std::size_t i = 0; i <= count; ++i) {
        if (i < count && !is_word_boundary(records[i])) {
            run.word_surfaces[run.word_count] += records[i].surface;
            run.word_readings[run.word_count] += records[i].reading;
            continue;
        }
        const std::string& surface = run.word_surfaces[run.word_count];
        const std::string& reading = run.word_readings[run.word_count];
        if (!surface.empty() && surface.size() <= kMaxReferenceWordBytes && reading.size() <= kMaxReferenceWordBytes) {
            ++run.word_count;
        }
        // A word without text, or one too long to count as a word, leaves nothing behind.
        open_entry();
    }
}

namespace {

// A record of the word being built: ー read as う in a kanji's reading, a hiragana read as itself.
void add_to_word(WordInProgress& word, YomiData& record) {
    if (record.kind == kParticleKind) word.particle = true;
    const int char_class = sjis_char_class(record.surface);
    if (char_class == kClassKanji) replace_prolonged_mark(record.reading);
    else if (char_class == kClassHiragana) record.reading = record.surface;
    word.text += record.surface;
    word.reading += record.reading;
    if (word.previous && ruby_char_class(word.previous->surface) == kClassKanji) word.split_reading += '_';
    word.split_reading += record.reading;
    if (!word.particle) {
        word.stem += record.surface;
        word.stem_reading += record.reading;
    }
    word.previous = &record;
}

// A word of kana or kanji with a stem of two bytes or more is recorded, up to the segment's limit.
void record_word(const WordInProgress& word, std::vector<RecordedWord>& recorded) {
    const int first_class = sjis_char_class(word.text);
    const bool kana_or_kanji = first_class == kClassKanji || first_class == kClassHiragana || first_class == kClassKatakana;
    if (!kana_or_kanji || sjis_char_class(word.split_reading) == kClassFullwidthAlnum ||
        recorded.size() >= kMaxRecordedWords || word.stem.size() < 2 || !word.fits()) {
        return;
    }
    std::string line = word.stem_reading + '\t' + word.stem + '\t' + word.split_reading;
    if (line.size() <= kMaxWordLineBytes) recorded.push_back({std::move(line), word.text, word.split_reading, word.stem.size()});
}

// The lines of the recorded words, each with its neighbours' text and split readings.
void write_recorded_words(AnnotationRun& run, const std::vector<RecordedWord>& recorded) {
    for (std::size_t k = 0; k < recorded.size(); ++k) {
        const RecordedWord* before = k > 0 ? &recorded[k - 1] : nullptr;
        const RecordedWord* after = k + 1 < recorded.size() ? &recorded[k + 1] : nullptr;
        const RecordedWord& w = recorded[k];
        std::string line = w.line;
        line += '\t';
        if (before) line += before->text;
        line += w.text;
        if (after) line += after->text;
        line += '\t';
        if (before) line += before->split_reading + ' ';
        line += w.split_reading;
        if (after) line += ' ' + after->split_reading;
        line += '\n';
        run.all_words_lines += line;
        if (belongs_to_word_list(w, k)) run.word_list_lines += line;
    }
}

}  // namespace

void collect_word_list(AnnotationRun& run, YomiArray& records, int n, const YomiArray& mecab, int mecab_count) {
    if (run.word_list_path.empty() || n < 2) return;
    const std::size_t count = std::min(static_cast<std::size_t>(n), records.size());
    const std::size_t mecab_records = std::min(static_cast<std::size_t>(std::max(mecab_count, 0)), mecab.size());

    // The records take the particle kind of the MeCab records they pair with, in order.
    std::size_t j = 0;
    for (std::size_t i = 0; i < count && j < mecab_records; ++i) {
        if (records[i].surface.empty()) continue;
        if (mecab[j].kind == kParticleKind) records[i].kind = kParticleKind;
        ++j;
    }

    std::vector<RecordedWord> recorded;
    WordInProgress word;
    for (std::size_t i = 0; i <= count; ++i) {
        if (i < count && !is_word_boundary(records[i])) {
            add_to_word(word, records[i]);
            continue;
        }
        if (word.text.empty()) continue;
        record_word(word, recorded);
        word.clear();
    }
    write_recorded_words(run, recorded);
}

}  // namespace yomi
