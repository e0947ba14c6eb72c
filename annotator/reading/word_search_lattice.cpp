// The dictionary word-search lattice: a longest-match search with a one-word look-behind. For one
// end position every start is tried from the nearest backwards; a candidate read by the word matcher
// scores its length plus the look-behind word before it, one read from MeCab's morphemes competes on
// the same score with stricter ties, and a digit followed by an ending may stand as the ending alone.
#include "annotator/reading/word_search_lattice.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "annotator/reading/char_classes.h"
#include "annotator/reading/kept_tables.h"
#include "annotator/reading/numerals.h"
#include "annotator/reading/special_words.h"
#include "annotator/reading/word_matcher.h"

namespace yomi {

namespace {

constexpr int kLongestCandidate = 30;      // characters; a longer candidate ends the search
constexpr int kLongestAfterHit = 20;       // the same once a word was accepted
constexpr int kPunctuationLookAhead = 5;   // only longer candidates are stopped by punctuation
constexpr int kKindsExtension = 5;         // a start inside a hiragana morpheme moves back this far
constexpr std::size_t kMaxRejectedStarts = 99;
constexpr int kLongestEnding = 8;          // characters tried by the ending rule
constexpr int kCompoundKanji = 4;          // leading kanji from which a span reading is re-read
constexpr int kLongestLookBehindSpan = 20;  // characters of a look-behind read from MeCab

// Kana that a small っ before them joins to the following word's start.
bool follows_sokuon(std::string_view c) {
    static const CharSet kana("かきくけこさしすせそたちつてとぱぴぷぺぽ");
    return c.size() == 2 && kana.has_first(c);
}

// The full stops and commas that end a long candidate.
bool is_stop_mark(std::string_view c) {
    static const CharSet marks("。、．，");
    return c.size() == 2 && marks.has_first(c);
}

int char_count(std::string_view text) {
    int n = 0;
    for (std::size_t p = 0; p < text.size(); p += sjis_char_len(text, p)) ++n;
    return n;
}

// The run's characters and MeCab records, with every position test bounded.
class RunView {
public:
    explicit RunView(const WordSearchRun& run)
        : run_(run),
          n_(run.char_count()),
          lined_up_(n_ > 0 && run.mecab_count == n_ && run.mecab.size() >= static_cast<std::size_t>(n_)) {}

    int n() const { return n_; }
    const LatticeDictionaries& dicts() const { return run_.dicts; }
    int offset(int k) const { return run_.lat[static_cast<std::size_t>(k)]; }
    int bytes(int k) const { return offset(k + 1) - offset(k); }
    // Byte length of characters from..to-1.
    int span(int from, int to) const { return offset(to) - offset(from); }

    std::string_view char_at(int k) const {
        if (k < 0 || k >= n_) return {};
        return run_.text.substr(static_cast<std::size_t>(offset(k)),
                                static_cast<std::size_t>(bytes(k)));
    }
    std::string_view range(int from, int to) const {
        return run_.text.substr(static_cast<std::size_t>(offset(from)),
                                static_cast<std::size_t>(span(from, to)));
    }
    int char_class(int k) const {
        return (k >= 0 && k < n_) ? run_.traits[static_cast<std::size_t>(k)].char_class : kClassOther;
    }
    // Character k carries one of marks (false outside the run).
    bool has(int k, std::uint16_t marks) const {
        return k >= 0 && k < n_ && (run_.traits[static_cast<std::size_t>(k)].marks & marks) != 0;
    }
    bool is_double_byte(int k) const { return has(k, WordSearchRun::kDoubleByte); }
    // The marks of character k, 0 <= k < n.
    std::uint16_t marks(int k) const { return run_.traits[static_cast<std::size_t>(k)].marks; }

    int kind(int k) const {
        return (k >= 0 && static_cast<std::size_t>(k) < run_.kinds.size())
                   ? run_.kinds[static_cast<std::size_t>(k)]
                   : 0;
    }

    // MeCab's records take part only when there is exactly one per character.
    bool records_line_up() const { return lined_up_; }
    int record_count() const { return records_line_up() ? n_ : 0; }
    const YomiData* record(int k) const {
        if (!records_line_up() || k < 0 || k >= n_) return nullptr;
        return &run_.mecab[static_cast<std::size_t>(k)];
    }
    int record_kind(int k) const {
        const YomiData* r = record(k);
        return r ? r->kind : 0;
    }
    bool record_surface_is(int k, std::string_view surface) const {
        const YomiData* r = record(k);
        return r && r->surface == surface;
    }
    // A MeCab span may merge a prefix into the next morpheme in the records; the look-behind
    // words that read those records no longer hold. A look-behind at I reads the records from
    // I - kLongestLookBehindSpan to I, so a change at from and from + 1 touches the positions
    // from .. from + kLongestLookBehindSpan + 1.
    int mecab_reading(int from, int to, std::string& reading) const {
        reading.clear();
        // The first tests of mecab_word_reading without its call: most spans start inside a
        // morpheme or end inside one.
        const int first_kind = record_kind(from);
        if (first_kind < 1 || first_kind > kKindPrefix || (to < n_ && record_kind(to) == kKindContinuation)) return 0;
        // Its walk over the records after a first record that is no prefix, from a table: a
        // content morpheme inside the span ends it, unless a noun suffix or a サ変 verb may join.
        if (first_kind != kKindPrefix) {
            if (const int q = next_content_record(from); q < to) {
                const int kind = record_kind(q);
                if (!((kind == kKindNounSuffix && first_kind <= kKindNumeral) ||
                      (kind == kKindSuruVerb && (first_kind == kKindSuruNoun || first_kind == kKindAdverb))))
                    return 0;
            }
        }
        const int before[2] = {record_kind(from), record_kind(from + 1)};
        const int length = mecab_word_reading(from, to, reading, run_.mecab, record_count());
        if (record_kind(from) != before[0] || record_kind(from + 1) != before[1]) {
            ++run_.merge_count;
            for (int I = std::max(from, 0); I <= from + kLongestLookBehindSpan + 1; ++I) {
                if (WordSearchRun::LookBehind* cached = cached_look_behind(I)) cached->valid = false;
            }
        }
        return length;
    }

