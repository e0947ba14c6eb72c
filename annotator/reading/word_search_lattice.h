// The dictionary word-search lattice: the best word that ends at a given position of a text run.
// Each candidate ending there scores its own length plus the length of the best dictionary word just
// before it; ties go to the special-word rules, MeCab's morpheme kinds and the balance of the two.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "annotator/reading/dictionaries.h"
#include "annotator/reading/readable_spans.h"
#include "annotator/reading/word_matcher.h"
#include "annotator/reading/yomi_data.h"

namespace yomi {

// A candidate, and a look-behind word, is shorter than this many bytes.
inline constexpr int KEY_LENGTH = 100;

// The dictionaries one search consults.
struct LatticeDictionaries {
    const DictIndex& dictionary;
    const DictIndex& gobi;
    const DictIndex& onyomi;
    const DictIndex& kunyomi;
    const DictIndex& bunmyakuizon;
    const DictIndex& unit_table;
    const DictIndex& correction;  // the user's corrections (tempDictionary)
};

// The seven process-wide dictionaries of yomi::dictionaries().
LatticeDictionaries process_dictionaries();

// One text run as the word search sees it; the word pass sets it up once per run and keeps it for
// every end position. The referenced data must outlive the run.
struct WordSearchRun {
    WordSearchRun(std::string_view text, std::span<const int> lat, std::span<const int> kinds,
                  YomiArray& mecab, int mecab_count, LatticeDictionaries dicts);
    // Its per-position tables are handed on to the next run, which reuses their room.
    ~WordSearchRun();
    WordSearchRun(const WordSearchRun&) = delete;
    WordSearchRun& operator=(const WordSearchRun&) = delete;

    std::string_view text;       // the whole run, CP932
    std::span<const int> lat;    // lat[k]: byte offset of character k; lat[n] = text.size()
    std::span<const int> kinds;  // MeCab kind of each character (n entries), 0 where none
    YomiArray& mecab;            // MeCab's records; used only when exactly n of them line up
    int mecab_count;             // number of MeCab records the caller holds
    LatticeDictionaries dicts;

    int char_count() const { return lat.empty() ? 0 : static_cast<int>(lat.size()) - 1; }

    // The look-behind word at each position, kept for the later end positions of the run: the
    // word pass asks for nearly the same positions from one word to the next. A prefix merged into
    // the records clears the positions whose look-behind reads those records.
    struct LookBehind {
        bool valid = false;
        int length = 0;
        std::string word;
        std::string reading;
    };
    mutable std::vector<LookBehind> look_behind;
    mutable int merge_count = 0;  // prefix merges so far
    // Per record, the next one that begins a content morpheme, made for the records as they were
    // after next_content_merges merges (-1: not made yet).
    mutable std::vector<int> next_content;
    mutable int next_content_merges = -1;
    // What the search asks of each character, worked out once: its class and the marks below.
    struct CharTraits {
        unsigned char char_class = 0;  // sjis_char_class
        std::uint16_t marks = 0;
    };
    enum CharMark : std::uint16_t {
        kLineBreak = 1,           // line feed or tab
        kBlank = 2,               // ASCII blank
        kIdeographicSpace = 4,
        kSmallKana = 8,
        kSokuon = 16,             // っ
        kSyllabicN = 32,          // ん
        kJoinsSokuon = 64,        // a kana that a small っ before it joins to the word
        kKatakanaOrProlonged = 128,
        kKanjiNumeral = 256,
        kIterationMark = 512,     // 々
        kStopMark = 1024,         // 。、．，
        kAsciiPoint = 2048,       // . or ,
        kDoubleByte = 4096,
        kAlnum = 8192,            // a digit, letter or closing bracket (alnum_char_kind)
    };
    std::vector<CharTraits> traits;
    // Spans the matcher cannot read are not given to it.
    ReadableSpans readable;
    // The word matcher's stems and endings of this run, each worked out once. The memo of the
    // run before, when it served the same dictionaries, is taken over with its room.
    std::unique_ptr<SearchMemo> own_memo;
    SearchMemo& memo;

private:
    static std::unique_ptr<SearchMemo> spare_memo(const LatticeDictionaries& d, std::string_view text,
                                                  const ReadableSpans* readable);
};

// The best word that ends at character i (1..n): returns its length in characters, 0 when there
// is none. word gets the text of characters i - length .. i - 1 (emptied on 0, untouched when i < 1)
// and reading its segmented reading; replaceable and tail_count are those of the accepted
// candidate (0 when none). Throws MatchingError with the "Error in ..." lines of a failed step.
int before_matching_word(const WordSearchRun& run, int i, std::string& word, std::string& reading,
                         int& replaceable, int& tail_count);

// The look-behind: the length in characters of the best word that ends right before character I,
// with that word and its reading where one was read (both cleared first). 0 after a blank, tab,
// line feed or ideographic space, 1 at the start of the text or after a symbol, an alphanumeric,
// an NEC special or a single-byte character.
int before_check_word(const WordSearchRun& run, int I, std::string& word, std::string& reading);

}  // namespace yomi
