// Which candidate words of a text run the word matcher can read at all. The lattice asks the
// matcher about every span of up to fifty characters before each end position, and almost none of
// the long ones is a word; this test turns most of them away in constant time.
//
// Every reading the matcher gives rests on a dictionary key that begins the word (after prefix
// kanji such as 非 or 第, which it strips), followed by endings its rules take off: okurigana and
// inflections from the ending dictionary, the kana of its colloquial and particle rules, 数, suffix
// kanji, and the kanji after a katakana word. Katakana words, counter words and dates, and the
// 次 of a number are read by rules of their own, which reach as far as those words go. So a span
// whose text goes on, past the farthest of those reaches at its start, to a character that none of
// the endings holds has no reading.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "annotator/reading/dictionaries.h"
#include "annotator/reading/kept_tables.h"

namespace yomi {

class ReadableSpans {
public:
    // text is the run, lat[k] the byte offset of its character k (lat[n] = text.size()); the
    // dictionaries are those the matcher is given. All must outlive this object.
    ReadableSpans(std::string_view text, std::span<const int> lat, const DictIndex& dictionary,
                  const DictIndex& gobi, const DictIndex& onyomi, const DictIndex& kunyomi,
                  const DictIndex& bunmyakuizon, const DictIndex& correction);

    ~ReadableSpans();
    ReadableSpans(const ReadableSpans&) = delete;
    ReadableSpans& operator=(const ReadableSpans&) = delete;

    // False only when jword_search gives no reading for characters from..to-1 of the run, with any
    // preceding class and particle flag: in any mode, or with ending_dictionary false in the plain
    // and the word mode, which do not read a whole word from the ending dictionary.
    bool may_read(int from, int to, bool ending_dictionary = true) const {
        // Most spans go past the one limit of a start without prefix kanji or numeral, once that
        // limit is known: that answer needs no call.
        if (from >= 0 && from < to && static_cast<std::size_t>(to) < lat_.size()) {
            const int limit = pos_[static_cast<std::size_t>(from)].simple_limit;
            if (limit >= 0 && to > limit && !(digit_marks_ && pos_[static_cast<std::size_t>(from)].next_digit < to))
                return false;
        }
        return may_read_past_limit(from, to, ending_dictionary);
    }

    // False only when jword_search in its plain mode gives no reading for characters from..to-1,
    // with any preceding class. That search reads whole keys, counter words and dates, a word
    // after a prefix kanji, and a few endings of its own (数, 何…か, けり, ける, つつ, なくなる, a
    // suffix kanji, 次); a word of none of these that is no key has no reading.
    bool may_read_plain(int from, int to) const;
    // The same for the run's bytes offset..offset+size-1; true when they do not begin and end at
    // characters of the run.
    bool may_read_plain_bytes(std::size_t offset, std::size_t size) const;

    // False when the run's bytes offset..offset+size-1 are no key of dictionary number d (0 to
    // 5, in the constructor's order). True for bytes that do not begin and end at characters of
    // the run.
    bool may_be_key(int d, std::size_t offset, std::size_t size) const;

private:
    // may_read where the limit of the start does not answer by itself.
    bool may_read_past_limit(int from, int to, bool ending_dictionary) const;

    // What a word that starts at a character may be read by, besides its key prefixes.
    struct Start {
        bool prefix_kanji = false;     // 非, 第 …: read apart from the word after it
        bool digit = false;            // half- or full-width
        bool fullwidth_digit = false;
        bool numeral = false;          // starts a counter word or a date
        bool date_char = false;        // a character of a date word
    };
    // Characters from..to-1 end in one of the plain search's own endings.
    bool ends_in_plain_ending(int from, int to) const;

