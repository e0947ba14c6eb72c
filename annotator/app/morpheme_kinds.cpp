// The morpheme kind table: the first rule that matches a morpheme's features gives its kind. The
// kinds tell the word pass where MeCab saw words, particles, endings and auxiliaries begin.
#include "annotator/app/morpheme_kinds.h"

#include <array>

#include "annotator/reading/char_classes.h"

namespace yomi {
namespace {

// What a rule asks of the kind after the previous line.
enum class Previous { any, zero, verb, verb_form, not_verb_like };

// One row of the table. An empty text matches anything; a list holds alternatives separated by
// blanks (a blank is never part of a CP932 character, unlike "|", which can be a trail byte).
struct KindRule {
    std::string_view part_of_speech;
    std::string_view sub_class1;
    std::string_view sub_class2;
    std::string_view conjugation_types;
    std::string_view surfaces;
    Previous previous;
    std::size_t min_surface_bytes;
    int kind;
};

constexpr auto A = Previous::any;

// Order matters: the first rule that holds wins, so the narrow rows of a part of speech stand before
// its general row. The サ変 verbs are recognised by their conjugation type before the sub-classes.
constexpr std::array kKindRules{
    KindRule{"名詞", "固有名詞", "人名", "", "", A, 0, 2},
    KindRule{"名詞", "固有名詞", "地域", "", "", A, 0, 3},
    KindRule{"名詞", "固有名詞", "", "", "", A, 0, 4},
    KindRule{"名詞", "サ変接続", "", "", "", A, 0, 5},
    KindRule{"名詞", "数", "", "", "", A, 0, 7},
    // Suffixes of two kanji that braille writes as words of their own: 15さい みまん, 10ぷん ていど,
    // 10もじ いない, えき ふきん, しよー ふか.
    KindRule{"名詞", "接尾", "一般", "", "未満 程度 以内 以遠 以南 以北 以西 付近 区間 未遂 不可", A, 0, 1},
    // Nouns written in kana that MeCab lists as suffixes, voiced after the word before: a part of
    // their own beside a word of two characters (きょーだい げんか; くちげんか, かんげいこ join a
    // one-kanji part as any noun does).
    KindRule{"名詞", "接尾", "一般", "", "げんか げいこ", A, 0, 1},
    KindRule{"名詞", "接尾", "", "", "", Previous::zero, 0, 8},
    KindRule{"名詞", "接尾", "", "", "", A, 0, 25},
    KindRule{"名詞", "ナイ形容詞語幹", "", "", "", A, 0, 9},
    KindRule{"名詞", "副詞可能", "", "", "", A, 0, 10},
    KindRule{"名詞", "非自立", "", "", "の ん よう", A, 0, 23},
    KindRule{"名詞", "非自立", "", "", "", A, 0, 11},
    KindRule{"名詞", "特殊", "助動詞語幹", "", "そう", A, 0, 23},
    KindRule{"名詞", "", "", "", "", A, 0, 1},
    KindRule{"記号", "", "", "", "", A, 0, 1},
    KindRule{"助詞", "", "連語", "", "", A, 6, 26},
    KindRule{"助詞", "", "", "", "", A, 0, 23},
    KindRule{"動詞", "", "", "サ変・スル サ変・－スル", "", A, 0, 14},
    KindRule{"動詞", "接尾", "", "", "", A, 0, 24},
    KindRule{"動詞", "非自立", "", "", "とい かけ あっ 合っ", Previous::verb, 0, 22},
    KindRule{"動詞", "非自立", "", "", "", A, 0, 15},
    KindRule{"動詞", "", "", "", "", A, 0, 13},
    KindRule{"助動詞", "", "", "", "あり あっ ある あれ ない なかっ なく なくっ なけれ",
             Previous::not_verb_like, 0, 13},
    KindRule{"助動詞", "", "", "", "", A, 0, 22},
    // The auxiliary adjectives after a verb's 連用 form, also of する and of a passive or causative
    // form (よみやすい, はっせいしやすい, すいそくされやすい, しんじがたい).
    KindRule{"形容詞", "非自立", "", "",
             "やすい やすく やすかっ やすけれ やす にくい にくく にくかっ にくけれ にく づらい づらく づらかっ "
             "づらけれ づら がたい がたく がたかっ がたけれ がた",
             Previous::verb_form, 0, 22},
    KindRule{"形容詞", "", "", "", "", A, 0, 16},
    KindRule{"副詞", "", "", "", "", A, 0, 17},
    KindRule{"接続詞", "", "", "", "", A, 0, 18},
    KindRule{"連体詞", "", "", "", "", A, 0, 19},
    KindRule{"感動詞", "", "", "", "", A, 0, 20},
    KindRule{"フィラー", "", "", "", "", A, 0, 20},
    KindRule{"接頭詞", "", "", "", "", A, 0, 21},
};

// True when the pattern is empty or the value is one of its blank-separated alternatives.
bool matches(std::string_view pattern, std::string_view value) {
    if (pattern.empty()) return true;
    while (!pattern.empty()) {
        const auto blank = pattern.find(' ');
        if (pattern.substr(0, blank) == value) return true;
        if (blank == std::string_view::npos) break;
        pattern.remove_prefix(blank + 1);
    }
    return false;
}

bool previous_holds(Previous rule, int previous_kind) {
    switch (rule) {
    case Previous::any: return true;
    case Previous::zero: return previous_kind == 0;
    case Previous::verb: return previous_kind == 13;
    case Previous::verb_form:
        return previous_kind == 13 || previous_kind == 14 || previous_kind == 15 || previous_kind == 24;
    case Previous::not_verb_like:
        return previous_kind != 13 && previous_kind != 15 && previous_kind != 24;
    }
    return false;
}

// The kind of the first rule that holds, or -1.
int first_rule_kind(const std::vector<std::string_view>& fields, std::string_view surface, int previous_kind) {
    const auto field = [&](std::size_t i) {
        return i < fields.size() ? fields[i] : std::string_view{};
    };
    for (const auto& rule : kKindRules) {
        if (field(0) != rule.part_of_speech) continue;
        if (!matches(rule.sub_class1, field(1)) || !matches(rule.sub_class2, field(2))) continue;
        if (!matches(rule.conjugation_types, field(4))) continue;
        if (!matches(rule.surfaces, surface) || surface.size() < rule.min_surface_bytes) continue;
        if (!previous_holds(rule.previous, previous_kind)) continue;
        return rule.kind;
    }
    return -1;
}

// One previous kind of each class of previous_kind_class: previous_holds answers alike for all of
// a class.
constexpr int kPreviousOfClass[kPreviousKindClasses] = {0, 13, 15, 1, 14};

}  // namespace

int morpheme_kind(const std::vector<std::string_view>& fields, std::string_view surface,
                  int previous_kind) {
    const int kind = first_rule_kind(fields, surface, previous_kind);
    return kind < 0 ? previous_kind : kind;
}

int previous_kind_class(int previous_kind) {
    if (previous_kind == 0) return 0;
    if (previous_kind == 13) return 1;
    if (previous_kind == 15 || previous_kind == 24) return 2;
    if (previous_kind == 14) return 4;
    return 3;
}

int morpheme_kind_after(const std::vector<std::string_view>& fields, std::string_view surface, int c) {
    return first_rule_kind(fields, surface, kPreviousOfClass[c]);
}

bool is_continuative_without_okurigana(const std::vector<std::string_view>& fields, std::string_view surface) {
    // The form before ん of a 五段・ラ行 verb (わか of わかんない) ends in kana; one that ends in a
    // kanji stands before a noun or a particle, where its り is the okurigana left out.
    if (fields.size() <= 5 || fields[0] != "動詞" || !fields[4].starts_with("五段・ラ行") ||
        fields[5] != "体言接続特殊２") {
        return false;
    }
    std::size_t last = 0;
    for (std::size_t i = 0; i < surface.size(); i += sjis_char_len(surface, i)) last = i;
    return !surface.empty() && sjis_char_class(surface.substr(last)) == kClassKanji;
}

int morpheme_details(const std::vector<std::string_view>& fields) {
    int details = 0;
    if (fields.size() > 1 && fields[0] == "名詞" && fields[1] == "代名詞") details |= kPronounDetail;
    if (fields.size() > 5 && fields[5].starts_with("未然")) details |= kIrrealisDetail;
    if (!fields.empty() && fields[0] == "フィラー") details |= kFillerDetail;
    // べし and ごとし follow other forms, and stand in modern text (すべき, かのごとく).
    if (fields.size() > 4 && fields[0] == "助動詞" && fields[4].starts_with("文語") && fields[4] != "文語・ベシ" &&
        fields[4] != "文語・ゴトシ") {
        details |= kClassicalDetail;
    }
    if (fields.size() > 5 && fields[5].starts_with("連用")) details |= kContinuativeDetail;
    if (fields.size() > 5 && fields[5] == "連用タ接続") details |= kJoiningFormDetail;
    if (!fields.empty() && fields[0] == "助動詞") details |= kAuxiliaryVerbDetail;
    if (fields.size() > 2 && fields[0] == "名詞" && fields[1] == "接尾" && fields[2] == "地域") {
        details |= kPlaceSuffixDetail;
    }
    if (fields.size() > 2 && fields[0] == "名詞" && fields[1] == "接尾" && fields[2] == "形容動詞語幹") {
        details |= kAdjectiveStemSuffixDetail;
    }
    if (fields.size() > 3 && fields[0] == "名詞" && fields[2] == "人名" && fields[3] == "名") details |= kGivenNameDetail;
    return details;
}

}  // namespace yomi
