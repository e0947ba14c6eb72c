// The word matcher: the reading of one candidate word from the user's corrections, numerals, the
// dictionaries, colloquial endings, okurigana, katakana words and kanji affixes; the reading of a span
// of MeCab's records; and the small character helpers that the word pass shares.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "annotator/reading/dictionaries.h"
#include "annotator/reading/inflection_ending.h"
#include "annotator/reading/yomi_data.h"

namespace yomi {

class ReadableSpans;

// Search modes of jword_search.
inline constexpr int kSearchPlain = 0;   // dictionaries and affixes only, no ending rules
inline constexpr int kSearchWord = 1;    // with the ending rules
inline constexpr int kSearchEnding = 2;  // as 1, and the word may be read from the ending dictionary alone

// A candidate word has at most this many bytes; a longer one is not a word. Every stem cut from it
// fits a work area of kWordAreaBytes.
inline constexpr std::size_t kMaxWordBytes = 99;
inline constexpr std::size_t kWordAreaBytes = 100;

// The answer for one candidate. Its values belong to this candidate alone: a caller that accepts the
// candidate copies them, a rejected one leaves nothing behind.
struct WordReading {
    std::string reading;   // segmented reading ("_" between characters, " " between words); empty: none
    int context_flag = 0;  // 1 when the reading is context-dependent (the caller's "replaceable")
    int tail_count = 0;    // number of final characters of the word that are an ending
    int length() const { return static_cast<int>(reading.size()); }
    bool found() const { return !reading.empty(); }
};

// Open addressing from nonzero 64-bit keys to values that stay in place while the table grows: the
// memo of a run is asked tens of thousands of times, where a node-based map spends more on its
// nodes than on the answer. Cleared, it keeps its room and its values' room for the next run: a
// slot belongs to the table's current round only, and the values are made anew in place.
template <class T>
class PlacedTable {
public:
    T* find(std::uint64_t key) {
        if (slots_.empty()) return nullptr;
        for (std::size_t s = slot_of(key);; s = (s + 1) & mask()) {
            if (slots_[s].round != round_) return nullptr;
            if (slots_[s].key == key) return &values_[slots_[s].at];
        }
    }
    // The value for key, default-made when it was missing; the flag tells whether it was added.
    std::pair<T*, bool> try_emplace(std::uint64_t key) {
        if (T* known = find(key)) return {known, false};
        return {emplace_new(key), true};
    }
    // A default-made value for key, which the table does not hold.
    T* emplace_new(std::uint64_t key) {
        if (2 * (count_ + 1) > slots_.size()) grow();
        std::size_t s = slot_of(key);
        while (slots_[s].round == round_) s = (s + 1) & mask();
        slots_[s] = Slot{key, static_cast<std::uint32_t>(count_), round_};
        if (count_ < values_.size()) {
            values_[count_] = T{};
        } else {
            values_.emplace_back();
        }
        return &values_[count_++];
    }
    // Forgets every value.
    void clear() {
        count_ = 0;
        if (++round_ == 0) {
            // The rounds went round: every slot is emptied once.
            std::fill(slots_.begin(), slots_.end(), Slot{});
            round_ = 1;
        }
    }

private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t at = 0;     // index into values_
        std::uint32_t round = 0;  // the slot is empty unless this is the table's round
    };
    std::size_t mask() const { return slots_.size() - 1; }
    std::size_t slot_of(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask();
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 32 : 2 * old.size(), Slot{});
        for (const Slot& slot : old) {
            if (slot.round != round_) continue;
            std::size_t s = slot_of(slot.key);
            while (slots_[s].round == round_) s = (s + 1) & mask();
            slots_[s] = slot;
        }
    }
    std::vector<Slot> slots_;
    std::deque<T> values_;   // the first count_ are in use
    std::size_t count_ = 0;
    std::uint32_t round_ = 1;
};

// What the searches of one text run have worked out, for one set of dictionaries: the ending check
// of each tail and the answer for each stem that the ending rules search again. The word search of
// a run cuts the same stems and tails from many candidates; with the memo each is worked out once.
// jword_search uses it only with the dictionaries it was made for.
class SearchMemo {
public:
    // text is the run the searched words are cut from, when there is one: words inside it are
    // known by their place, which is quicker to look up than their bytes. It must not change
    // while the memo is used. readable, when given, is the readable-span test of that text with
    // the same dictionaries: it tells which parts of the text no key can be.
    SearchMemo(const DictIndex& dictionary, const DictIndex& gobi, const DictIndex& onyomi,
               const DictIndex& kunyomi, const DictIndex& bunmyakuizon, const DictIndex& correction,
               std::string_view text = {}, const ReadableSpans* readable = nullptr);