    // The first record after k that no morpheme joins to the one before it (one that is no
    // auxiliary, particle or continuation, or a compound particle); n when none. The table follows
    // the records: it is made again after a prefix was merged.
    int next_content_record(int k) const {
        std::vector<int>& next = run_.next_content;
        if (run_.next_content_merges != run_.merge_count) {
            next.assign(static_cast<std::size_t>(n_) + 1, n_);
            for (int q = n_ - 1; q > 0; --q) {
                const int kind = record_kind(q);
                next[static_cast<std::size_t>(q - 1)] =
                    (kind < kKindAuxiliary || kind == kKindCompoundParticle) ? q : next[static_cast<std::size_t>(q)];
            }
            run_.next_content_merges = run_.merge_count;
        }
        return next[static_cast<std::size_t>(k)];
    }

    WordSearchRun::LookBehind* cached_look_behind(int I) const {
        if (I < 0 || static_cast<std::size_t>(I) >= run_.look_behind.size()) return nullptr;
        return &run_.look_behind[static_cast<std::size_t>(I)];
    }
    int merge_count() const { return run_.merge_count; }

    // char_class_with_ascii of the character before start, one blank before it skipped; 0 at the
    // start of the text.
    int preceding_class(int start) const {
        int p = start - 1;
        if (has(p, WordSearchRun::kBlank)) --p;
        return p >= 0 ? char_class_with_ascii(char_at(p)) : 0;
    }

    WordReading search(std::string_view key, int preceding, int mode, bool particle) const {
        const LatticeDictionaries& d = run_.dicts;
        return jword_search(key, d.dictionary, d.gobi, d.onyomi, d.kunyomi, d.bunmyakuizon,
                            d.correction, preceding, mode, particle, &run_.memo);
    }
    // The matcher may have a reading for characters from..to-1 in this mode.
    bool may_search(int from, int to, int mode) const {
        return run_.readable.may_read(from, to, mode == kSearchEnding);
    }
    // The search for characters from..to-1, skipped where the matcher has no reading for them.
    WordReading search_span(int from, int to, int mode, bool particle) const {
        if (!may_search(from, to, mode)) return {};
        return search(range(from, to), preceding_class(from), mode, particle);
    }

    // The ending rule: the last k characters of from..to-1 (two-byte characters, k from 1 to 8 and
    // shorter than the key) are an ending and what remains is one digit, letter or closing bracket
    // of the unit table. Returns the smallest such k, 0 for none; reading gets the ending's reading.
    int digit_ending(int from, int to, std::string& reading) const {
        // The remainder starts with the first character, so that one must qualify.
        if (to - from - 2 > kLongestEnding || !has(from, WordSearchRun::kAlnum)) return 0;
        return digit_ending_of_alnum(from, to, reading);
    }
    int digit_ending_of_alnum(int from, int to, std::string& reading) const {
        const std::string_view key = range(from, to);
        // The remainder is one character, or one and a blank: only the last two k can serve.
        for (int k = std::max(1, to - from - 2); k <= kLongestEnding && k < to - from; ++k) {
            const int n = span(to - k, to);
            if (n != 2 * k) continue;  // an ending is made of two-byte characters
            // The cheap test of the remainder first: the ending check splits and recurses.
            const std::string_view rest = key.substr(0, key.size() - static_cast<std::size_t>(n));
            if (alnum_char_kind(rest) <= 0 || !run_.dicts.unit_table.find(rest)) continue;
            // The ending is a tail of the run: its check is the one the matcher keeps for it.
            static_assert(2 * kLongestEnding <= SearchMemo::kMaxTailBytes);
            SearchMemo::Tails& tails = run_.memo.tails(range(to - k, to));
            if (const std::string* ending = run_.memo.tail_accepted(tails, static_cast<std::size_t>(k - 1))) {
                reading = *ending;
                return k;
            }
        }
        return 0;
    }

    // The part of a span reading after the readings of its first k characters.
    static std::string reading_after(const std::string& span_reading, int k) {
        std::size_t p = std::min<std::size_t>(2, span_reading.size());
        int separators = 0;
        while (p < span_reading.size()) {
            const char c = span_reading[p];
            if (c == '_' || c == ' ') {
                if (++separators == k) break;
                ++p;
            } else {
                p += sjis_char_len(span_reading, p);
            }
        }
        return span_reading.substr(std::min(p, span_reading.size()));
    }

