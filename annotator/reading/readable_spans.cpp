// The readable-span test of the word search: a span is let through when its text past the farthest
// reach at its start (key prefixes, katakana words, counter words and dates, 次 after a number) is
// made only of characters that the matcher's endings hold.
#include "annotator/reading/readable_spans.h"

#include <algorithm>

#include "annotator/reading/char_classes.h"
#include "annotator/reading/numerals.h"
#include "annotator/reading/word_matcher.h"

namespace yomi {
namespace {

bool is_katakana_char(std::string_view ch) {
    const int cls = sjis_char_class(ch);
    return ch.size() == 2 && (cls == kClassKatakana || cls == kClassProlonged);
}

// A suffix kanji: the character after it may be the second character of a two-character suffix.
bool opens_suffix(std::string_view ch) { return ch.size() == 2 && is_suffix_kanji_start(ch); }

// A character that the endings the matcher takes off a word can hold: kana of its okurigana,
// inflection and particle rules, the characters of the ending dictionary, 数, the suffix kanji
// (向 of 向け among them) and the kanji after a katakana word.
bool is_ending_char(std::string_view ch, const DictIndex& gobi) {
    return sjis_char_class(ch) == kClassHiragana || gobi.key_has_char(ch) || ch == "数" || ch == "向" ||
           opens_suffix(ch) || is_katakana_word_suffix(ch);
}

bool is_ascii_digit(std::string_view ch) { return ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9'; }

}  // namespace

ReadableSpans::ReadableSpans(std::string_view text, std::span<const int> lat, const DictIndex& dictionary,
                             const DictIndex& gobi, const DictIndex& onyomi, const DictIndex& kunyomi,
                             const DictIndex& bunmyakuizon, const DictIndex& correction)
    : text_(text), lat_(lat), dictionaries_{&dictionary, &gobi, &onyomi, &kunyomi, &bunmyakuizon, &correction} {
    for (const DictIndex* d : dictionaries_) digit_marks_ = digit_marks_ || d->has_digit_mark_key();
    const int count = lat_.empty() ? 0 : n();
    const auto size = static_cast<std::size_t>(count + 1);
    starts_.assign(size, Start{});
    next_stop_.assign(size, count);
    katakana_end_.assign(size, count);
    next_digit_.assign(size, count);
    numeral_end_.assign(size, count);
    date_end_.assign(size, count);
    rule_end_.assign(size, count);
    reach_.assign(size, -1);
    numeral_reach_.assign(size, -1);
    int katakana_run = count;  // end of the run of katakana, ー and ・ that holds position k
    int ascii_digits = count;  // end of the run of ASCII digits that holds position k
    for (int k = count - 1; k >= 0; --k) {
        const auto u = static_cast<std::size_t>(k);
        const std::string_view ch = char_at(k);
        const bool fullwidth_digit = is_fullwidth_digit(ch);
        Start& start = starts_[u];
        start.prefix_kanji = ch.size() == 2 && is_prefix_kanji_start(ch);
        start.fullwidth_digit = fullwidth_digit;
        start.digit = fullwidth_digit || is_ascii_digit(ch);
        start.numeral = fullwidth_digit || is_numeral_run_char(ch);

        const bool stop = !is_ending_char(ch, gobi) && !(k > 0 && opens_suffix(char_at(k - 1)));
        next_stop_[u] = stop ? k : next_stop_[u + 1];
        next_digit_[u] = fullwidth_digit ? k : next_digit_[u + 1];
        numeral_end_[u] = start.numeral ? numeral_end_[u + 1] : k;
        date_end_[u] = (fullwidth_digit || is_date_word_char(ch)) ? date_end_[u + 1] : k;

        const bool katakana = is_katakana_char(ch);
        if (!katakana && ch != "・") katakana_run = k;
        katakana_end_[u] = katakana ? katakana_run : k;

        // 次 after ASCII digits, a blank or ♯Ｍ.
        if (!is_ascii_digit(ch)) ascii_digits = k;
        const auto ji_at = [&](int p) { return p < count && char_at(p) == "次" ? p + 1 : k; };
        rule_end_[u] = is_ascii_digit(ch) ? ji_at(ascii_digits)
                       : ch == " "        ? ji_at(k + 1)
                       : ch == "♯" && k + 1 < count && char_at(k + 1) == "Ｍ" ? ji_at(k + 2)
                                                                                : k;
    }
}

std::string_view ReadableSpans::char_at(int k) const {
    const auto u = static_cast<std::size_t>(k);
    return text_.substr(static_cast<std::size_t>(lat_[u]), static_cast<std::size_t>(lat_[u + 1] - lat_[u]));
}

std::string_view ReadableSpans::rest_from(int k) const {
    return text_.substr(static_cast<std::size_t>(lat_[static_cast<std::size_t>(k)]));
}

int ReadableSpans::reach(int s) const {
    int& known = reach_[static_cast<std::size_t>(s)];
    if (known >= 0) return known;
    // Keys are shorter than kMaxDictionaryFieldBytes bytes, so no prefix holds more characters.
    const int limit = std::min(n() - s, static_cast<int>(kMaxDictionaryFieldBytes));
    int longest = 0;
    for (const DictIndex* d : dictionaries_) {
        if (d->max_key_chars() > longest) longest = std::max(longest, d->prefix_chars(rest_from(s), limit));
    }
    known = s + longest;
    return known;
}

int ReadableSpans::numeral_reach(int s) const {
    int& known = numeral_reach_[static_cast<std::size_t>(s)];
    if (known >= 0) return known;
    // A counter word is its numeral and a counter that some numeral kanji begins a key with
    // (一本, 十分); a date is made of date characters only.
    const int t = numeral_end_[static_cast<std::size_t>(s)];
    int longest = std::max(t, date_end_[static_cast<std::size_t>(s)]);
    const DictIndex& dictionary = *dictionaries_[0];
    const int limit = std::min(n() - t, static_cast<int>(kMaxDictionaryFieldBytes));
    const std::string_view numerals = numeral_run_chars();
    for (std::size_t i = 0; i + 1 < numerals.size(); i += 2) {
        longest = std::max(longest, t + dictionary.prefix_chars(rest_from(t), limit, numerals.substr(i, 2)));
    }
    known = longest;
    return known;
}

bool ReadableSpans::may_read(int from, int to) const {
    if (lat_.empty() || from < 0 || to > n() || from >= to) return true;
    int s = from;
    int reach_end = from;
    bool after_prefix = false;
    for (;;) {
        const Start& start = starts_[static_cast<std::size_t>(s)];
        reach_end = std::max({reach_end, reach(s), katakana_end_[static_cast<std::size_t>(s)],
                              rule_end_[static_cast<std::size_t>(s)]});
        if (start.numeral) {
            reach_end = std::max(reach_end, numeral_reach(s));
            // Digits after the numeral are read as kanji numerals inside the counter.
            if (start.fullwidth_digit && next_digit_[static_cast<std::size_t>(numeral_end_[static_cast<std::size_t>(s)])] < to)
                return true;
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
    if (digit_marks_ && next_digit_[static_cast<std::size_t>(from)] < to) return true;
    return next_stop_[static_cast<std::size_t>(reach_end)] >= to;
}

}  // namespace yomi