    bool serves(const DictIndex& dictionary, const DictIndex& gobi, const DictIndex& onyomi,
                const DictIndex& kunyomi, const DictIndex& bunmyakuizon, const DictIndex& correction) const;
    // Forgets what was worked out, keeping the room of the tables, and serves another run of the
    // same dictionaries: as a memo made anew for it.
    void restart(std::string_view text, const ReadableSpans* readable);
    InflectionEndingMemo& endings() { return endings_; }

    // The ending checks of the tails of window (an even number of bytes, at most kMaxTailBytes):
    // entry k answers for the last 2(k + 1) bytes, worked out when first asked for. The
    // candidates that end at one position share their tails, so one lookup serves all the tails of
    // a word.
    static constexpr std::size_t kMaxTailBytes = 20;
    struct Tails {
        std::string_view bytes;  // the window, or a longer one that ends where it ends
        std::array<unsigned char, kMaxTailBytes / 2> state{};  // 0 not yet checked, 1 accepted, 2 not
        std::array<std::string, kMaxTailBytes / 2> readings;
        std::array<unsigned char, kMaxTailBytes / 2 + 1> failed{};  // shared by the checks of the tails
    };
    Tails& tails(std::string_view window);
    // Entry k of tails: its reading when the ending check accepts it, else null.
    const std::string* tail_accepted(Tails& tails, std::size_t k);
    // False when word is a part of the text that cannot be a key of index, one of the memo's
    // dictionaries: a lookup would find nothing.
    bool may_be_key(const DictIndex& index, std::string_view word) const;
    // False when word is a part of the text that the plain search cannot read.
    bool may_read_plain(std::string_view word) const;
    // The word mode's answer without the particle flag, and which of its rules gave it: the answer
    // with the flag differs from it only by the particle rules between those rules, so a word that
    // the word search meets both as a look-behind word and as a candidate is searched once.
    enum class Stage : unsigned char {
        NONE,        // no rule read the word
        WHOLE,       // the corrections, numerals, the dictionary and the colloquial endings
        ENDINGS,     // the verb endings, katakana words, okurigana and the word mode's endings
        AFFIXES,     // katakana words with a suffix, kanji affixes and single kanji
    };
    struct StagedReading {
        WordReading reading;
        Stage stage = Stage::NONE;
    };
    const StagedReading* find_staged(std::string_view word, int preceding_class);
    const StagedReading& store_staged(std::string_view word, int preceding_class, StagedReading answer);

    // The stored answer for the word searched with these arguments, or none.
    const WordReading* find(std::string_view word, int preceding_class, int mode, bool particle_flag);
    // Keeps the answer (the first one stored for these arguments) and returns the kept one.
    const WordReading& store(std::string_view word, int preceding_class, int mode, bool particle_flag,
                             WordReading answer);

    // The answers are also kept for the later runs with the same dictionaries (and the same number
    // of corrections), in a table of bounded size that the memos of the process share: a document
    // asks for the same words in run after run. The stored answers are those the search gives, so
    // an answer found there is the one the search would give again.
    static constexpr std::size_t kSharedAnswersPerGeneration = 1u << 15;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // The word followed by one byte each for the class, the mode and the flag.
    const std::string& key(std::string_view word, int preceding_class, int mode, bool particle_flag);
    // The byte offset of word in the run's text, or -1 when it lies elsewhere.
    std::int64_t place_of(std::string_view word) const;
    // The offset, length, class, mode and flag of a word of the text in one number.
    static std::uint64_t place_key(std::int64_t offset, std::string_view word, int preceding_class, int mode,
                                   bool particle_flag);
    template <typename T>
    using ByBytes = std::unordered_map<std::string, T, Hash, std::equal_to<>>;
    // The answer that this memo keeps in one of its pairs of tables (by place, else by bytes) for
    // the word and the search's arguments; null when there is none.
    template <typename T>
    T* find_kept(PlacedTable<T>& placed, ByBytes<T>& by_bytes, std::string_view word, int preceding_class,
                 int mode, bool particle_flag);
    // Keeps an answer there that it does not hold yet (just looked for) and returns the kept one.
    template <typename T>
    T& keep_new(PlacedTable<T>& placed, ByBytes<T>& by_bytes, std::string_view word, int preceding_class, int mode,
                bool particle_flag, T answer);
    // Keeps an answer there (the first one kept for these arguments) and returns the kept one.
    template <typename T>
    T& keep_in(PlacedTable<T>& placed, ByBytes<T>& by_bytes, std::string_view word, int preceding_class, int mode,
               bool particle_flag, T answer);
    // Keep an answer in this memo only.
    const WordReading& keep(std::string_view word, int preceding_class, int mode, bool particle_flag,
                            WordReading answer);
    const StagedReading& keep_staged(std::string_view word, int preceding_class, StagedReading answer);
    // The shared table serves this memo's dictionaries (the corrections can be loaded in between).
    bool shares_answers() const;