    // The head of k kanji read whole from the main dictionary, when it holds them as one word, or
    // else its first k - 1 kanji where MeCab's next morpheme begins after them (日本|勢: 日本 にほん,
    // with MeCab's reading of 勢).
    void reread_whole_head(std::string_view key, int I, int k, std::string& span_reading) const {
        for (int part = k; part >= k - 1 && part >= 2; --part) {
            // MeCab's driver marks in extra_values[0] where its morphemes begin, also a suffix
            // that it joins to the word before (日本|勢).
            if (part < k) {
                const YomiData* next = record(I + part);
                if (next == nullptr || (next->kind == kKindContinuation && next->extra_values[0] != 1)) return;
            }
            const auto word = run_.dicts.dictionary.find(key.substr(0, static_cast<std::size_t>(2 * part)));
            if (!word || word->empty()) continue;
            span_reading = std::string(*word) + reading_after(span_reading, part);
            return;
        }
    }

    // Re-reads a span reading whose key begins with k kanji: the head's reading from the
    // dictionaries, whole or as two words, replaces the span's reading of those k kanji.
    void reread_compound(std::string_view key, int k, std::string& span_reading) const {
        const std::string_view head = key.substr(0, static_cast<std::size_t>(2 * k));
        const std::string rest = reading_after(span_reading, k);
        if (const WordReading whole = search(head, 0, kSearchPlain, false); whole.found()) {
            span_reading = whole.reading + rest;
            return;
        }
        // Two words: the first part from 2k - 4 bytes down to 4.
        for (std::size_t first = head.size() - 4; head.size() >= 8 && first >= 4; first -= 2) {
            const WordReading a = search(head.substr(0, first), 0, kSearchPlain, false);
            if (!a.found()) continue;
            const WordReading b = search(head.substr(first), 0, kSearchPlain, false);
            if (!b.found()) continue;
            span_reading = a.reading + " " + b.reading + rest;
            return;
        }
        // Else a word and the one kanji after it (一日中 + 雨, where MeCab reads 雨 as a suffix).
        if (head.size() >= 8) {
            const WordReading a = search(head.substr(0, head.size() - 2), 0, kSearchPlain, false);
            const WordReading b = a.found() ? search(head.substr(head.size() - 2), 0, kSearchPlain, false) : WordReading{};
            if (a.found() && b.found()) span_reading = a.reading + "_" + b.reading + rest;
        }
    }

private:
    const WordSearchRun& run_;
    int n_;
    bool lined_up_;  // the records do not change their number during a search
};

int find_look_behind(const RunView& v, int I, std::string& word, std::string& reading) {
    word.clear();
    reading.clear();
    if (I < 1) return 1;
    if (v.has(I - 1, WordSearchRun::kLineBreak | WordSearchRun::kBlank | WordSearchRun::kIdeographicSpace)) return 0;
    const int before_class = v.char_class(I - 1);
    if (before_class == kClassOther || before_class == kClassSymbol ||
        before_class == kClassFullwidthAlnum || before_class == kClassNecSpecial)
        return 1;

    int result = 0;
    std::string span_reading;
    std::string ending_reading;
    constexpr std::uint16_t kStartMarks = WordSearchRun::kLineBreak | WordSearchRun::kBlank |
                                          WordSearchRun::kSmallKana | WordSearchRun::kJoinsSokuon;
    for (int a = I - 1; a >= 0 && v.span(a, I) < KEY_LENGTH; --a) {
        // Most characters carry none of the marks that end the walk or move the start.
        if (const std::uint16_t marks = v.marks(a); marks & kStartMarks) {
            if (marks & WordSearchRun::kLineBreak) break;
            if ((marks & WordSearchRun::kBlank) && (a == 0 || v.is_double_byte(a - 1))) break;
            if (a > 0 && ((marks & WordSearchRun::kSmallKana) ||
                          (v.has(a - 1, WordSearchRun::kSokuon) && (marks & WordSearchRun::kJoinsSokuon)))) {
                --a;
                if (v.span(a, I) >= KEY_LENGTH) break;
            }
        }
        const std::string_view key = v.range(a, I);
        // Most spans are no word: they are turned away before a reading is made for them.
        if (v.may_search(a, I, kSearchWord)) {
            if (WordReading r = v.search(key, v.preceding_class(a), kSearchWord, false); r.found()) {
                word = key;
                reading = std::move(r.reading);
                result = I - a;
                continue;
            }
        }
        if (result == 0 && I - a <= kLongestLookBehindSpan && v.records_line_up() &&
            v.mecab_reading(a, I, span_reading) > 0) {
            const int k = leading_kanji_count(key);
            if (I - a > 3 && k > 3) v.reread_compound(key, k, span_reading);
            word = key;
            reading = span_reading;
            result = I - a;
            continue;
        }
        if (v.digit_ending(a, I, ending_reading) > 0) result = I - a - 1;
    }
    return result;
}

// The look-behind at I as the run keeps it: its length, word and reading stay in the entry of I
// until the look-behind at I is worked out again.
const WordSearchRun::LookBehind& look_behind(const RunView& v, int I) {
    static thread_local WordSearchRun::LookBehind outside;  // for a position outside the run
    WordSearchRun::LookBehind* entry = v.cached_look_behind(I);
    if (entry != nullptr && entry->valid) return *entry;
    if (entry == nullptr) entry = &outside;
    const int merges = v.merge_count();
    entry->length = find_look_behind(v, I, entry->word, entry->reading);
    // A prefix merged during this search makes its own answer stale too.
    entry->valid = entry != &outside && v.merge_count() == merges;
    return *entry;
}

// One search for the best word ending at character i.
class LatticeSearch {
public:
    LatticeSearch(const RunView& view, int i) : v_(view), i_(i) {}