    int n() const { return static_cast<int>(lat_.size()) - 1; }
    std::string_view char_at(int k) const {
        const auto u = static_cast<std::size_t>(k);
        return text_.substr(static_cast<std::size_t>(lat_[u]), static_cast<std::size_t>(lat_[u + 1] - lat_[u]));
    }
    std::string_view rest_from(int k) const { return text_.substr(static_cast<std::size_t>(lat_[static_cast<std::size_t>(k)])); }
    // The end of the longest key prefix that starts at character s, as a character position.
    int reach(int s) const;
    // Walks the dictionaries' keys from character s once (when not done yet): its reach and every
    // key end.
    void walk_keys(int s) const;
    // The last character position e, from < e <= to, where a key of one of the dictionaries in
    // the mask (bit d for dictionary number d) that starts at from ends; -1 when there is none.
    int last_key_end(int from, int to, unsigned mask) const;
    // The word mode's readings that rest on a key starting at the word's first character: that key
    // ends inside the word and only characters of the endings follow it.
    bool rests_on_key(int from, int to, bool ending_dictionary) const;
    // The characters of the run's bytes offset..offset+size-1; false when they are not whole ones.
    bool chars_of(std::size_t offset, std::size_t size, int& from, int& to) const;
    // The end of the longest counter word or date that can start at character s.
    int numeral_reach(int s) const;

    std::string_view text_;
    std::span<const int> lat_;
    const DictIndex* dictionaries_[6];
    bool digit_marks_ = false;          // some dictionary reads words through the mark ＮＵＭ
    int max_key_chars_[6] = {};         // per dictionary, the characters of its longest key
    // What the test knows of each position k of the run (0..n), in one table: a document's runs
    // are short and many, and the table is made again for each of them.
    struct Position {
        Start start;
        std::uint16_t char_flags = 0;    // what the character at k is to the test (k < n)
        std::uint16_t key_end_count = 0;
        int next_stop = 0;               // the first position >= k that no ending holds
        int katakana_end = 0;            // end of the katakana word that starts at k (k when none)
        int next_digit = 0;              // the first full-width digit at or after k
        int numeral_end = 0;             // end of the run of numeral kanji and full-width digits at k
        int date_end = 0;                // end of the run of date characters and full-width digits at k
        int rule_end = 0;                // end of a 次 word after digits, a blank or ♯Ｍ at k (k when none)
        // The latest start, at or before the end k, of an ending that the matcher replaces to
        // search the word (けり by ます, ん by の); -1 when none ends at or before k.
        int replaced_ending_start = -1;
        // Worked out when first asked for (-1 until then):
        int key_ends_from = -1;          // the key ends of the walk from k: key_end_count of them from here
        int reach = -1;
        // For a start that is no prefix kanji and no numeral, the last end that may be read: its
        // one reach decides for every end.
        int simple_limit = -1;
        int numeral_reach = -1;
        int counter_reach = -1;          // per end of a run of numerals: the end of its counters
    };
    mutable std::vector<Position> pos_;
    std::uint16_t char_flags(int k) const { return pos_[static_cast<std::size_t>(k)].char_flags; }
    std::vector<int> char_at_byte_;     // the character that starts at each byte, -1 inside one
    struct KeyEnd {
        int end;                   // character position
        unsigned char dictionaries;  // bit d: a key of dictionary number d
    };
    // The dictionaries that share one image, walked together.
    struct ImageGroup {
        const DictionaryImage* image;
        std::array<signed char, 6> slot_of{-1, -1, -1, -1, -1, -1};  // per dictionary number, -1 elsewhere
        std::array<unsigned char, 8> ours{};                          // per image slot, our bits
        bool empty = true;                                           // every dictionary in it is empty
        unsigned slots = 0;                                          // the image slots that are ours
        bool identity = true;                                        // each slot is our dictionary number
    };
    std::vector<ImageGroup> image_groups_;
    mutable std::vector<KeyEnd> key_ends_;
    // The tables of a finished run go to the next one, which reuses their room.
    using Kept = KeptTables<ReadableSpans, std::vector<Position>, std::vector<int>, std::vector<KeyEnd>,
                            std::vector<ImageGroup>>;
};

}  // namespace yomi