    const DictIndex* dictionaries_[6];
    InflectionEndingMemo endings_;
    std::string_view text_;
    const ReadableSpans* readable_;
    ByBytes<WordReading> searches_;
    std::unordered_map<std::string, Tails, Hash, std::equal_to<>> tails_;
    PlacedTable<WordReading> placed_searches_;
    ByBytes<StagedReading> staged_;
    PlacedTable<StagedReading> placed_staged_;
    PlacedTable<Tails> placed_tails_;  // by the end offset of the tails
    std::string key_;
    bool shares_answers_ = false;
    int correction_entries_ = 0;  // when the memo was made
};

// Forgets the answers that the memos of the process share, as if no run had been read: a benchmark
// that reads the same text again times a first reading so.
void forget_shared_search_answers();

// The reading of one candidate word (CP932). preceding_class is char_class_with_ascii of the character
// before the word in its run (0 at the start); mode is one of the kSearch values; particle_flag lets
// the word end in a sentence particle. A reading of more than 99 bytes counts as none.
// Throws MatchingError when the main dictionary lookup fails. memo, when given, keeps what the search
// works out for later searches of the same run; the answers are the same with it and without it.
WordReading jword_search(std::string_view word, const DictIndex& dictionary, const DictIndex& gobi,
                         const DictIndex& onyomi, const DictIndex& kunyomi,
                         const DictIndex& bunmyakuizon, const DictIndex& correction,
                         int preceding_class, int mode, bool particle_flag, SearchMemo* memo = nullptr);

// The reading of MeCab's records first..end-1 taken as one word, in the segmented form; returns its
// length, 0 when the span is not one word (or lies outside the records). count is the number of
// records the caller holds; records past records.size() are never read. A prefix record merged with
// the morpheme after it stays merged in the caller's records.
int mecab_word_reading(int first, int end, std::string& reading, YomiArray& records, int count);

// ch is one of the kanji that follow a katakana word as a suffix of their own (アメリカ人 じん).
bool is_katakana_word_suffix(std::string_view ch);

// The stem ends in a kanji and its reading already holds the kana that begins tail: the dictionary
// knows the stem with that kana as the same word with the same reading (手洗 and 手洗い, both
// てあらい). Reading the tail after the stem would read that kana twice.
bool reading_holds_okurigana(const DictIndex& dictionary, std::string_view stem, std::string_view stem_reading,
                             std::string_view tail);

// The stem ends in a word of kanji that the dictionary knows with the kana that begins tail as a word
// of its own, read otherwise than the stem reads its end (以上長押 い_じょう_なげし, and 長押し
// なが_お_し): the kana is that word's okurigana, so the stem is cut in the wrong place.
bool ends_in_word_of_other_reading(const DictIndex& dictionary, std::string_view stem, std::string_view stem_reading,
                                   std::string_view tail);

// Class of the first character: 1 comma-like, 2 sentence end, 3 opening bracket, 4 closing bracket,
// 5 digit (half or full width), 0 anything else.
int punctuation_class(std::string_view text);
// True for classes 1, 2 and 4: marks after which the word pass puts no space before them.
bool is_trailing_punctuation(std::string_view text);

// The leading run of digits (half or full width) of text as ASCII digits; false when text does not
// start with a digit.
bool digits_to_ascii(std::string_view text, std::string& digits);

// For a word of a prefix and 次: the prefix's byte count (4 for ♯Ｍ, 1 for a blank, the number of
// leading ASCII digits, 0 for none), the prefix copied out unless it is the blank; -1 when the rest
// is not exactly 次 or the word is shorter than 2 or longer than 255 bytes.
int split_number_prefix(std::string_view word, std::string& prefix);

// The word with each run of full-width digits written as ＮＵＭ, and the runs in order; false when the
// word has more than five runs.
bool mask_digit_runs(std::string_view word, std::string& masked, std::vector<std::string>& runs);

// When text[pos] is a half-width katakana byte, replaces it by its full-width character (the text
// grows by one byte) and returns true; sound marks are widened on their own.
bool widen_halfwidth_char(std::string& text, std::size_t pos = 0);

}  // namespace yomi