    void run() {
        int I = i_ - 1;
        int len = 0;
        try {
            for (; I >= 0 && v_.span(I, i_) < KEY_LENGTH; --I) {
                len = i_ - I;
                if (!candidate(I, len)) break;
            }
        } catch (const MatchingError&) {
            throw;
        } catch (const std::exception&) {
            const std::string text(v_.range(0, i_));
            throw MatchingError("Error in while( I>=0 && lat[i]-lat[I]<KEY_LENGTH )\nI=" +
                                std::to_string(I) + "\ti=" + std::to_string(i_) + "\tJ=" +
                                std::to_string(len) + "\nx = " + text);
        }
    }

    int best_length() const { return arg_max_j_; }
    const std::string& best_reading() const { return best_reading_; }
    int best_replaceable() const { return best_replaceable_; }
    int best_tail_count() const { return best_tail_count_; }

private:
    // Treats the candidate that starts at I (moved back where the start rules say); false ends
    // the scan.
    bool candidate(int& I, int& len) {
        if (v_.has(I, WordSearchRun::kSokuon | WordSearchRun::kSyllabicN)) small_tsu_or_n_ = true;
        if (v_.has(I, WordSearchRun::kLineBreak)) return false;
        if (punctuation_stop(I)) return false;
        if (!adjust_start(I)) return false;

        len = i_ - I;
        if (len > kLongestCandidate || (arg_max_j_ > 0 && len > kLongestAfterHit)) return false;
        const bool rejected =
            std::find(rejected_starts_.begin(), rejected_starts_.end(), I) != rejected_starts_.end();
        const std::string_view key = v_.range(I, i_);

        WordReading found;
        try {
            if (v_.may_search(I, i_, kSearchWord)) found = v_.search(key, v_.preceding_class(I), kSearchWord, true);
        } catch (const MatchingError&) {
            throw;
        } catch (const std::exception&) {
            throw MatchingError("Error in jword_search\ntemp_key=" + std::string(key) +
                                "\tlen=" + std::to_string(key.size()));
        }
        if (found.found() && trusted(I, found.tail_count)) {
            take_suffix_reading_in_context(found);
            return dictionary_candidate(I, len, std::move(found));
        }
        if (I == 0) {
            const WordReading ending = v_.search_span(I, i_, kSearchEnding, true);
            if (ending.found()) {
                if (len >= max_matching_) take(len, len, ending, false);
                return true;
            }
        }
        if (!rejected && span_candidate(I, len)) return true;
        ending_candidate(I, len);
        return true;
    }

    bool punctuation_stop(int I) const {
        if (i_ - I <= kPunctuationLookAhead) return false;
        if (v_.has(I, WordSearchRun::kBlank)) return I == 0 || v_.is_double_byte(I - 1);
        if (v_.has(I, WordSearchRun::kStopMark)) return true;
        return v_.has(I, WordSearchRun::kAsciiPoint) && I + 1 < i_ && v_.has(I + 1, WordSearchRun::kBlank);
    }

    // Moves the start back so that a word never begins inside a katakana word or a kanji numeral,
    // on a small kana, 々 or the kana after っ, or inside a hiragana morpheme. False when the
    // candidate has grown past the key length.
    bool adjust_start(int& I) const {
        auto extend_over = [&](std::uint16_t mark) {
            while (I > 0 && v_.has(I - 1, mark) && v_.span(I - 1, i_) < KEY_LENGTH) --I;
        };
        if (v_.has(I, WordSearchRun::kKatakanaOrProlonged)) extend_over(WordSearchRun::kKatakanaOrProlonged);
        if (v_.has(I, WordSearchRun::kKanjiNumeral)) extend_over(WordSearchRun::kKanjiNumeral);
        if (I > 0) {
            if (v_.has(I, WordSearchRun::kSmallKana | WordSearchRun::kIterationMark) ||
                (v_.has(I - 1, WordSearchRun::kSokuon) && v_.has(I, WordSearchRun::kJoinsSokuon)))
                --I;
            if (v_.span(I, i_) >= KEY_LENGTH) return false;
        }
        if (I > 0 && !small_tsu_or_n_ && v_.kind(I) == kKindContinuation &&
            v_.char_class(I) == kClassHiragana) {
            int j = I - 1;
            while (j >= 0 && v_.char_class(j) == kClassHiragana &&
                   v_.kind(j) == kKindContinuation && v_.span(j, i_) < KEY_LENGTH)
                --j;
            const int k = v_.kind(j);
            if (j >= 0 && I - j <= kKindsExtension && v_.char_class(j) == kClassHiragana &&
                v_.span(j, i_) < KEY_LENGTH &&
                (k == kKindAuxiliary || (k >= kKindVerb && k <= kKindAdverb)))
                I = j;
        }
        return true;
    }

