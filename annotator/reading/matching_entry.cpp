// The matching entry: the word pass over a run, then, with a reference reading, its alignment with
// the text, the log of the words whose readings differ, and the correction of dictionary readings.
#include "annotator/reading/matching_entry.h"

#include <string>

#include "annotator/reading/char_classes.h"
#include "annotator/reading/kana_alignment.h"
#include "annotator/reading/numerals.h"
#include "annotator/reading/word_pass.h"
#include "platform/files.h"

namespace yomi {
namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Runs that stand for a formula or a number are never aligned with a reference reading.
bool is_marked_run(std::string_view text) {
    return starts_with(text, "ＮＵＭ") || starts_with(text, "ＭＡＴＨ");
}

// Gives each unfixed kanji of the run the aligned reference reading where the two differ. The walk
// follows the aligned records through the run, stepping over the run's word boundaries, and stops
// where the two part.
void correct_readings(YomiArray& out, const YomiArray& aligned) {
    std::size_t p = 0;
    for (const auto& a : aligned) {
        while (p < out.size() && out[p].surface.empty()) ++p;
        if (p >= out.size() || a.surface != out[p].surface) return;
        YomiData& d = out[p];
        if (d.reading_source == 0 && d.reading != a.reading && sjis_char_class(d.surface) == 1 &&
            sjis_char_class(a.reading) == 2 && !is_kanji_numeral(d.surface)) {
            d.reading = a.reading;
        }
        ++p;
    }
}

std::string as_hiragana(std::string_view reading) {
    std::string r(reading);
    const int cls = sjis_char_class(r);
    if (cls == 3 || cls == 8) katakana_to_hiragana(r);
    return r;
}

bool is_digit_char(std::string_view s) {
    static constexpr std::string_view kDigits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９",
                                                   "〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    for (auto d : kDigits) {
        if (s == d) return true;
    }
    return false;
}

// True when the two readings of one character differ in nothing that matters for the log: a long
// vowel written う or ー, ー against a vowel, or the sound change of 十 (じっ, じゅっ).
bool same_reading_for_log(const YomiData& record, const YomiData& aligned) {
    if (is_digit_char(record.surface)) return true;
    const std::string mine = as_hiragana(record.reading);
    const std::string theirs = as_hiragana(aligned.reading);
    for (const auto& r : {mine, theirs}) {
        if (r == "じっ" || r == "じゅっ") return true;
    }
    if (mine.size() != theirs.size()) return false;
    const std::string_view m = mine;
    const std::string_view a = theirs;
    for (std::size_t p = 0; p < m.size(); p += 2) {
        const std::string_view x = m.substr(p, 2);
        const std::string_view y = a.substr(p, 2);
        const bool x_long = x == "う" || x == "ー";
        const bool y_long = y == "う" || y == "ー";
        if (x_long && y_long) continue;
        if (y == "ー" && (x == "あ" || x == "い" || x == "え" || x == "お")) continue;
        if (x != y) return false;
    }
    return true;
}

}  // namespace

int kana_kanji_dp_matching(std::string_view text, std::string_view reference, YomiArray& mecab,
                           YomiArray& out, std::string_view log_path) {
    return kana_kanji_dp_matching(text, reference, mecab, out, log_path, dictionaries());
}

int kana_kanji_dp_matching(std::string_view text, std::string_view reference, YomiArray& mecab,
                           YomiArray& out, std::string_view log_path, const ReadingDictionaries& dicts) {
    // What this run wrote to the kept-open log is a whole unit when it ends, however it ends.
    struct CommitLog {
        ~CommitLog() { platform::commitKeptLog(); }
    } commit_log;
    // The word pass widens half-width katakana in its own copy; the alignment sees the same text.
    std::string run(text);
    int count = 0;
    try {
        count = trans_string(run, out, mecab, dicts.dictionary_index, dicts.gobi_index, dicts.onyomi_index,
                             dicts.kunyomi_index, dicts.bunmyakuizon_index, dicts.unit_table_index,
                             dicts.temp_dictionary_index, log_path);
    } catch (const MatchingError&) {
        throw;
    } catch (...) {
        throw MatchingError("Error in trans_string");
    }
    if (reference.empty() || is_marked_run(run)) return count;

    YomiArray aligned;
    int n = 0;
    try {
        n = align_kana_to_text(reference, run, aligned, dicts.onyomi_index, dicts.kunyomi_index,
                               dicts.bunmyakuizon_index, dicts.unit_table_index);
    } catch (const MatchingError&) {
        throw;
    } catch (...) {
        throw MatchingError("Error in kana-kanji_dp_matching");
    }
    if (n > count) return count;
    aligned.resize(static_cast<std::size_t>(n));
    log_word_readings(out, aligned, log_path);
    correct_readings(out, aligned);
    return count;
}

void log_word_readings(const YomiArray& records, const YomiArray& aligned, std::string_view log_path) {
    if (log_path.empty()) return;
    std::string log;
    std::size_t q = 0;
    std::size_t k = 0;
    while (k < records.size()) {
        std::size_t end = k;
        while (end < records.size() && !records[end].surface.empty()) ++end;
        const std::size_t length = end - k;
        std::string surfaces;
        std::string readings;
        for (std::size_t p = k; p < end; ++p) {
            surfaces += records[p].surface;
            readings += records[p].reading;
        }
        bool found = true;
        std::string theirs;
        for (std::size_t o = 0; o < length && found; ++o) {
            found = q + o < aligned.size() && aligned[q + o].surface == records[k + o].surface;
            if (found) theirs += aligned[q + o].reading;
        }
        if (!found) {
            log += surfaces + "\t" + readings + ";\tyomi=NOT_FOUND\n";
        } else if (readings == theirs) {
            log += surfaces + "\t" + readings + "\n";
        } else {
            for (std::size_t o = 0; o < length; ++o) {
                if (!same_reading_for_log(records[k + o], aligned[q + o])) {
                    log += surfaces + "\t" + readings + ";\tyomi=" + theirs + "\n";
                    break;
                }
            }
        }
        q += length;
        k = end + 1;
    }
    if (log.empty()) return;
    try {
        platform::appendFile(std::string(log_path), log);
    } catch (const platform::FileError&) {
        // A log that cannot be written is left out; the readings are not affected.
    }
}

}  // namespace yomi
