// The readable-span test of the word search: a span is let through when its text past the farthest
// reach at its start (key prefixes, katakana words, counter words and dates, 次 after a number) is
// made only of characters that the matcher's endings hold.
#include "annotator/reading/readable_spans.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>

#include "annotator/reading/char_classes.h"
#include "annotator/reading/numeral_words.h"
#include "annotator/reading/numerals.h"
#include "annotator/reading/word_matcher.h"

namespace yomi {
namespace {

// What each two-byte character is to the test, worked out once by its code.
enum CharFlag : std::uint16_t {
    kKatakana = 1,       // katakana or ー: a katakana word
    kOpensSuffix = 2,    // a suffix kanji: the character after it may end a two-character suffix
    kEnding = 4,         // held by an ending of the matcher's own rules
    kPrefixKanji = 8,
    kNumeral = 16,       // a numeral kanji of a counter word
    kDate = 32,          // a character of a date word
    kPlainEnd = 64,      // the last character of an ending of the plain search
    kReadsAlone = 128,   // read alone as a suffix after a compound, by its suffix readings
    kNumeralWord = 256,  // begins a word of the numeral-word table
    kReplaced = 512,     // begins an ending that the matcher replaces (kReplacedEndings)
    kFullwidthDigit = 1024,
};

// Endings that the matcher replaces before it searches the word again (書きけり as 書きます, 行くんだ
// as 行くのだ, 見なくなる through 見ない): the key it finds goes on past the text.
constexpr std::string_view kReplacedEndings[] = {"けり", "ける", "つつ", "なくなり", "なくなる", "なくなった",
                                                 "なくなって", "んだ", "んで", "んか", "んじゃ"};

// ch begins a word of the numeral-word table, which the numeral rules read whole.
bool begins_numeral_word(std::string_view ch) {
    for (const NumeralWord& row : numeral_words()) {
        if (row.word.starts_with(ch)) return true;
    }
    return false;
}

// The endings the matcher takes off a word hold the kana of its okurigana, inflection and
// particle rules, 数, the suffix kanji (向 of 向け among them) and the kanji after a katakana word;
// the characters of the ending dictionary are added from the dictionary itself.
std::uint16_t flags_by_code(std::string_view ch) {
    const int cls = sjis_char_class(ch);
    std::uint16_t f = 0;
    if (cls == kClassKatakana || cls == kClassProlonged) f |= kKatakana;
    const bool suffix = is_suffix_kanji_start(ch);
    const bool katakana_suffix = is_katakana_word_suffix(ch);
    if (suffix) f |= kOpensSuffix | kEnding;
    if (cls == kClassHiragana || ch == "数" || ch == "向" || katakana_suffix) f |= kEnding;
    if (is_prefix_kanji_start(ch)) f |= kPrefixKanji;
    if (is_numeral_run_char(ch)) f |= kNumeral;
    if (is_date_word_char(ch)) f |= kDate;
    if (suffix || katakana_suffix || is_char_of(ch, "数次りるつたてけか")) f |= kPlainEnd;
    if (!suffix_readings(ch).empty()) f |= kReadsAlone;
    if (begins_numeral_word(ch)) f |= kNumeralWord;
    if (is_fullwidth_digit(ch)) f |= kFullwidthDigit;
    for (const std::string_view ending : kReplacedEndings) {
        if (ending.starts_with(ch)) f |= kReplaced;
    }
    return f;
}

// The kana endings of the plain search: けり, ける and つつ, なくなる and its forms, and the け of 向け.
constexpr std::string_view kPlainKanaEndings[] = {"けり", "ける", "つつ", "なくなり", "なくなる", "なくなった",
                                                  "なくなって", "向け", "むけ"};

// The flags of a two-byte character, worked out the first time its code is met.
std::uint16_t flags_of(std::string_view ch) {
    if (ch.size() != 2) return 0;
    const auto lead = static_cast<unsigned char>(ch[0]);
    const auto trail = static_cast<unsigned char>(ch[1]);
    if (lead < 0x81 || lead > 0xFC || trail < 0x40 || trail > 0xFC) return 0;
    constexpr std::uint16_t kUnknown = 0x8000;
    static thread_local std::vector<std::uint16_t> flags(0x10000, kUnknown);
    std::uint16_t& f = flags[(static_cast<std::size_t>(lead) << 8) | trail];
    if (f == kUnknown) f = flags_by_code(ch);
    return f;
}

bool is_ascii_digit(std::string_view ch) { return ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9'; }

// The numerals that numerals_before answers for, one bit each.
constexpr std::size_t kMaskedNumerals = 15;

// The numerals (bit i for the character at byte 2i of numeral_run_chars) that begin a key of the
// dictionary with the character ch after them: after any other numeral no counter starts at ch.
// Worked out once per character for the image that answers for the dictionary, which is held so
// that the answers stay its own.
std::uint16_t numerals_before(const DictIndex& dictionary, std::string_view ch) {
    struct Known {
        std::shared_ptr<const DictionaryImage> image;
        int slot = -1;
        std::vector<std::uint16_t> masks;  // per character code; kUnknown until worked out
    };
    constexpr std::uint16_t kUnknown = 0xFFFF;
    static thread_local Known known;
    if (known.image.get() != &dictionary.lookup_image() || known.slot != dictionary.image_slot()) {
        known.image = dictionary.image_handle();
        known.slot = dictionary.image_slot();
        known.masks.assign(0x10100, kUnknown);
    }
    const std::size_t code = ch.size() == 2 ? (static_cast<std::size_t>(static_cast<unsigned char>(ch[0])) << 8) |
                                                  static_cast<unsigned char>(ch[1])
                                            : 0x10000u + static_cast<unsigned char>(ch[0]);
    std::uint16_t& mask = known.masks[code];
    if (mask == kUnknown) {
        mask = 0;
        const std::string_view numerals = numeral_run_chars();
        for (std::size_t i = 0; i + 1 < numerals.size() && i / 2 < kMaskedNumerals; i += 2) {
            if (dictionary.prefix_chars(ch, 1, numerals.substr(i, 2)) == 1) mask |= static_cast<std::uint16_t>(1u << (i / 2));
        }
    }
    return mask;
}

}  // namespace

ReadableSpans::~ReadableSpans() { Kept::keep(pos_, char_at_byte_, key_ends_, image_groups_); }

ReadableSpans::ReadableSpans(std::string_view text, std::span<const int> lat, const DictIndex& dictionary,
                             const DictIndex& gobi, const DictIndex& onyomi, const DictIndex& kunyomi,
                             const DictIndex& bunmyakuizon, const DictIndex& correction)
    : text_(text), lat_(lat), dictionaries_{&dictionary, &gobi, &onyomi, &kunyomi, &bunmyakuizon, &correction} {
    Kept::take(pos_, char_at_byte_, key_ends_, image_groups_);
    key_ends_.clear();
    image_groups_.clear();
    for (const DictIndex* d : dictionaries_) digit_marks_ = digit_marks_ || d->has_digit_mark_key();
    for (int d = 0; d < 6; ++d) max_key_chars_[d] = dictionaries_[d]->max_key_chars();
    // The dictionaries loaded together share one image: one walk answers for every one of them.
    image_groups_.reserve(6);
    for (int d = 0; d < 6; ++d) {
        const DictionaryImage* image = &dictionaries_[d]->lookup_image();
        ImageGroup* group = nullptr;
        for (ImageGroup& g : image_groups_) {
            if (g.image == image) group = &g;
        }
        if (group == nullptr) {
            image_groups_.push_back(ImageGroup{image});
            group = &image_groups_.back();
        }
        const int slot = dictionaries_[d]->image_slot();
        if (slot < 0 || slot >= image->dictionaries()) continue;  // no keys of its own to walk
        group->slot_of[d] = slot;
        group->empty = group->empty && dictionaries_[d]->count() == 0;
        group->ours[static_cast<std::size_t>(slot)] |= static_cast<unsigned char>(1u << d);
    }
    for (ImageGroup& g : image_groups_) {
        for (unsigned slot = 0; slot < g.ours.size(); ++slot) {
            if (g.ours[slot] == 0) continue;
            g.slots |= 1u << slot;
            g.identity = g.identity && g.ours[slot] == (1u << slot);
        }
    }
    const int count = lat_.empty() ? 0 : n();
    const auto size = static_cast<std::size_t>(count + 1);
    // Every position's table entry is made anew; the backward walk below fills in the rest.
    Position last;
    last.next_stop = last.katakana_end = last.next_digit = last.numeral_end = last.date_end = last.rule_end = count;
    pos_.assign(size, last);
    char_at_byte_.assign(text.size() + 1, -1);
    for (std::size_t k = 0; k < lat_.size(); ++k) {
        const auto at = static_cast<std::size_t>(lat_[k]);
        if (at < char_at_byte_.size()) char_at_byte_[at] = static_cast<int>(k);
    }
    for (int k = 0; k < count; ++k) pos_[static_cast<std::size_t>(k)].char_flags = flags_of(char_at(k));
    for (int k = 0; k < count; ++k) {
        if (!(char_flags(k) & kReplaced)) continue;
        const std::string_view rest = rest_from(k);
        for (const std::string_view ending : kReplacedEndings) {
            const int end = k + static_cast<int>(ending.size() / 2);
            if (end <= count && rest.starts_with(ending) &&
                lat_[static_cast<std::size_t>(end)] - lat_[static_cast<std::size_t>(k)] == static_cast<int>(ending.size()))
                pos_[static_cast<std::size_t>(end)].replaced_ending_start = k;
        }
    }
    for (std::size_t k = 1; k < size; ++k) {
        pos_[k].replaced_ending_start = std::max(pos_[k].replaced_ending_start, pos_[k - 1].replaced_ending_start);
    }
    int katakana_run = count;  // end of the run of katakana, ー and ・ that holds position k
    int ascii_digits = count;  // end of the run of ASCII digits that holds position k
    for (int k = count - 1; k >= 0; --k) {
        const auto u = static_cast<std::size_t>(k);
        const std::string_view ch = char_at(k);
        const std::uint16_t flags = char_flags(k);
        const bool fullwidth_digit = flags & kFullwidthDigit;
        Start& start = pos_[u].start;
        start.prefix_kanji = flags & kPrefixKanji;
        start.fullwidth_digit = fullwidth_digit;
        start.digit = fullwidth_digit || is_ascii_digit(ch);
        // The words of the numeral-word table begin with numerals; one that did not would still be
        // read whole by the numeral rules.
        start.numeral = fullwidth_digit || (flags & (kNumeral | kNumeralWord));
        start.date_char = flags & kDate;

        const bool ending = (flags & kEnding) || gobi.key_has_char(ch);
        const bool opens_suffix_before = k > 0 && (char_flags(k - 1) & kOpensSuffix);
        pos_[u].next_stop = (!ending && !opens_suffix_before) ? k : pos_[u + 1].next_stop;
        pos_[u].next_digit = fullwidth_digit ? k : pos_[u + 1].next_digit;
        pos_[u].numeral_end = start.numeral ? pos_[u + 1].numeral_end : k;
        pos_[u].date_end = (fullwidth_digit || (flags & kDate)) ? pos_[u + 1].date_end : k;

        const bool katakana = flags & kKatakana;
        if (!katakana && ch != "・") katakana_run = k;
        pos_[u].katakana_end = katakana ? katakana_run : k;

        // 次 after ASCII digits, a blank or ♯Ｍ.
        if (!is_ascii_digit(ch)) ascii_digits = k;
        const auto ji_at = [&](int p) { return p < count && char_at(p) == "次" ? p + 1 : k; };
        pos_[u].rule_end = is_ascii_digit(ch) ? ji_at(ascii_digits)
                       : ch == " "        ? ji_at(k + 1)
                       : ch == "♯" && k + 1 < count && char_at(k + 1) == "Ｍ" ? ji_at(k + 2)
                                                                                : k;
    }
}

void ReadableSpans::walk_keys(int s) const {
    const auto u = static_cast<std::size_t>(s);
    if (pos_[u].key_ends_from >= 0) return;
    pos_[u].key_ends_from = static_cast<int>(key_ends_.size());
    // Keys are shorter than kMaxDictionaryFieldBytes bytes, so no prefix holds more characters.
    const int limit = std::min(n() - s, static_cast<int>(kMaxDictionaryFieldBytes));
    const std::size_t offset = static_cast<std::size_t>(lat_[u]);
    int prefix_chars[6] = {};  // per dictionary number
    for (const ImageGroup& group : image_groups_) {
        // An image of empty dictionaries (the correction dictionary, mostly) holds no key.
        if (group.empty) continue;
        int chars[DictionaryImage::kMaxDictionaries] = {};
        group.image->prefix_chars_and_key_ends(rest_from(s), limit, chars, [&](std::size_t length, unsigned marks) {
            unsigned char bits = 0;
            if (group.identity) {
                bits = static_cast<unsigned char>(marks & group.slots);
            } else {
                for (unsigned m = marks & 0xFFu; m != 0; m &= m - 1) bits |= group.ours[std::countr_zero(m)];
            }
            const int end = char_at_byte_[offset + length];
            if (bits == 0 || end < 0) return;
            key_ends_.push_back(KeyEnd{end, bits});
            ++pos_[u].key_end_count;
        });
        for (int e = 0; e < 6; ++e) {
            if (group.slot_of[e] >= 0) prefix_chars[e] = chars[group.slot_of[e]];
        }
    }
    int longest = 0;
    for (int d = 0; d < 6; ++d) {
        if (max_key_chars_[d] > longest) longest = std::max(longest, prefix_chars[d]);
    }
    pos_[u].reach = s + longest;
}

int ReadableSpans::last_key_end(int from, int to, unsigned mask) const {
    walk_keys(from);
    const auto u = static_cast<std::size_t>(from);
    const auto first = static_cast<std::size_t>(pos_[u].key_ends_from);
    int last = -1;
    for (std::size_t k = first; k < first + pos_[u].key_end_count; ++k) {
        const KeyEnd& key = key_ends_[k];
        if (key.end <= to && key.end > last && (key.dictionaries & mask) != 0) last = key.end;
    }
    return last;
}

bool ReadableSpans::rests_on_key(int from, int to, bool ending_dictionary) const {
    // The ending dictionary gives whole words only in the ending mode; the word mode reads its
    // keys as endings.
    const unsigned mask = ending_dictionary ? 0x3Fu : 0x3Du;
    const int end = last_key_end(from, to, mask);
    return end > from && pos_[static_cast<std::size_t>(end)].next_stop >= to;
}

int ReadableSpans::reach(int s) const {
    walk_keys(s);
    return pos_[static_cast<std::size_t>(s)].reach;
}

bool ReadableSpans::ends_in_plain_ending(int from, int to) const {
    // A suffix kanji of two characters (向け among them) opens at the character before the last.
    if (to - 2 >= from && (char_flags(to - 2) & kOpensSuffix)) return true;
    const std::string_view last = char_at(to - 1);
    const std::uint16_t flags = char_flags(to - 1);
    if (!(flags & kPlainEnd)) return false;
    // A suffix kanji, the kanji after a katakana word, 数 and 次 end a word alone.
    if ((flags & kOpensSuffix) || is_katakana_word_suffix(last) || last == "数" || last == "次") return true;
    const auto at = [this](int k) { return static_cast<std::size_t>(lat_[static_cast<std::size_t>(k)]); };
    const std::string_view word = text_.substr(at(from), at(to) - at(from));
    if (last == "か") return word.starts_with("何");
    for (const std::string_view ending : kPlainKanaEndings) {
        if (word.ends_with(ending)) return true;
    }
    return false;
}

bool ReadableSpans::may_read_plain(int from, int to) const {
    if (lat_.empty() || from < 0 || to > n() || from >= to) return true;
    const Start& start = pos_[static_cast<std::size_t>(from)].start;
    // Counter words, dates and the word after a prefix kanji reach as the general test says.
    if (start.numeral || start.date_char || start.prefix_kanji) return may_read(from, to);
    // The plain search reads whole keys, and the endings of its own below.
    if (last_key_end(from, to, 0x3Du) == to) return true;
    if (digit_marks_ && pos_[static_cast<std::size_t>(from)].next_digit < to) return true;
    return ends_in_plain_ending(from, to);
}

bool ReadableSpans::chars_of(std::size_t offset, std::size_t size, int& from, int& to) const {
    if (lat_.empty() || offset + size >= char_at_byte_.size()) return false;
    from = char_at_byte_[offset];
    to = char_at_byte_[offset + size];
    return from >= 0 && to > from;
}

bool ReadableSpans::may_read_plain_bytes(std::size_t offset, std::size_t size) const {
    int from = 0, to = 0;
    return !chars_of(offset, size, from, to) || may_read_plain(from, to);
}

bool ReadableSpans::may_be_key(int d, std::size_t offset, std::size_t size) const {
    int from = 0, to = 0;
    if (d < 0 || d >= 6 || !chars_of(offset, size, from, to)) return true;
    return last_key_end(from, to, 1u << d) == to;
}

int ReadableSpans::numeral_reach(int s) const {
    int& known = pos_[static_cast<std::size_t>(s)].numeral_reach;
    if (known >= 0) return known;
    // A counter word is its numeral and a counter that some numeral kanji begins a key with
    // (一本, 十分); a date is made of date characters only. The counters go on from the end of the
    // numerals, which every start inside them shares.
    const int t = pos_[static_cast<std::size_t>(s)].numeral_end;
    int& counter = pos_[static_cast<std::size_t>(t)].counter_reach;
    if (counter < 0) {
        int longest = t;
        const DictIndex& dictionary = *dictionaries_[0];
        const int limit = std::min(n() - t, static_cast<int>(kMaxDictionaryFieldBytes));
        const std::string_view numerals = numeral_run_chars();
        const std::string_view rest = rest_from(t);
        // Only a numeral that begins a key with the first character after the run can give more.
        if (limit > 0 && !rest.empty() && numerals.size() <= 2 * kMaskedNumerals) {
            const std::string_view first = rest.substr(0, sjis_char_len(rest, 0));
            for (unsigned m = numerals_before(dictionary, first); m != 0; m &= m - 1) {
                const auto i = static_cast<std::size_t>(2 * std::countr_zero(m));
                longest = std::max(longest, t + dictionary.prefix_chars(rest, limit, numerals.substr(i, 2)));
            }
        } else if (limit > 0) {
            for (std::size_t i = 0; i + 1 < numerals.size(); i += 2) {
                longest = std::max(longest, t + dictionary.prefix_chars(rest, limit, numerals.substr(i, 2)));
            }
        }
        counter = longest;
    }
    known = std::max(counter, pos_[static_cast<std::size_t>(s)].date_end);
    return known;
}

bool ReadableSpans::may_read_past_limit(int from, int to, bool ending_dictionary) const {
    if (lat_.empty() || from < 0 || to > n() || from >= to) return true;
    const auto u = static_cast<std::size_t>(from);
    const Start& first = pos_[u].start;
    if (!first.prefix_kanji && !first.numeral) {
        // The loop below in one step: the reach at the start, then the characters the endings hold.
        int& limit = pos_[u].simple_limit;
        if (limit < 0) {
            const int end = std::max({from, reach(from), pos_[u].katakana_end, pos_[u].rule_end});
            limit = std::max(end, pos_[static_cast<std::size_t>(end)].next_stop);
        }
        const bool digit_mark = digit_marks_ && pos_[u].next_digit < to;
        if (to > limit && !digit_mark) return false;
        // Within the reach, the readings of a word that starts with no katakana word and no 次 of a
        // number rest on a key that ends inside the word, unless a digit mark, an ending that the
        // matcher replaces or a suffix read alone reads it.
        if (pos_[u].katakana_end > from || pos_[u].rule_end > from || digit_mark) return true;
        if (pos_[static_cast<std::size_t>(to)].replaced_ending_start >= from) return true;
        if (to == from + 1 && (char_flags(from) & kReadsAlone)) return true;
        return rests_on_key(from, to, ending_dictionary);
    }
    int s = from;
    int reach_end = from;
    bool after_prefix = false;
    for (;;) {
        const Start& start = pos_[static_cast<std::size_t>(s)].start;
        reach_end = std::max({reach_end, reach(s), pos_[static_cast<std::size_t>(s)].katakana_end,
                              pos_[static_cast<std::size_t>(s)].rule_end});
        if (start.numeral) {
            const int numeral = numeral_reach(s);
            reach_end = std::max(reach_end, numeral);
            // 程 after the count is read with it (三日程 みっかほど).
            if (numeral < n() && char_at(numeral) == "程") reach_end = std::max(reach_end, numeral + 1);
            // After a leading digit the matcher reads every digit of the word as a kanji numeral,
            // so a counter that reaches the next digit may go on past it.
            const int digit = pos_[static_cast<std::size_t>(pos_[static_cast<std::size_t>(s)].numeral_end)].next_digit;
            if (start.fullwidth_digit && digit < to && numeral >= digit) return true;
        }
        if (reach_end >= to) return true;
        // A prefix kanji, and the digits after it, are read apart from the word that follows.
        if (s + 1 < to && (start.prefix_kanji || (after_prefix && start.digit))) {
            after_prefix = true;
            ++s;
            continue;
        }
        break;
    }
    if (digit_marks_ && pos_[static_cast<std::size_t>(from)].next_digit < to) return true;
    return pos_[static_cast<std::size_t>(reach_end)].next_stop >= to;
}

}  // namespace yomi
