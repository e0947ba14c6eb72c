// Special-word rules for ties between a candidate and the best word one character shorter. Word
// ends are matched on whole characters, so a trail byte never passes for the start of a kanji.
#include "annotator/reading/special_words.h"

#include <initializer_list>

#include "annotator/reading/char_classes.h"
#include "annotator/reading/yomi_data.h"

namespace yomi {

namespace {

using Words = std::initializer_list<std::string_view>;

int char_count(std::string_view text) {
    int n = 0;
    for (std::size_t p = 0; p < text.size(); p += sjis_char_len(text, p)) ++n;
    return n;
}

// The k-th character (0-based) of text, empty when it has fewer.
std::string_view nth_char(std::string_view text, int k) {
    std::size_t p = 0;
    for (; p < text.size() && k > 0; --k) p += sjis_char_len(text, p);
    if (p >= text.size()) return {};
    return text.substr(p, sjis_char_len(text, p));
}

std::string_view last_char(std::string_view text) {
    std::size_t p = 0;
    std::size_t last = 0;
    for (; p < text.size(); p += sjis_char_len(text, p)) last = p;
    return text.substr(last);
}

// text ends with suffix, and the suffix begins at a character boundary of text.
bool ends_with_chars(std::string_view text, std::string_view suffix) {
    if (suffix.empty() || suffix.size() > text.size() || !text.ends_with(suffix)) return false;
    const std::size_t start = text.size() - suffix.size();
    std::size_t p = 0;
    while (p < start) p += sjis_char_len(text, p);
    return p == start;
}

bool starts_with_any(std::string_view text, Words words) {
    for (std::string_view w : words)
        if (text.starts_with(w)) return true;
    return false;
}

bool ends_with_any(std::string_view text, Words words) {
    for (std::string_view w : words)
        if (ends_with_chars(text, w)) return true;
    return false;
}

bool is_one_of(std::string_view text, Words words) {
    for (std::string_view w : words)
        if (text == w) return true;
    return false;
}

// Particles after which はなし, はなす, はなれ are the verb or noun and not は + something.
bool is_case_particle(std::string_view c) { return is_one_of(c, {"が", "は", "に", "を"}); }

bool starts_with_hamaru(std::string_view candidate) {
    return starts_with_any(candidate, {"はまった", "はまって", "はまる", "はまり"});
}

// はまる after a word: a one-character word is not its object, so は goes to it; after に or が
// the は starts はまる.
bool hamaru_splits(std::string_view previous) {
    if (char_count(previous) < 2) return true;
    return !ends_with_any(previous, {"に", "が"});
}

// で as "by" a vehicle or means of travel.
bool vehicle_rule(std::string_view previous) {
    return ends_with_any(previous, {"車", "船", "特急", "急行", "電車", "バス", "徒歩", "急い",
                                    "飛行機", "新幹線", "地下鉄", "いそい", "くるま", "タクシー"});
}

// で as "with" a tool or "at" a place.
bool tool_rule(std::string_view previous, std::string_view candidate) {
    if (ends_with_chars(previous, "着手")) return false;
    if (ends_with_chars(previous, "位置")) return true;
    if (is_one_of(previous, {"ここ", "そこ"})) return true;
    if (previous == "それ" && candidate.starts_with("できると")) return true;
    if (ends_with_any(previous, {"刃物", "包丁", "ナイフ", "カッター", "のこぎり", "ノコギリ"}))
        return true;
    return is_one_of(last_char(previous),
                     {"鋸", "刀", "剣", "手", "気", "石", "器", "機", "械", "線"});
}

// The rules shared by both questions, up to the は rule. Returns 1 or 0 when they decide, -1 when
// the は rule is next.
int shared_rules(std::string_view previous, std::string_view candidate) {
    if (previous.size() < 2) return 0;
    if (starts_with_any(candidate, {"ところ", "とちゅう", "とき", "できない", "できなければ"}))
        return 0;
    const bool nanika = ((previous.starts_with("何") || previous.starts_with("なん")) &&
                         !ends_with_any(previous, {"に", "が", "は", "を"})) ||
                        is_one_of(previous, {"なに", "どうに"}) || ends_with_chars(previous, "と");
    if (nanika && starts_with_any(candidate, {"かする", "かすれば"})) return 1;
    if (starts_with_any(candidate, {"できる", "できれば"})) return tool_rule(previous, candidate);
    if (starts_with_any(candidate, {"できます", "できまし"})) return vehicle_rule(previous);
    return -1;
}

// A leading particle goes to a previous word that is complete in itself.
bool particle_rule(std::string_view previous, std::string_view candidate,
                   const DictIndex& dictionary, const DictIndex& kunyomi) {
    if (!starts_with_any(candidate, {"が", "だ", "で", "と", "に", "の", "は"})) return false;
    if (dictionary.find(previous)) return true;
    const int n = char_count(previous);
    if (n == 1 && kunyomi.find(previous)) return true;
    if (sjis_char_class(last_char(previous)) == kClassKatakana) return true;
    return n >= 2 && ends_with_any(previous, {"など", "だけ", "のみ"});
}

}  // namespace

bool is_ha_word_start(std::string_view previous, std::string_view candidate) {
    if (!candidate.starts_with("は")) return false;
    if (starts_with_hamaru(candidate) && is_one_of(last_char(previous), {"に", "が"}))
        return true;
    if (candidate.starts_with("はなさ") && candidate.size() >= 8) return true;
    if (candidate.starts_with("はなし") && candidate.size() >= 8 &&
        is_case_particle(nth_char(candidate, 3)))
        return true;
    if (is_one_of(candidate, {"はなす", "はなれた"})) return true;
    if (starts_with_any(candidate, {"はなす", "はなれ"}) && !is_case_particle(nth_char(candidate, 3)))
        return true;
    return starts_with_any(candidate, {"はなそう", "はなまき", "はかい", "はずし", "はかれ"});
}

bool splits_off_first_char(std::string_view previous, std::string_view candidate) {
    const int shared = shared_rules(previous, candidate);
    if (shared >= 0) return shared == 1;
    if (!candidate.starts_with("は")) return false;
    return starts_with_hamaru(candidate) && hamaru_splits(previous);
}

bool splits_off_particle(std::string_view previous, std::string_view candidate,
                         const DictIndex& dictionary, const DictIndex& kunyomi) {
    const int shared = shared_rules(previous, candidate);
    if (shared >= 0) return shared == 1;
    if (candidate.starts_with("は")) {
        if (starts_with_hamaru(candidate)) return hamaru_splits(previous);
        // は that starts a content word stays with the candidate.
        if (candidate.starts_with("はなさ")) return false;
        if (is_one_of(candidate, {"はなし", "はなす", "はなれ"})) return false;
        if (starts_with_any(candidate, {"はなし", "はなす", "はなれ"}) &&
            !is_case_particle(nth_char(candidate, 3)))
            return false;
        if (starts_with_any(candidate, {"はなそう", "はなまき", "はかい", "はずし", "はかれ"}))
            return false;
    }
    return particle_rule(previous, candidate, dictionary, kunyomi);
}

}  // namespace yomi