    // A candidate with an ending of two or more characters is trusted only where MeCab does not
    // contradict it: no records for it, or the ending starts at っ or inside a particle.
    bool trusted(int I, int tail) const {
        if (tail <= 1 || v_.record_count() <= i_ - tail) return true;
        const int s = i_ - tail;
        if (v_.record_surface_is(s, "っ")) return true;
        int m = s;
        while (m > I && v_.record_kind(m) == kKindContinuation) --m;
        return v_.record_kind(m) == kKindParticle;
    }

    // A word that ends in a suffix kanji read by its usual suffix reading takes the suffix's other
    // reading where MeCab reads the suffix so in context (世界中 じゅう, 管理人 にん).
    void take_suffix_reading_in_context(WordReading& found) const {
        if (found.tail_count != 0 || !v_.records_line_up()) return;
        const YomiData* last = v_.record(i_ - 1);
        if (last == nullptr || (last->kind != kKindContinuation && last->kind != kKindNounSuffix)) return;
        const auto readings = suffix_readings(last->surface);
        if (readings.size() < 2 || last->reading == readings.front() ||
            std::find(readings.begin(), readings.end(), last->reading) == readings.end())
            return;
        const std::string usual = "_" + readings.front();
        if (!found.reading.ends_with(usual)) return;
        found.reading.replace(found.reading.size() - readings.front().size(), readings.front().size(),
                              last->reading);
    }

    bool dictionary_candidate(int& I, int& len, WordReading found) {
        static const std::string kNone;
        const std::string* previous_word = &kNone;
        const std::string* previous_word_reading = &kNone;
        int matching = len;
        if (I > 0) {
            int behind = 0;
            try {
                const WordSearchRun::LookBehind& before = look_behind(v_, I);
                behind = before.length;
                previous_word = &before.word;
                previous_word_reading = &before.reading;
            } catch (const MatchingError&) {
                throw;
            } catch (const std::exception&) {
                throw MatchingError("Error in before_check_word (1)");
            }
            matching += behind;
            note_rejected_start(I, behind, *previous_word);
            matching = extend_by_prefix(I, len, matching, found);
        }
        const std::string& previous = *previous_word;
        const std::string& previous_reading = *previous_word_reading;
        const std::string_view key = v_.range(I, i_);
        settle_ties(I, len, matching, key, previous);
        if (matching == max_matching_ && len == arg_max_j_ + 1 && tears_count_apart(I, found.reading)) matching = 0;
        if (splits_where_mecab_reads_best(I, found.reading)) matching = 0;
        if (rereads_okurigana(I, previous, previous_reading)) matching = 0;
        if (!decide(len, matching)) return true;
        take(len, matching, found, true);
        // After a kanji or hiragana word, こと and まるで end a long enough match.
        const bool closing =
            key == "こと" || key == "まるで" ||
            (key.starts_with("こと") && key.size() > 4 && v_.dicts().gobi.find(key.substr(4)));
        const int first_class = sjis_char_class(previous);
        return !(closing && matching >= 6 &&
                 (first_class == kClassKanji || first_class == kClassHiragana));
    }

    // A previous word of two or more kanji, or of katakana, before a candidate that begins with
    // two kanji: later MeCab span candidates may not start where that word starts.
    void note_rejected_start(int I, int behind, const std::string& previous) {
        if (behind <= 0 || leading_kanji_count(v_.range(I, i_)) < 2) return;
        const int first_class = sjis_char_class(previous);
        if (first_class != kClassKanji && first_class != kClassKatakana) return;
        if (rejected_starts_.size() >= kMaxRejectedStarts) return;
        if ((is_all_kanji(previous) && previous.size() >= 4) || is_all_katakana(previous))
            rejected_starts_.push_back(I - char_count(previous));
    }

    // A hiragana prefix (お, ご) that MeCab marks joins the candidate when that scores higher.
    int extend_by_prefix(int& I, int& len, int matching, WordReading& found) const {
        if (!v_.records_line_up() || v_.kind(I - 1) != kKindPrefix ||
            v_.char_class(I - 1) != kClassHiragana || v_.span(I - 1, i_) >= KEY_LENGTH)
            return matching;
        const int extended = len + 1 + look_behind(v_, I - 1).length;
        if (extended <= matching) return matching;
        --I;
        ++len;
        found.reading = v_.record(I)->surface + found.reading;
        return extended;
    }

