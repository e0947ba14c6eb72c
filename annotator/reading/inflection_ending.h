// The inflection-ending check: whether a kana text is an ending (okurigana, auxiliaries, particles)
// that may be read from the ending dictionary, and its reading there. A scan first rejects texts that
// look like the start of a content word or a run of particles, then the text is looked up whole or
// split into successive entries.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "annotator/reading/dictionaries.h"

namespace yomi {

// True when text (two-byte characters, kana in practice) is an accepted ending; reading then holds the
// values of the gobi entries that make it up, in order. reading is cleared first; after false it is
// unspecified.
bool check_inflection_ending(std::string_view text, std::string& reading, const DictIndex& gobi);

// check_inflection_ending of the last n bytes of text (n even). failed holds a flag for each
// two-byte position of text (text.size() / 2 + 1 of them, zero at first) that the checks of its
// suffixes share: the remainders that fail are the same for all of them, so checking every
// suffix in turn costs little more than checking the longest.
bool check_inflection_ending_suffix(std::string_view text, std::size_t n, std::string& reading,
                                    const DictIndex& gobi, std::span<unsigned char> failed);

// The check on the last n bytes of word (n = 2k for k characters). True when at least one byte lies
// before them, n is at most 16 and the check accepts them; stem then holds the word without them and
// reading the ending's reading. On false for length reasons neither output is touched.
bool strip_inflection_ending(std::string_view word, std::string& stem, std::string& reading, int n,
                             const DictIndex& gobi);

// The answers of check_inflection_ending with one gobi dictionary, each text worked out once: the
// word search asks about the same tails of a text run again and again. After false the reading is
// empty.
class InflectionEndingMemo {
public:
    explicit InflectionEndingMemo(const DictIndex& gobi);
    bool check(std::string_view text, std::string& reading);
    const DictIndex& gobi() const { return gobi_; }
    void clear() { answers_.clear(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Answer {
        bool accepted;
        std::string reading;
    };
    const DictIndex& gobi_;
    std::unordered_map<std::string, Answer, Hash, std::equal_to<>> answers_;
};

}  // namespace yomi
