// The word pass over one text run: a backward cut into words with the word spaces around
// punctuation, then the re-reading of loose inflection endings, the rejoining of decimal numbers and
// post-processing.
#include "annotator/reading/word_pass.h"

#include <algorithm>
#include <vector>

#include "annotator/reading/char_classes.h"
#include "annotator/reading/dictionaries.h"
#include "annotator/reading/inflection_ending.h"
#include "annotator/reading/kept_tables.h"
#include "annotator/reading/post_processing.h"
#include "annotator/reading/record_walk.h"
#include "annotator/reading/word_matcher.h"
#include "annotator/reading/word_search_lattice.h"
#include "platform/messages.h"

namespace yomi {
namespace {

// A word of more records than this is not re-read as an inflection ending.
constexpr int kMaxEndingRecords = 10;

bool is_boundary(const YomiData& d) { return d.surface.empty() && d.reading == " "; }
bool is_space_reading(const YomiData& d) { return d.reading == " " || d.reading == "  "; }
bool is_blank_char(std::string_view c) { return c == " " || c == "\t" || c == "\n"; }

// A reading of exactly one character: a single byte, or two bytes of a double-byte class.
bool is_one_char(std::string_view s) {
    return (s.size() == 1 && sjis_char_class(s) == 0) || (s.size() == 2 && sjis_char_class(s) != 0);
}

// The longest start of v, cut at a character boundary, that fits a record's reading.
std::string fit_reading(std::string_view v) {
    if (v.size() <= kMaxReadingBytes) return std::string(v);
    std::size_t end = 0;
    while (end < v.size()) {
        const std::size_t len = sjis_char_len(v, end);
        if (end + len > kMaxReadingBytes) break;
        end += len;
    }
    return std::string(v.substr(0, end));
}

// Two letters or digits side by side spell one word (USB, ＮＨＫ, 5km): no word space between them.
bool alnum_pair(std::string_view left, std::string_view right) {
    return char_class_with_ascii(left) == 6 && char_class_with_ascii(right) == 6;
}

YomiData char_record(std::string_view c, std::string reading, int source) {
    YomiData d;
    d.surface = std::string(c);
    d.reading = std::move(reading);
    d.reading_source = source;
    d.is_tail = 0;
    return d;
}

// Copies the fields that the pass carries between a word's records and the output.
void copy_reading_fields(const YomiData& from, YomiData& to) {
    to.surface = from.surface;
    to.reading = from.reading;
    to.reading_source = from.reading_source;
    to.is_tail = from.is_tail;
    to.origin = from.origin;
}

// The word search needs these five. An index that was never loaded holds no entries; a missing one
// is said once for the run.
bool dictionaries_complete(const LatticeDictionaries& d) {
    for (const DictIndex* index : {&d.dictionary, &d.gobi, &d.kunyomi, &d.bunmyakuizon, &d.unit_table}) {
        if (index->count() == 0) return false;
    }
    return true;
}

// The state of one backward pass. The records are collected last first: `rev.back()` is the record
// that follows the character being read.
class BackwardPass {
public:
    BackwardPass(const std::string& text, YomiArray& mecab, const LatticeDictionaries& dicts)
        : text_(text), mecab_(mecab), dicts_(dicts) {
        Kept::take(lat_, kinds_, work_, word_, reading_);
        lat_.clear();
    }
    // The character, kind and word tables go to the next pass, which reuses their room.
    ~BackwardPass() { Kept::keep(lat_, kinds_, work_, word_, reading_); }
    BackwardPass(const BackwardPass&) = delete;
    BackwardPass& operator=(const BackwardPass&) = delete;

    YomiArray run();

private:
    std::string_view char_at(int k) const {
        return std::string_view(text_).substr(lat_[k], lat_[k + 1] - lat_[k]);
    }
    // White space of the text (blank, TAB, line feed) separates words by itself: no word space is
    // put beside it.
    bool is_blank_at(int k) const { return is_blank_char(char_at(k)); }
    const YomiData* following() const { return rev_.empty() ? nullptr : &rev_.back(); }
    void push_boundary() { rev_.push_back(boundary_record()); }

    void read_word(int m);
    void mark_correction(int r);
    void read_single_char(std::string_view c);

    using Kept = KeptTables<BackwardPass, std::vector<int>, std::vector<int>, YomiArray, std::string, std::string>;

    const std::string& text_;
    YomiArray& mecab_;
    const LatticeDictionaries& dicts_;