    // The best word starts where MeCab starts a morpheme, and reads its first kanji as MeCab does;
    // a longer candidate over that start that reads the same characters otherwise (その方 そのかた,
    // 行く方 ゆくかた, where MeCab reads 方 ほう) goes against MeCab's reading in context and loses,
    // whatever its score.
    bool splits_where_mecab_reads_best(int I, const std::string& reading) const {
        if (!best_from_dictionary_ || !v_.records_line_up() || arg_max_j_ <= 0) return false;
        const int b = i_ - arg_max_j_;
        // Numerals and dates are read by the numeral rules (一月一日 ついたち), not by MeCab.
        if (b <= I || v_.record_kind(I) == kKindNumeral || v_.record_kind(b) == kKindNumeral) return false;
        const YomiData* r = v_.record(b);
        if (r == nullptr || r->kind == kKindContinuation || v_.char_class(b) != kClassKanji) return false;
        if (first_segment(best_reading_) != r->reading) return false;
        // Only where MeCab's word at b is followed by the case particle が (その方が いい, a
        // comparison); before は and elsewhere the longer word stands (あの方は かた), where MeCab
        // reads both alike.
        int after = b + 1;
        while (after < i_ && v_.record_kind(after) == kKindContinuation) ++after;
        if (!(v_.record_kind(after) == kKindParticle && v_.record_surface_is(after, "が"))) return false;
        // The candidate reads the characters from b on otherwise than the best word does; their
        // first kana voiced is the same reading, as the second part of a compound (人手不足 ぶそく).
        const std::string ours = without_separators(reading);
        const std::string best = without_separators(best_reading_);
        return !ours.ends_with(best) && !ends_with_voiced(ours, best);
    }

    static bool ends_with_voiced(std::string_view reading, std::string_view word) {
        static constexpr std::string_view kVoiced[][2] = {
            {"が", "か"}, {"ぎ", "き"}, {"ぐ", "く"}, {"げ", "け"}, {"ご", "こ"}, {"ざ", "さ"}, {"じ", "し"},
            {"ず", "す"}, {"ぜ", "せ"}, {"ぞ", "そ"}, {"だ", "た"}, {"ぢ", "ち"}, {"づ", "つ"}, {"で", "て"},
            {"ど", "と"}, {"ば", "は"}, {"び", "ひ"}, {"ぶ", "ふ"}, {"べ", "へ"}, {"ぼ", "ほ"}, {"ぱ", "は"},
            {"ぴ", "ひ"}, {"ぷ", "ふ"}, {"ぺ", "へ"}, {"ぽ", "ほ"}};
        if (word.size() < 2 || reading.size() < word.size()) return false;
        const std::string_view tail = reading.substr(reading.size() - word.size());
        if (tail.substr(2) != word.substr(2)) return false;
        for (const auto& v : kVoiced) {
            if (tail.substr(0, 2) == v[0] && word.substr(0, 2) == v[1]) return true;
        }
        return false;
    }

    // The word before the candidate is written without its okurigana and reads it (手洗 てあらい,
    // 借越 かりこし), and the candidate begins with that okurigana (い, し): the word with the
    // okurigana is the same word with the same reading (手洗い), so the candidate would read the
    // kana a second time. It loses; the word with its okurigana is taken instead.
    bool rereads_okurigana(int I, const std::string& previous, const std::string& previous_reading) const {
        return I > 0 && reading_holds_okurigana(v_.dicts().dictionary, previous, previous_reading, v_.range(I, i_));
    }

    void settle_ties(int I, int len, int& matching, std::string_view key,
                     const std::string& previous) {
        const bool one_longer = len == arg_max_j_ + 1;
        if (matching == max_matching_ && one_longer) {
            if (splits_off_first_char(previous, key)) matching = 0;
            if (is_ha_word_start(previous, key)) max_matching_ = 0;
        }
        if (v_.records_line_up() && matching == max_matching_) {
            const int b = i_ - arg_max_j_;
            if (one_longer && v_.kind(b - 1) == kKindParticle && v_.record_surface_is(b - 1, "よ")) {
                max_matching_ = 0;
            } else {
                const int a = v_.kind(I);
                const int c = v_.kind(b);
                // A content-word start beats a best word that starts with a function word, and
                // the other way round only against a dictionary word.
                if (a >= 1 && a <= 21 && c >= 22)
                    max_matching_ = 0;
                else if (a >= 22 && c >= 1 && c <= 21 && best_from_dictionary_)
                    matching = 0;
            }
        }
        if (matching == max_matching_ && one_longer &&
            splits_off_particle(previous, key, v_.dicts().dictionary, v_.dicts().kunyomi))
            matching = 0;
    }

    // The candidate begins with the counter of the numeral before it and reads it otherwise than the
    // count does: the 年, 月 or 日 of a date (日付 ひ_づけ over 三日 みっ_か, 日数 にっ_すう over 一日), or
    // a counter of the counter table by its native reading (大祭り おお_まつ_り over 三大 さん_だい). It
    // would tear the count apart, so it does not win a tie against the word after the counter. A
    // word that keeps the counter's reading (年度 ねん_ど after 三十年) reads on from the count, and so
    // does one that reads a counter of the table by another on-reading (大陸 たい_りく after 七).
    bool tears_count_apart(int I, std::string_view reading) const {
        if (I < 1 || !v_.has(I - 1, WordSearchRun::kKanjiNumeral) || v_.char_class(I) != kClassKanji ||
            v_.has(I, WordSearchRun::kKanjiNumeral))
            return false;
        int a = I - 1;
        while (a > 0 && v_.has(a - 1, WordSearchRun::kKanjiNumeral)) --a;
        const std::string_view count = v_.range(a, I + 1);
        std::string count_reading;
        const bool date = date_reading(count, count_reading);
        if (!date && !(table_counter_length(v_.range(I, v_.n())) == count.size() - v_.span(a, I) &&
                       numeral_word_reading(count, count_reading, v_.dicts().dictionary)))
            return false;
        const std::size_t cut = count_reading.find_last_of("_ ");
        const std::string_view counter = std::string_view(count_reading).substr(cut == std::string::npos ? 0 : cut + 1);
        const std::string_view own = first_segment(reading);
        return !counter.empty() && own != counter && (date || v_.dicts().kunyomi.has_pair(v_.char_at(I), own));
    }

    bool decide(int len, int matching) const {
        if (matching != max_matching_) return matching > max_matching_;
        if (matching == len || len == arg_max_j_ + 1) return true;
        if (len <= arg_max_j_) return false;
        // The split into two more equal words wins.
        return std::abs(matching - 2 * len) < std::abs(matching - 2 * arg_max_j_);
    }

    // A candidate read from MeCab's morphemes; false when MeCab gives no reading for it.
    bool span_candidate(int I, int len) {
        if (!v_.records_line_up()) return false;  // no morphemes to read
        // A span begins a morpheme that is no function word and ends where one ends. A prefix
        // merged since changes only records that these kinds from before already turn away.
        if (const int first = v_.kind(I);
            first < 1 || first > kKindPrefix || (i_ < v_.n() && v_.kind(i_) == kKindContinuation))
            return false;
        std::string reading;
        if (v_.mecab_reading(I, i_, reading) <= 0) return false;
        const std::string_view key = v_.range(I, i_);
        const int k = leading_kanji_count(key);
        if (len >= kCompoundKanji && k >= kCompoundKanji) {
            v_.reread_compound(key, k, reading);
        } else if (k == kCompoundKanji - 1) {
            // Three kanji that the dictionary holds as one word read as that word (大掃除 おおそうじ,
            // where MeCab reads the prefix 大 だい).
            v_.reread_whole_head(key, I, k, reading);
        }
        int matching = len;
        if (I > 0) {
            const WordSearchRun::LookBehind& before = look_behind(v_, I);
            matching += before.length;
            if (rereads_okurigana(I, before.word, before.reading)) return true;
        }
        int kanji = 0;
        int hiragana = 0;
        int katakana = 0;
        for (int c = I; c < i_; ++c) {
            const int cls = v_.char_class(c);
            kanji += cls == kClassKanji;
            hiragana += cls == kClassHiragana;
            katakana += cls == kClassKatakana;
        }
        bool accept = matching > max_matching_;
        if (matching == max_matching_ && len > arg_max_j_ && !rereads_best_word_start()) {
            const int kind = v_.record_kind(I);
            accept = kind == kKindVerb || kind == kKindAdjective ||
                     (matching == len && hiragana <= 3 && kanji + katakana >= 2 &&
                      kanji + katakana >= hiragana);
        }
        if (accept) take(len, matching, WordReading{reading, 0, 0}, false);
        return true;
    }

    // The best word is a dictionary word that begins with a kanji, and MeCab has joined that
    // kanji to the morpheme before it with another reading that is not one of a suffix (一日中雨
    // with 雨 as the suffix う): a span over both would read the dictionary word by a part of a
    // longer morpheme, so it does not win a tie against it.
    bool rereads_best_word_start() const {
        if (!best_from_dictionary_ || arg_max_j_ <= 0) return false;
        const int b = i_ - arg_max_j_;
        const YomiData* r = v_.record(b);
        if (r == nullptr || r->kind != kKindContinuation || v_.char_class(b) != kClassKanji) return false;
        // A suffix that MeCab reads by one of its suffix readings is one (脱水時 じ).
        const auto as_suffix = suffix_readings(r->surface);
        if (std::find(as_suffix.begin(), as_suffix.end(), r->reading) != as_suffix.end()) return false;
        const std::string_view own = first_segment(best_reading_);
        return !own.empty() && own != r->reading;
    }

    void ending_candidate(int I, int len) {
        std::string reading;
        const int k = v_.digit_ending(I, i_, reading);
        if (k > 0 && len - 1 > max_matching_) take(len - 1, len - 1, WordReading{reading, 0, k}, false);
    }

    // The candidate becomes the best; its own out values go with it.
    void take(int len, int matching, const WordReading& r, bool from_dictionary) {
        best_reading_ = r.reading;
        best_replaceable_ = r.context_flag;
        best_tail_count_ = r.tail_count;
        max_matching_ = matching;
        arg_max_j_ = len;
        best_from_dictionary_ = from_dictionary;
    }