    std::vector<int> lat_;
    std::vector<int> kinds_;
    int n_ = 0;
    int i_ = 0;
    YomiArray rev_;
    YomiArray work_;
    std::string word_;
    std::string reading_;
    int replaceable_ = 0;
    int tail_count_ = 0;
};

YomiArray BackwardPass::run() {
    const int length = static_cast<int>(text_.size());
    // Character starts by whole CP932 characters, and the end of the text.
    lat_.reserve(text_.size() + 1);
    for (int p = 0; p < length; p += static_cast<int>(sjis_char_len(text_, p))) lat_.push_back(p);
    lat_.push_back(length);
    n_ = static_cast<int>(lat_.size()) - 1;
    kinds_.assign(n_, 0);
    if (mecab_.size() == static_cast<std::size_t>(n_)) {
        for (int c = 0; c < n_; ++c) kinds_[c] = mecab_[c].kind;
    }
    rev_.reserve(static_cast<std::size_t>(n_) * 3 / 2 + 4);
    const WordSearchRun search{text_, lat_, kinds_, mecab_, static_cast<int>(mecab_.size()), dicts_};

    // A missing dictionary is said once for the run, at its first character that is no blank.
    bool complete_or_said = dictionaries_complete(dicts_);
    i_ = n_;
    while (i_ > 0) {
        try {
            const std::string_view c = char_at(i_ - 1);
            if (is_blank_char(c)) {
                rev_.push_back(char_record(c, std::string(c), 1));
                --i_;
                continue;
            }
            if (!complete_or_said) {
                platform::showMessage(reinterpret_cast<const char*>(u8"確認"), "dictionary error");
                complete_or_said = true;
            }
            tail_count_ = 0;
            int m = 0;
            try {
                m = before_matching_word(search, i_, word_, reading_, replaceable_, tail_count_);
            } catch (const MatchingError&) {
                throw;
            } catch (...) {
                throw MatchingError("Error in before_matching_word");
            }
            if (m < 0 || m > i_) throw MatchingError("Error in while( l>0 && i>0 ) loop");
            if (m > 0) {
                read_word(m);
            } else {
                read_single_char(c);
            }
        } catch (const MatchingError&) {
            throw;
        } catch (...) {
            throw MatchingError("Error in while( l>0 && i>0 ) loop");
        }
    }
    std::reverse(rev_.begin(), rev_.end());
    return std::move(rev_);
}

void BackwardPass::read_word(int m) {
    const int r = split_word_reading(word_, reading_, work_, replaceable_, tail_count_);
    if (correction_entry_count() > 0) mark_correction(r);
    const int length = static_cast<int>(text_.size());
    const YomiData* next = following();
    if (next != nullptr && !is_blank_char(next->reading) && r > 0 && work_[r - 1].surface != " " &&
        lat_[i_] != length && !is_trailing_punctuation(next->reading) &&
        !alnum_pair(work_[r - 1].surface, next->surface)) {
        push_boundary();
    }
    for (int k = r - 1; k >= 0; --k) {
        YomiData& d = rev_.emplace_back();
        copy_reading_fields(work_[k], d);
        if (k >= r - tail_count_) d.is_tail = 1;
    }
    i_ -= m;
    // A space before the word, unless it opens the run, follows a blank, is punctuation that
    // closes what stands before it, is nothing but an ending, or goes on a run of letters or digits.
    if (i_ > 0 && !is_blank_at(i_ - 1) && !is_trailing_punctuation(reading_) && r != tail_count_ &&
        !alnum_pair(char_at(i_ - 1), word_)) {
        push_boundary();
    }
}

// A word of the user's correction dictionary (also one that the matcher found with its particle or
// ending, 明日は) read as the user wrote it is settled: no later step replaces its readings.
void BackwardPass::mark_correction(int r) {
    for (std::size_t end = word_.size(); end > 0; end = end >= 2 ? end - 2 : 0) {
        const std::string_view key = std::string_view(word_).substr(0, end);
        const auto corrected = dicts_.correction.find(key);
        if (!corrected || !reading_.starts_with(*corrected)) continue;
        const std::size_t after = corrected->size();
        if (after < reading_.size() && reading_[after] != '_' && reading_[after] != ' ') continue;
        std::string covered;
        for (int k = 0; k < r && covered.size() < key.size(); ++k) {
            covered += work_[k].surface == " " ? "" : work_[k].surface;
            work_[k].origin = ReadingOrigin::CORRECTION;
            work_[k].reading_source = 1;
        }
        return;
    }
}

void BackwardPass::read_single_char(std::string_view c) {
    const auto value = dicts_.unit_table.find(c);
    if (!value) {
        rev_.push_back(char_record(c, "|?|", 0));
        --i_;
        return;
    }
    YomiData d = char_record(c, (c == "全" || c == "前") ? std::string("ぜん") : fit_reading(*value), 0);
    const int cls = sjis_char_class(c);
    if ((c == "■" || c == "□") && i_ == n_ && i_ > 1 && text_[lat_[i_ - 2]] == ' ') {
        d.reading = "(しょーめい おわり)";
        d.reading_source = 1;
    } else {
        d.reading_source = (cls == 1 || cls == 2 || cls == 3 || cls == 5 || cls == 8) ? 0 : 1;
    }

    int w = punctuation_class(c);
    const YomiData* next = following();
    if (next == nullptr || next->reading == "\n" || punctuation_class(next->reading) == 4) w = 0;
    switch (w) {
        case 1:  // comma-like: one space after it
            if (next->reading != " " && next->surface != " ") push_boundary();
            break;
        case 2:  // end of a sentence: two spaces after it
            if (next->reading != " ") {
                push_boundary();
                push_boundary();
            } else if (rev_.size() >= 2 && rev_[rev_.size() - 2].reading != " ") {
                push_boundary();
            }
            break;
        case 3:  // opening bracket or digit: no space after it
        case 5:
            if (is_boundary(*next)) rev_.pop_back();
            break;
        default:
            break;
    }
    rev_.push_back(std::move(d));
    // A space before c, except before an opening bracket, before punctuation that closes what stands
    // before it (、 。 」: braille writes those right after the word, as for words), and between two
    // letters or digits, which spell one word (USB, ＮＨＫ).
    if (i_ > 1 && !is_blank_at(i_ - 2) && w != 3 && !is_trailing_punctuation(c) &&
        !alnum_pair(char_at(i_ - 2), c)) {
        push_boundary();
    }
    --i_;
}

// Re-reads runs of unfixed records that form an inflection ending from the gobi dictionary and joins
// them to the word before them.
void reread_isolated_endings(YomiArray& records, const DictIndex& gobi) {
    RecordWalk R(records);
    YomiArray work;
    std::string joined;
    std::string ending;
    while (!R.at_end()) {
        const std::size_t k = R.index();
        const std::size_t count = R.count();
        YomiData& first = R[k];
        if (first.reading_source == 1 || is_space_reading(first)) {
            R.advance();
            continue;
        }
        const int cls = sjis_char_class(first.surface);
        if (cls == 4 || cls == 6 || cls == 7) {
            first.reading_source = 1;
            first.is_tail = 1;
            R.advance();
            continue;
        }
        std::size_t r = 0;
        while (k + r < count && R[k + r].reading_source == 0 && !is_space_reading(R[k + r])) ++r;
        const auto pass = [&R](std::size_t records_to_pass) {
            for (std::size_t p = 0; p < records_to_pass; ++p) R.advance();
        };
        if (r > static_cast<std::size_t>(kMaxEndingRecords)) {
            pass(r);
            continue;
        }
        joined.clear();
        bool double_byte = true;
        for (std::size_t p = 0; p < r; ++p) {
            joined += R[k + p].surface;
            double_byte = double_byte && R[k + p].surface.size() == 2;
        }
        // An ending is made of double-byte kana; a single byte never belongs to one.
        if (!double_byte || !check_inflection_ending(joined, ending, gobi)) {
            pass(r);
            continue;
        }
        const int s = split_word_reading(joined, ending, work, 0, static_cast<int>(r));
        // Written back only when the ending gives one record per character: any other number would
        // shift the records after the run or lose some of them.
        if (s != static_cast<int>(r)) {
            pass(r);
            continue;
        }
        if (k > 0 && is_boundary(R[k - 1])) R.erase(k - 1);
        for (int p = 0; p < s; ++p) {
            copy_reading_fields(work[p], R[R.index()]);
            R.advance();
        }
    }
    records = R.finish();
}

// Lets a lone kanji read by one kana between two words be replaced by the reference reading, and
// takes out the spaces that the sentence-end rule put after a decimal point.
void rejoin_decimals(YomiArray& records) {
    RecordWalk R(records);
    while (R.index() + 1 < R.count()) {
        const std::size_t k = R.index();
        const std::size_t count = R.count();
        if ((k == 0 || is_space_reading(R[k - 1])) && is_space_reading(R[k + 1]) &&
            is_one_char(R[k].reading) && k + 2 < count && sjis_char_class(R[k].surface) == 1 &&
            sjis_char_class(R[k + 2].surface) == 1 && R[k].origin != ReadingOrigin::CORRECTION) {
            R[k].reading_source = 0;
        }
        if (k > 0 && R[k].reading == "." && punctuation_class(R[k - 1].reading) == 5 && k + 3 < count &&
            R[k + 1].reading == " " && R[k + 2].reading == " " && punctuation_class(R[k + 3].reading) == 5) {
            R.erase(k + 1);
            R.erase(k + 1);
            for (int p = 0; p < 3 && !R.at_end(); ++p) R.advance();
        } else {
            R.advance();
        }
    }
    records = R.finish();
}

// The longest key of the user's corrections, in characters, that a span of records is tried for.
constexpr std::size_t kMaxCorrectionChars = 20;

bool is_kanji_record(const YomiData& d) { return sjis_char_class(d.surface) == kClassKanji; }

// The user's corrections win also where the matcher read the word inside a longer one (雪が,
// その方が, 一人で): every span of records that spells a key of the correction dictionary as a word
// of its own (no kanji goes on before or after it) takes the key's reading and word spaces.
void apply_corrections(YomiArray& records, const DictIndex& correction) {
    if (correction_entry_count() <= 0) return;
    // The records stay where they are until the first correction: result then takes the ones
    // before it, and every one after it. Until then the last record put out is records[a - 1].
    YomiArray result;
    bool moved = false;
    const auto last_out = [&](std::size_t a) -> const YomiData* {
        if (moved) return result.empty() ? nullptr : &result.back();
        return a == 0 ? nullptr : &records[a - 1];
    };
    YomiArray work;
    std::size_t a = 0;
    while (a < records.size()) {
        const YomiData* last = last_out(a);
        const bool opens = !records[a].surface.empty() && records[a].origin != ReadingOrigin::CORRECTION &&
                           (last == nullptr || !is_kanji_record(*last) || !is_kanji_record(records[a]));
        std::size_t best_end = 0;
        std::string best_key;
        if (opens) {
            std::string key;
            std::size_t chars = 0;
            for (std::size_t k = a; k < records.size() && chars < kMaxCorrectionChars; ++k) {
                if (is_boundary(records[k])) continue;
                if (records[k].surface.size() != 2) break;
                // No key goes on with this character: no longer span is one either.
                if (correction.prefix_chars(records[k].surface, 1, key) != 1) break;
                key += records[k].surface;
                ++chars;
                const bool closes = k + 1 >= records.size() || !is_kanji_record(records[k]) ||
                                    !is_kanji_record(records[k + 1]);
                if (closes && correction.find(key)) {
                    best_end = k + 1;
                    best_key = key;
                }
            }
        }
        if (best_end == 0) {
            if (moved) result.push_back(std::move(records[a]));
            ++a;
            continue;
        }
        if (!moved) {
            result.reserve(records.size() + 4);
            for (std::size_t k = 0; k < a; ++k) result.push_back(std::move(records[k]));
            moved = true;
        }
        const auto value = correction.find(best_key);
        const int r = split_word_reading(best_key, *value, work, 0, 0);
        for (int k = 0; k < r; ++k) {
            work[k].origin = work[k].surface.empty() ? ReadingOrigin::DICTIONARIES : ReadingOrigin::CORRECTION;
            work[k].reading_source = 1;
            result.push_back(work[k]);
        }
        a = best_end;
    }
    if (moved) records = std::move(result);
}

}  // namespace

int trans_string(std::string& text, YomiArray& out, YomiArray& mecab, const DictIndex& dictionary_index,
                 const DictIndex& gobi_index, const DictIndex& onyomi_index, const DictIndex& kunyomi_index,
                 const DictIndex& bunmyakuizon_index, const DictIndex& unit_table_index,
                 const DictIndex& temp_dictionary_index, std::string_view log_path) {
    out.clear();
    widen_halfwidth_kana(text);
    if (text.empty()) return 0;

    const LatticeDictionaries dicts{dictionary_index,   gobi_index,       onyomi_index,         kunyomi_index,
                                    bunmyakuizon_index, unit_table_index, temp_dictionary_index};
    YomiArray records = BackwardPass(text, mecab, dicts).run();
    try {
        reread_isolated_endings(records, gobi_index);
        rejoin_decimals(records);
        apply_corrections(records, temp_dictionary_index);
    } catch (const MatchingError&) {
        throw;
    } catch (...) {
        throw MatchingError(reinterpret_cast<const char*>(u8"Error in 孤立助詞チェック"));
    }
    post_processing(text, records, log_path, &dictionary_index);
    out = std::move(records);
    return static_cast<int>(out.size());
}

}  // namespace yomi