    const RunView& v_;
    const int i_;
    int arg_max_j_ = 0;
    int max_matching_ = 0;
    bool best_from_dictionary_ = false;
    bool small_tsu_or_n_ = false;
    std::vector<int> rejected_starts_;
    std::string best_reading_;
    int best_replaceable_ = 0;
    int best_tail_count_ = 0;
};

WordSearchRun::CharTraits traits_of(std::string_view c) {
    using Run = WordSearchRun;
    std::uint16_t marks = 0;
    const auto mark = [&marks](bool on, Run::CharMark m) {
        if (on) marks |= m;
    };
    mark(c == "\n" || c == "\t", Run::kLineBreak);
    mark(c == " ", Run::kBlank);
    mark(c == "　", Run::kIdeographicSpace);
    mark(is_small_kana(c), Run::kSmallKana);
    mark(c == "っ", Run::kSokuon);
    mark(c == "ん", Run::kSyllabicN);
    mark(follows_sokuon(c), Run::kJoinsSokuon);
    mark(is_katakana_or_prolonged(c), Run::kKatakanaOrProlonged);
    mark(is_kanji_numeral(c), Run::kKanjiNumeral);
    mark(c == "々", Run::kIterationMark);
    mark(is_stop_mark(c), Run::kStopMark);
    mark(c == "." || c == ",", Run::kAsciiPoint);
    mark(c.size() == 2, Run::kDoubleByte);
    mark(alnum_char_kind(c) > 0, Run::kAlnum);
    return {static_cast<unsigned char>(sjis_char_class(c)), marks};
}

// The traits of each character of the text, the two-byte ones worked out once per process by code.
void char_traits(std::string_view text, std::span<const int> lat, std::vector<WordSearchRun::CharTraits>& traits) {
    static thread_local std::vector<WordSearchRun::CharTraits> by_code(0x10000);
    static thread_local std::vector<bool> known(0x10000);
    traits.resize(lat.empty() ? 0 : lat.size() - 1);
    for (std::size_t k = 0; k < traits.size(); ++k) {
        const std::string_view c = text.substr(static_cast<std::size_t>(lat[k]),
                                               static_cast<std::size_t>(lat[k + 1] - lat[k]));
        if (c.size() != 2) {
            traits[k] = traits_of(c);
            continue;
        }
        const std::size_t code = (static_cast<std::size_t>(static_cast<unsigned char>(c[0])) << 8) |
                                 static_cast<unsigned char>(c[1]);
        if (!known[code]) {
            by_code[code] = traits_of(c);
            known[code] = true;
        }
        traits[k] = by_code[code];
    }
}

// The per-position tables of a finished run, kept with their room for the next run, and the memo
// that the run kept with them.
using KeptRunTables = KeptTables<WordSearchRun, std::vector<WordSearchRun::LookBehind>,
                                 std::vector<WordSearchRun::CharTraits>, std::vector<int>>;

std::unique_ptr<SearchMemo>& kept_memo() {
    static thread_local std::unique_ptr<SearchMemo> memo;
    return memo;
}

}  // namespace

WordSearchRun::WordSearchRun(std::string_view text_in, std::span<const int> lat_in,
                             std::span<const int> kinds_in, YomiArray& mecab_in, int mecab_count_in,
                             LatticeDictionaries dicts_in)
    : text(text_in),
      lat(lat_in),
      kinds(kinds_in),
      mecab(mecab_in),
      mecab_count(mecab_count_in),
      dicts(dicts_in),
      readable(text_in, lat_in, dicts_in.dictionary, dicts_in.gobi, dicts_in.onyomi, dicts_in.kunyomi,
               dicts_in.bunmyakuizon, dicts_in.correction),
      own_memo(spare_memo(dicts_in, text_in, &readable)),
      memo(*own_memo) {
    KeptRunTables::take(look_behind, traits, next_content);
    // Only the flag of an entry is read before the entry is worked out anew: the rest keeps its room.
    look_behind.resize(lat_in.size());
    for (LookBehind& entry : look_behind) entry.valid = false;
    char_traits(text_in, lat_in, traits);
}

WordSearchRun::~WordSearchRun() {
    if (KeptRunTables::keep(look_behind, traits, next_content) && !kept_memo()) kept_memo() = std::move(own_memo);
}

std::unique_ptr<SearchMemo> WordSearchRun::spare_memo(const LatticeDictionaries& d, std::string_view text,
                                                      const ReadableSpans* readable) {
    std::unique_ptr<SearchMemo> memo = std::move(kept_memo());
    if (memo && memo->serves(d.dictionary, d.gobi, d.onyomi, d.kunyomi, d.bunmyakuizon, d.correction)) {
        memo->restart(text, readable);
        return memo;
    }
    return std::make_unique<SearchMemo>(d.dictionary, d.gobi, d.onyomi, d.kunyomi, d.bunmyakuizon, d.correction,
                                        text, readable);
}

LatticeDictionaries process_dictionaries() {
    ReadingDictionaries& d = dictionaries();
    return {d.dictionary_index,   d.gobi_index,       d.onyomi_index,         d.kunyomi_index,
            d.bunmyakuizon_index, d.unit_table_index, d.temp_dictionary_index};
}

int before_matching_word(const WordSearchRun& run, int i, std::string& word, std::string& reading,
                         int& replaceable, int& tail_count) {
    if (i < 1) return 0;
    word.clear();
    reading.clear();
    replaceable = 0;
    tail_count = 0;
    const RunView view(run);
    if (i > view.n()) return 0;
    LatticeSearch search(view, i);
    search.run();
    const int length = search.best_length();
    if (length > 0) {
        word = view.range(i - length, i);
        reading = search.best_reading();
        take_counted_reading(view.range(0, i - length), view.range(i - length, view.n()), reading);
        replaceable = search.best_replaceable();
        tail_count = search.best_tail_count();
    }
    return length;
}

int before_check_word(const WordSearchRun& run, int I, std::string& word, std::string& reading) {
    const RunView view(run);
    if (I > view.n()) {
        word.clear();
        reading.clear();
        return 0;
    }
    const WordSearchRun::LookBehind& before = look_behind(view, I);
    word = before.word;
    reading = before.reading;
    return before.length;
}

}  // namespace yomi
