// The word matcher. jword_search tries its rules in a fixed order (corrections, numerals, the
// dictionary, colloquial endings, okurigana, katakana words, kanji affixes, single-kanji readings);
// the first rule that gives a reading decides. mecab_word_reading reads a span of MeCab's records
// as one word. The character helpers of the word pass live here too.
#include "annotator/reading/word_matcher.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "annotator/reading/char_classes.h"
#include "annotator/reading/inflection_ending.h"
#include "annotator/reading/numerals.h"
#include "annotator/reading/readable_spans.h"

namespace yomi {
namespace {

// ---- Character positions inside a candidate word ----

// The character starts of a word of at most kMaxWordBytes bytes, so that every stem and tail is cut
// at a character boundary.
class WordChars {
public:
    explicit WordChars(std::string_view word) : word_(word) {
        for (std::size_t p = 0; p < word.size(); p += sjis_char_len(word, p)) is_start_[p] = true;
    }
    bool boundary(std::size_t pos) const {
        return pos == word_.size() || (pos < word_.size() && is_start_[pos]);
    }
    // The word ends in suffix, and suffix starts at a character boundary.
    bool ends_with(std::string_view suffix) const {
        // The rules ask for many endings of every word: the last byte turns most of them away.
        if (suffix.size() > word_.size() || (!suffix.empty() && suffix.back() != word_.back())) return false;
        return word_.ends_with(suffix) && boundary(word_.size() - suffix.size());
    }
    // The character that ends at the boundary pos (> 0).
    std::string_view char_before(std::size_t pos) const {
        std::size_t s = pos;
        while (s > 0 && !is_start_[--s]) {
        }
        return word_.substr(s, pos - s);
    }

private:
    std::string_view word_;
    std::array<bool, kWordAreaBytes> is_start_{};
};

// text ends in suffix at a character boundary (for readings, which have no fixed size).
bool ends_with_char(std::string_view text, std::string_view suffix) {
    if (suffix.size() > text.size() || !text.ends_with(suffix)) return false;
    const std::size_t cut = text.size() - suffix.size();
    std::size_t p = 0;
    while (p < cut) p += sjis_char_len(text, p);
    return p == cut;
}

std::size_t char_count(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t p = 0; p < text.size(); p += sjis_char_len(text, p)) ++n;
    return n;
}

bool is_kanji(std::string_view ch) { return sjis_char_class(ch) == kClassKanji; }

// The particles that follow a noun and are no okurigana of a verb stem after a compound part.
bool is_noun_particle(std::string_view kana) {
    for (std::string_view p : {"の", "が", "を", "に", "で", "は", "も", "へ", "と", "や"}) {
        if (kana == p) return true;
    }
    return false;
}

// The reading begins with a voiced kana (が … ぽ), as the second part of a compound may.
bool starts_voiced(std::string_view reading) {
    static const CharSet voiced("がぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽ");
    return reading.size() >= 2 && voiced.has_first(reading.substr(0, 2));
}

bool continues_compound(int preceding_class) {
    return preceding_class == kClassKanji || preceding_class == kClassKatakana ||
           preceding_class == kClassFullwidthAlnum;
}

// The value of key; empty when there is none (an entry with an empty value gives no reading).
std::string value_of(const DictIndex& index, std::string_view key) {
    const auto v = index.find(key);
    return v ? std::string(*v) : std::string();
}

bool starts_with_kono_sono(std::string_view word) {
    return word.starts_with("この") || word.starts_with("その");
}

// A full-width digit (0x82 0x4F to 0x82 0x58) starts at one of the word's characters; a plain byte
// loop, as every candidate is tested.
bool has_fullwidth_digit(std::string_view word) {
    for (std::size_t p = 0; p < word.size();) {
        const std::size_t n = sjis_char_len(word, p);
        if (n == 2 && static_cast<unsigned char>(word[p]) == 0x82) {
            const auto t = static_cast<unsigned char>(word[p + 1]);
            if (t >= 0x4F && t <= 0x58) return true;
        }
        p += n;
    }
    return false;
}

// The value of the word with its full-width digit runs masked as ＮＵＭ, each mark then replaced by
// the next run; empty unless every run was placed and no mark is left.
std::string masked_digit_lookup(const DictIndex& index, std::string_view word) {
    if (!has_fullwidth_digit(word)) return {};  // nothing to mask
    std::string masked;
    std::vector<std::string> runs;
    if (!mask_digit_runs(word, masked, runs) || runs.empty()) return {};
    const std::string value = value_of(index, masked);
    if (value.empty()) return {};
    constexpr std::string_view kMark = "ＮＵＭ";
    std::string out;
    std::size_t used = 0;
    for (std::size_t p = 0; p < value.size();) {
        if (std::string_view(value).substr(p).starts_with(kMark)) {
            if (used == runs.size()) return {};
            out += runs[used++];
            p += kMark.size();
            continue;
        }
        const std::size_t n = sjis_char_len(value, p);
        out.append(value, p, n);
        p += n;
    }
    return used == runs.size() ? out : std::string();
}

// Readings of a katakana word followed by one of these kanji.
struct KatakanaSuffix {
    std::string_view kanji, reading;
};
constexpr KatakanaSuffix kKatakanaSuffixes[] = {
    {"人", "じん"}, {"語", "ご"}, {"国", "こく"}, {"島", "とう"},
    {"海", "かい"}, {"湖", "こ"}, {"店", "てん"}, {"屋", "や"},
};

constexpr std::string_view kKumonoStarts[] = {
    "くものが", "くものだ", "くもので", "くものの", "くものは", "くものも", "くものや", "くものを",
};

// ---- The search ----

class Matcher {
public:
    Matcher(const DictIndex& dictionary, const DictIndex& gobi, const DictIndex& onyomi,
            const DictIndex& kunyomi, const DictIndex& bunmyakuizon, const DictIndex& correction,
            int preceding_class, SearchMemo* memo)
        : dictionary_(dictionary), gobi_(gobi), onyomi_(onyomi), kunyomi_(kunyomi),
          bunmyakuizon_(bunmyakuizon), correction_(correction), preceding_class_(preceding_class),
          memo_(memo && memo->serves(dictionary, gobi, onyomi, kunyomi, bunmyakuizon, correction) ? memo
                                                                                                 : nullptr) {}

    WordReading search(std::string_view word, int mode, bool particle) const;

private:
    using Stage = SearchMemo::Stage;
    // The rules in their order; stage, when given, gets the stage of the rule that read the word.
    WordReading search_rules(std::string_view word, int mode, bool particle, Stage* stage) const;
    using Result = std::optional<WordReading>;

    // A rule's reading, accepted when it is not empty and fits the reading area.
    static Result hit(std::string reading, int tail_count = 0, int context_flag = 0) {
        if (reading.empty() || reading.size() > kMaxWordReadingBytes) return std::nullopt;
        return WordReading{std::move(reading), context_flag, tail_count};
    }
    // search(stem, mode) of the rules: same dictionaries and preceding class, particle flag cleared.
    // Many candidates of a run share a stem: its answer is kept in the memo.
    WordReading inner(std::string_view stem, int mode) const {
        WordReading storage;
        return inner_ref(stem, mode, storage);
    }
    // The same answer without a copy: the memo's own, or storage's when there is no memo.
    const WordReading& inner_ref(std::string_view stem, int mode, WordReading& storage) const {
        if (memo_ == nullptr) return storage = search(stem, mode, false);
        if (mode == kSearchPlain && !memo_->may_read_plain(stem)) return storage = WordReading{};
        if (const WordReading* known = memo_->find(stem, preceding_class_, mode, false)) return *known;
        return memo_->store(stem, preceding_class_, mode, false, search(stem, mode, false));
    }
    bool inflection_ending(std::string_view text, std::string& reading) const {
        return memo_ ? memo_->endings().check(text, reading) : check_inflection_ending(text, reading, gobi_);
    }

    // The value of key in index (empty when none), skipping the lookup where the memo knows that
    // no key of index is that part of the run.
    std::string value(const DictIndex& index, std::string_view key) const {
        if (memo_ != nullptr && !memo_->may_be_key(index, key)) return {};
        return value_of(index, key);
    }
    std::string main_lookup(std::string_view word) const;
    // Some start of word longer than its first character is a word of the main dictionary.
    bool begins_dictionary_word(std::string_view word, const WordChars& chars) const {
        for (std::size_t end = 4; end <= word.size(); end += 2) {
            if (chars.boundary(end) && !value(dictionary_, word.substr(0, end)).empty()) return true;
        }
        return false;
    }
    Result colloquial_rules(std::string_view word, const WordChars& chars) const;
    Result particle_rules(std::string_view word, const WordChars& chars) const;
    Result verb_ending_rules(std::string_view word, const WordChars& chars) const;
    Result mode1_rules(std::string_view word, const WordChars& chars) const;
    Result final_particle_rules(std::string_view word, const WordChars& chars) const;
    Result katakana_and_suffix_rules(std::string_view word, const WordChars& chars) const;
    Result prefix_and_single_rules(std::string_view word, int mode) const;

    const DictIndex& dictionary_;
    const DictIndex& gobi_;
    const DictIndex& onyomi_;
    const DictIndex& kunyomi_;
    const DictIndex& bunmyakuizon_;
    const DictIndex& correction_;
    int preceding_class_;
    SearchMemo* memo_;
};

std::string Matcher::main_lookup(std::string_view word) const {
    try {
        return value(dictionary_, word);
    } catch (const std::exception&) {
        throw MatchingError("Error in root->search(key)\tkey=" + std::string(word) + " ");
    }
}

WordReading Matcher::search(std::string_view word, int mode, bool particle) const {
    if (memo_ == nullptr || mode != kSearchWord) return search_rules(word, mode, particle, nullptr);
    if (word.empty() || word.size() > kMaxWordBytes) return {};
    const SearchMemo::StagedReading* base = memo_->find_staged(word, preceding_class_);
    if (base == nullptr) {
        Stage stage = Stage::NONE;
        WordReading reading = search_rules(word, mode, false, &stage);
        base = &memo_->store_staged(word, preceding_class_, {std::move(reading), stage});
    }
    // With the flag: the sentence particles after the whole words, the final particles after the
    // endings.
    if (!particle || base->stage == Stage::WHOLE) return base->reading;
    const WordChars chars(word);
    if (auto r = particle_rules(word, chars)) return *r;
    if (base->stage == Stage::ENDINGS) return base->reading;
    if (auto r = final_particle_rules(word, chars)) return *r;
    return base->reading;
}

WordReading Matcher::search_rules(std::string_view word, int mode, bool particle, Stage* stage) const {
    const auto reached = [stage](Stage s) {
        if (stage != nullptr) *stage = s;
    };
    const std::size_t length = word.size();
    reached(Stage::NONE);
    if (length == 0 || length > kMaxWordBytes) return {};
    const WordChars chars(word);
    reached(Stage::WHOLE);

    // Corrections, numbers and whole words.
    if (correction_entry_count() > 0) {
        if (auto r = hit(value(correction_, word))) return *r;
        if (auto r = hit(masked_digit_lookup(correction_, word))) return *r;
    }
    {
        std::string reading;
        if (date_reading(word, reading)) {
            if (auto r = hit(reading)) return *r;
        }
        reading.clear();
        if (numeral_word_reading(word, reading, dictionary_)) {
            if (auto r = hit(reading)) return *r;
        }
    }
    // A suffix kanji alone that continues a compound (色相環, ing形) is the suffix, not the noun
    // or name the dictionary holds for it alone (環 たまき, 形 かたち); the stems that the other
    // rules search (mode 0) keep the dictionary's reading.
    if (length == 2 && mode != kSearchPlain && continues_compound(preceding_class_)) {
        if (const auto readings = suffix_readings(word); !readings.empty()) {
            if (auto r = hit(readings.front())) return *r;
        }
    }
    if (auto r = hit(main_lookup(word))) return *r;
    if (auto r = hit(masked_digit_lookup(dictionary_, word))) return *r;

    if (auto r = colloquial_rules(word, chars)) return *r;
    if (mode != kSearchPlain) {
        if (particle) {
            if (auto r = particle_rules(word, chars)) return *r;
        }
        reached(Stage::ENDINGS);
        if (auto r = verb_ending_rules(word, chars)) return *r;

        // A katakana word, with ・ allowed inside it, stands for itself.
        if (length >= 2) {
            std::string reading;
            bool katakana = true;
            for (std::size_t p = 0; p < length && katakana; p += sjis_char_len(word, p)) {
                const std::string_view ch = word.substr(p, sjis_char_len(word, p));
                const int cls = sjis_char_class(ch);
                if (ch.size() == 2 && (cls == kClassKatakana || cls == kClassProlonged)) {
                    reading += ch;
                } else if (ch == "・" && p >= 2 && p + 4 <= length) {
                    reading += '-';
                } else {
                    katakana = false;
                }
            }
            if (katakana) {
                if (auto r = hit(reading)) return *r;
            }
        }

        // A kanji with one okurigana kana that the ending dictionary confirms. A suffix kanji that
        // continues a compound before a particle is the suffix (メートル走の そう_の), not a verb stem.
        if (preceding_class_ != kClassFullwidthAlnum && mode == kSearchWord && length == 4 &&
            is_kanji(word.substr(0, 2)) && sjis_char_class(word.substr(2)) == kClassHiragana) {
            std::string ending;
            if (continues_compound(preceding_class_) && is_noun_particle(word.substr(2))) {
                if (const auto readings = suffix_readings(word.substr(0, 2)); !readings.empty()) {
                    if (auto r = hit(readings.front() + "_" + std::string(word.substr(2)))) return *r;
                }
            }
            if (inflection_ending(word.substr(2), ending)) {
                const std::string v = value(dictionary_, word.substr(0, 2));
                if (!v.empty() && !reading_holds_okurigana(dictionary_, word.substr(0, 2), v, word.substr(2))) {
                    if (auto r = hit(v + "_" + std::string(word.substr(2)))) return *r;
                }
            }
        }

        // くもの+particle is a spider, not a verb ending: only the prefix and single-kanji rules.
        if (word.starts_with("くもの")) {
            for (std::string_view start : kKumonoStarts) {
                if (!word.starts_with(start)) continue;
                if (auto r = prefix_and_single_rules(word, kSearchPlain)) return *r;
                return {};
            }
        }
        if (mode == kSearchWord) {
            if (auto r = mode1_rules(word, chars)) return *r;
            if (particle) {
                if (auto r = final_particle_rules(word, chars)) return *r;
            }
        }
    }
    reached(Stage::AFFIXES);
    if (auto r = katakana_and_suffix_rules(word, chars)) return *r;
    if (auto r = prefix_and_single_rules(word, mode)) return *r;
    reached(Stage::NONE);
    return {};
}

// Endings that every mode tries: 数, 程 after a count, 何…か, classical けり/ける/つつ, なくなる.
Matcher::Result Matcher::colloquial_rules(std::string_view word, const WordChars& chars) const {
    const std::size_t length = word.size();
    if (length >= 4 && length % 2 == 0 && chars.ends_with("数") && is_all_kanji(word)) {
        const WordReading r = inner(word.substr(0, length - 2), kSearchPlain);
        if (r.found()) {
            if (auto h = hit(r.reading + "_すー")) return h;
        }
    }
    // 程 after a count is ほど (三日程 みっかほど, not 三 with 日程 にってい).
    if (length >= 6 && length % 2 == 0 && chars.ends_with("程") && is_all_kanji(word) &&
        is_kanji_numeral(word.substr(0, 2))) {
        const WordReading r = inner(word.substr(0, length - 2), kSearchPlain);
        if (r.found()) {
            if (auto h = hit(r.reading + "_ほど")) return h;
        }
    }
    if (length >= 6 && length % 2 == 0 && word.starts_with("何") && chars.ends_with("か")) {
        const WordReading r = inner(word.substr(0, length - 2), kSearchPlain);
        if (r.found()) {
            const bool after_kanji = is_kanji(chars.char_before(length - 2));
            if (auto h = hit(r.reading + (after_kanji ? "_か" : "か"))) return h;
        }
    }
    if (length >= 6) {
        for (std::string_view ending : {std::string_view("けり"), std::string_view("ける"),
                                        std::string_view("つつ")}) {
            if (!chars.ends_with(ending)) continue;
            std::string stem(word.substr(0, length - 4));
            stem += "ます";
            std::string reading = inner(stem, kSearchPlain).reading;
            if (reading.size() >= 6 && ends_with_char(reading, "ます")) {
                reading.replace(reading.size() - 4, 4, ending);
                if (auto h = hit(reading)) return h;
            }
        }
    }
    // 食べなくなる: the negative from the dictionary, then なく and なる as a word of their own.
    const auto no_longer = [&](std::size_t ending_bytes, std::size_t kept_bytes) -> Result {
        std::string key(word.substr(0, length - ending_bytes));
        key += "ない";
        std::string v = value(dictionary_, key);
        if (v.size() <= 6 || !ends_with_char(v, "ない")) return std::nullopt;
        v.resize(v.size() - 4);
        v += "なく ";
        v += word.substr(length - kept_bytes);
        return hit(v);
    };
    if (length >= 10 && (chars.ends_with("なくなり") || chars.ends_with("なくなる"))) {
        if (auto h = no_longer(8, 4)) return h;
    }
    if (length >= 12 && (chars.ends_with("なくなった") || chars.ends_with("なくなって"))) {
        if (auto h = no_longer(10, 6)) return h;
    }
    return std::nullopt;
}

// Sentence particles and polite てます, with the particle flag.
Matcher::Result Matcher::particle_rules(std::string_view word, const WordChars& chars) const {
    const std::size_t length = word.size();
    const auto with_particle = [&](std::size_t particle_bytes) -> Result {
        const std::size_t cut = length - particle_bytes;
        const std::string v = value(dictionary_, word.substr(0, cut));
        if (v.empty()) return std::nullopt;
        const char* sep = is_kanji(chars.char_before(cut)) ? "_" : "";
        return hit(v + sep + std::string(word.substr(cut)), 1);
    };
    if (length >= 4 && chars.boundary(length - 2) &&
        is_char_of(word.substr(length - 2), "かねやよ") &&
        !(length == 6 && starts_with_kono_sono(word))) {
        if (auto h = with_particle(2)) return h;
    }
    if (length >= 6 && (chars.ends_with("ねえ") || chars.ends_with("ねぇ")) &&
        !(length == 8 && starts_with_kono_sono(word))) {
        if (auto h = with_particle(4)) return h;
    }
    if (length >= 8 && chars.ends_with("てます")) {
        const std::string v = value(dictionary_, word.substr(0, length - 4));
        if (!v.empty()) {
            if (auto h = hit(v + "ます", 2)) return h;
        }
    }
    if ((length >= 10 && chars.ends_with("てますか")) || (length >= 8 && chars.ends_with("てますよ"))) {
        const std::string v = value(dictionary_, word.substr(0, length - 6));
        if (!v.empty()) {
            if (auto h = hit(v + std::string(word.substr(length - 6)), 3)) return h;
        }
    }
    return std::nullopt;
}

// Colloquial verb endings of modes 1 and 2: るんだ, んだ/んで/んか, んだい, ってた, んじゃ, てる.
Matcher::Result Matcher::verb_ending_rules(std::string_view word, const WordChars& chars) const {
    const std::size_t length = word.size();
    if (length >= 8 && chars.ends_with("るんだ")) {
        const std::string r = inner(word.substr(0, length - 4), kSearchPlain).reading;
        if (r.size() >= 4 && ends_with_char(r, "る")) {
            if (auto h = hit(r + "んだ", 1)) return h;
        }
    }
    // The colloquial ん stands for の: read the の form, then write the word's own ending back.
    const auto via_no_form = [&](std::size_t ending_bytes, std::string_view no_form,
                                 std::initializer_list<std::string_view> accepted) -> Result {
        std::string stem(word.substr(0, length - ending_bytes));
        stem += no_form;
        std::string r = inner(stem, kSearchWord).reading;
        if (r.size() < 6) return std::nullopt;
        for (std::string_view a : accepted) {
            if (ends_with_char(r, a)) {
                r.replace(r.size() - a.size(), a.size(), word.substr(length - ending_bytes));
                return hit(r, 2);
            }
        }
        return std::nullopt;
    };
    if (length >= 6) {
        struct NForm {
            std::string_view ending, no_form;
        };
        for (const NForm f : {NForm{"んだ", "のだ"}, NForm{"んで", "ので"}, NForm{"んか", "のか"}}) {
            if (!chars.ends_with(f.ending)) continue;
            const std::string_view before = chars.char_before(length - 4);
            if (before == "し") break;
            if (before == "す" && !(length > 8 && chars.ends_with("ますんで"))) break;
            if (auto h = via_no_form(4, f.no_form, {f.no_form})) return h;
        }
    }
    if (length >= 8 && (chars.ends_with("んだい") || chars.ends_with("んだよ") || chars.ends_with("んだね"))) {
        if (auto h = via_no_form(6, "のだ", {"のだ"})) return h;
    }
    if (length >= 8 && chars.ends_with("ってた")) {
        const std::string r = inner(word.substr(0, length - 2), kSearchWord).reading;
        if (r.size() >= 6 && ends_with_char(r, "って")) {
            if (auto h = hit(r + "た", 2)) return h;
        }
    }
    if (length >= 8 && chars.ends_with("んじゃ")) {
        if (auto h = via_no_form(6, "のでは", {"のでは", "のでわ"})) return h;
    }
    if (length >= 6 && chars.ends_with("てる")) {
        const std::string v = value(dictionary_, word.substr(0, length - 2));
        if (v.size() >= 4 && ends_with_char(v, "て")) {
            if (auto h = hit(v + "る")) return h;
        }
    }
    return std::nullopt;
}

// Mode 1: し of reasons, もの after a unit of time, okurigana from the ending dictionary, a particle.
Matcher::Result Matcher::mode1_rules(std::string_view word, const WordChars& chars) const {
    const std::size_t length = word.size();
    if (length >= 6 && chars.ends_with("し")) {
        const std::string_view before = chars.char_before(length - 2);
        if (sjis_char_class(before) == kClassHiragana && is_char_of(before, "いうくだむるん")) {
            const WordReading r = inner(word.substr(0, length - 2), kSearchWord);
            if (r.found()) {
                if (auto h = hit(r.reading + "し", r.tail_count + 1)) return h;
            }
        }
    }
    if (length >= 6 && chars.ends_with("もの")) {
        const bool after_unit = is_char_of(chars.char_before(length - 4), "年月日分秒人個回") ||
                                (length >= 8 && chars.boundary(length - 8) &&
                                 word.substr(length - 8, 4) == "時間");
        if (after_unit) {
            const WordReading r = inner(word.substr(0, length - 4), kSearchWord);
            if (r.found()) {
                if (auto h = hit(r.reading + "_もの", 2)) return h;
            }
        }
    }
    // Okurigana and endings: the shortest tail that the ending dictionary reads, after a known stem.
    std::string checked_reading;
    SearchMemo::Tails* tails = nullptr;
    if (memo_ != nullptr && length >= 4) {
        const std::size_t window = std::min(SearchMemo::kMaxTailBytes, length - 2) & ~std::size_t{1};
        tails = &memo_->tails(word.substr(length - window));
    }
    WordReading storage;
    for (std::size_t i = length >= 2 ? length - 2 : 0; i >= 2 && length - i <= 20; i -= 2) {
        if (!chars.boundary(i) || (i == 4 && starts_with_kono_sono(word))) continue;
        // A lone kanji that begins a word of the dictionary with the kana after it (高い, 帰っ, 過ごす)
        // is that word's stem: the tails after the whole word were tried above, and the kanji alone
        // would take the reading it has without okurigana (高いため is not 高 こう + いため).
        if (i == 2 && is_kanji(word.substr(0, 2)) && begins_dictionary_word(word, chars)) continue;
        const std::string* tail_reading = &checked_reading;
        if (tails != nullptr) {
            tail_reading = memo_->tail_accepted(*tails, (length - i) / 2 - 1);
            if (tail_reading == nullptr) continue;
        } else if (!inflection_ending(word.substr(i), checked_reading)) {
            continue;
        }
        const WordReading& r = inner_ref(word.substr(0, i), kSearchPlain, storage);
        if (!r.found() || reading_holds_okurigana(dictionary_, word.substr(0, i), r.reading, word.substr(i)) ||
            ends_in_word_of_other_reading(dictionary_, word.substr(0, i), r.reading, word.substr(i))) {
            continue;
        }
        const bool sep = r.reading.size() >= 2 && is_kanji(chars.char_before(i));
        if (auto h = hit(r.reading + (sep ? "_" : "") + *tail_reading,
                         static_cast<int>(char_count(*tail_reading)))) {
            return h;
        }
    }
    return std::nullopt;
}

// The word mode's final particles (か, ね, な, や, よ, ら) and たり after a stem of the plain search.
Matcher::Result Matcher::final_particle_rules(std::string_view word, const WordChars& chars) const {
    const std::size_t length = word.size();
    {
        const auto with_final = [&]() -> Result {
            const WordReading r = inner(word.substr(0, length - 2), kSearchPlain);
            if (!r.found() || reading_holds_okurigana(dictionary_, word.substr(0, length - 2), r.reading,
                                                      word.substr(length - 2)))
                return std::nullopt;
            const bool sep = r.reading.size() >= 2 && is_kanji(chars.char_before(length - 2));
            return hit(r.reading + (sep ? "_" : "") + std::string(word.substr(length - 2)),
                       r.tail_count + 1);
        };
        if (length >= 8 && chars.boundary(length - 2) && is_char_of(word.substr(length - 2), "かねなやよら")) {
            if (!word.substr(length - 8).starts_with("くもの")) return with_final();
        } else if (length >= 6 && chars.ends_with("たり")) {
            return with_final();
        }
    }
    return std::nullopt;
}

// "_" ends the reading of a kanji only: after a katakana word (省エネ + 性能) the suffix's reading
// follows the word's own, or the word pass would give the suffix's first kanji no reading and
// shift every later reading one character on.
std::string suffix_separator(int before_class) { return before_class == kClassKanji ? "_" : ""; }

// Katakana words with a kanji suffix, and kanji compounds ending in a suffix kanji.
Matcher::Result Matcher::katakana_and_suffix_rules(std::string_view word, const WordChars& chars) const {
    const std::size_t length = word.size();
    if (length < 6) return std::nullopt;
    const std::size_t last = length - 2;
    if (chars.boundary(last)) {
        const std::string_view suffix = word.substr(last);
        for (const KatakanaSuffix& k : kKatakanaSuffixes) {
            if (suffix != k.kanji) continue;
            bool katakana = true;
            for (std::size_t p = 0; p < last && katakana; p += 2) {
                const int cls = sjis_char_class(word.substr(p, 2));
                katakana = sjis_char_len(word, p) == 2 && (cls == kClassKatakana || cls == kClassProlonged);
            }
            if (katakana) {
                if (auto h = hit(std::string(word.substr(0, last)) + std::string(k.reading))) return h;
            }
        }
        const int before = sjis_char_class(chars.char_before(last));
        if ((before == kClassKanji || before == kClassKatakana) && is_suffix_kanji_start(suffix)) {
            // The suffix is read after a known word before it, by its reading as a suffix (中
            // ちゅう, not the noun なか).
            const std::string v = value(dictionary_, word.substr(0, last));
            const auto readings = suffix_readings(suffix);
            std::string w = v.empty() || readings.empty() ? std::string() : readings.front();
            // Where the end of the noun is a word of two or more characters that the dictionary
            // knows with the suffix (総合案内 + 所, and 案内所 あん_ない_じょ), the suffix is read
            // as in that word.
            for (std::size_t k = 4; !w.empty() && k < last; k += 2) {
                if (!chars.boundary(last - k)) continue;
                const std::string known = value(dictionary_, word.substr(last - k));
                if (known.empty()) continue;
                w = last_segment(known) == std::string_view(known) ? std::string() : std::string(last_segment(known));
                break;
            }
            if (!v.empty() && !w.empty()) {
                if (auto h = hit(v + suffix_separator(before) + w)) return h;
            }
        }
    }
    const std::size_t last2 = length - 4;
    if (chars.boundary(last2)) {
        const std::string_view suffix = word.substr(last2);
        const int before = sjis_char_class(chars.char_before(last2));
        // A suffix kanji with okurigana is a suffix only in its suffix reading (化し か_し of 老朽化
        // した), not as another verb (表さ あらわ_さ of 発表された).
        const auto keeps_suffix_reading = [&] {
            if (is_kanji(suffix.substr(2)) || suffix.starts_with("向け") || suffix.starts_with("むけ")) {
                return true;
            }
            const std::string alone = value(dictionary_, suffix.substr(0, 2));
            return !alone.empty() && value(dictionary_, suffix).starts_with(alone + "_");
        };
        if ((before == kClassKanji || before == kClassKatakana) && is_suffix_kanji_start(suffix) &&
            keeps_suffix_reading()) {
            const std::string v = value(dictionary_, word.substr(0, last2));
            const std::string w = v.empty() ? std::string() : value(dictionary_, suffix);
            if (!v.empty() && !w.empty()) {
                if (auto h = hit(v + suffix_separator(before) + w)) return h;
            }
        }
    }
    return std::nullopt;
}

// A prefix kanji before a known word, 次 after a number, single kanji, and the ending dictionary.
Matcher::Result Matcher::prefix_and_single_rules(std::string_view word, int mode) const {
    const std::size_t length = word.size();
    // A prefix joins a noun: a rest that ends in hiragana is a verb form with its ending (表明した is
    // 表明 + した, not 表 + 明した), which the ending rules read after the whole stem.
    const bool ends_in_hiragana = length >= 2 && sjis_char_class(WordChars(word).char_before(length)) == kClassHiragana;
    if (length >= 3 && is_prefix_kanji_start(word) && sjis_char_len(word, 0) == 2 && !ends_in_hiragana) {
        const std::string_view rest = word.substr(2);
        const int cls = sjis_char_class(rest);
        if (cls == kClassKanji || cls == kClassKatakana || punctuation_class(rest) == 5) {
            std::string rest_reading;
            int context_flag = 0, tail_count = 0;
            if (digit_prefixed_word_reading(rest, rest_reading, dictionary_, gobi_, onyomi_, kunyomi_,
                                            bunmyakuizon_, correction_, context_flag, tail_count)) {
                const std::string v = value(dictionary_, word.substr(0, 2));
                if (!v.empty() && !rest_reading.empty()) {
                    if (auto h = hit(v + "_" + rest_reading, tail_count, context_flag)) return h;
                }
            }
        }
    }
    {
        std::string prefix;
        const int n = split_number_prefix(word, prefix);
        if (n > 0 && !prefix.empty()) {
            const std::string v = value(onyomi_, word.substr(static_cast<std::size_t>(n)));
            if (!v.empty()) {
                if (auto h = hit(prefix + v)) return h;
            }
        } else if ((n == 0 || n == 1) && continues_compound(preceding_class_)) {
            if (auto h = hit(value(onyomi_, word.substr(static_cast<std::size_t>(n))))) return h;
        }
    }
    if (continues_compound(preceding_class_)) {
        if (auto h = hit(value(onyomi_, word))) return h;
    } else {
        if (auto h = hit(value(kunyomi_, word), 0, bunmyakuizon_.find(word) ? 1 : 0)) return h;
        if (auto h = hit(value(bunmyakuizon_, word), 0, 1)) return h;
    }
    if (length < 2) return std::nullopt;
    if (mode == kSearchEnding) {
        if (auto h = hit(value(gobi_, word), static_cast<int>(length / 2))) return h;
    }
    return std::nullopt;
}

// ---- MeCab spans ----

constexpr int kKindNounLast = kKindNumeral;

// Noun suffixes that join the noun before them, with the readings in which they do (empty: any).
struct NounSuffix {
    std::string_view surface;
    std::string_view readings;  // blank-separated
};
constexpr NounSuffix kNounSuffixes[] = {
    {"局", ""}, {"課", ""}, {"所", ""}, {"署", ""}, {"庁", ""}, {"科", ""},
    {"的", ""}, {"湾", ""}, {"島", ""}, {"者", ""}, {"児", ""},
    {"学", "がく かく"}, {"論", "ろん"}, {"海", "かい"}, {"人", "じん"}, {"国", "こく"},
    {"州", "しゅう"}, {"府", "ふ"}, {"県", "けん"}, {"市", "し"}, {"町", "ちょう まち"},
    {"村", "そん むら"}, {"郡", "ぐん"}, {"群", "ぐん"}, {"軍", "ぐん"}, {"先", "さき"},
    {"前", "まえ ぜん"}, {"後", "あと ご"}, {"中", "ちゅう"}, {"時", "じ"}, {"間", "かん"},
    {"観", "かん"}, {"感", "かん"}, {"巻", "かん"}, {"性", "せい"}, {"製", "せい"},
    {"制", "せい"}, {"権", "けん"}, {"法", "ほう"}, {"場", "じょう"}, {"用", "よう"},
    {"集", "しゅう"}, {"編", "へん"}, {"表", "ひょう"}, {"図", "ず"}, {"語", "ご"},
    {"書", "しょ"}, {"本", "ほん ぼん"}, {"版", "はん ばん"}, {"形", "けい かた"},
    {"方", "かた がた"}, {"型", "かた がた"}, {"物", "ぶつ もの"}, {"済", "すみ ずみ"},
};

bool is_joining_noun_suffix(const YomiData& record) {
    for (const NounSuffix& s : kNounSuffixes) {
        if (record.surface != s.surface) continue;
        if (s.readings.empty()) return true;
        return any_of_texts(s.readings, [&](std::string_view r) { return r == record.reading; });
    }
    return false;
}

}  // namespace

WordReading jword_search(std::string_view word, const DictIndex& dictionary, const DictIndex& gobi,
                         const DictIndex& onyomi, const DictIndex& kunyomi,
                         const DictIndex& bunmyakuizon, const DictIndex& correction,
                         int preceding_class, int mode, bool particle_flag, SearchMemo* memo) {
    const Matcher matcher(dictionary, gobi, onyomi, kunyomi, bunmyakuizon, correction, preceding_class, memo);
    return matcher.search(word, mode, particle_flag);
}

namespace {

// The answers of the word searches of earlier runs, by the searched word and the search's
// arguments. They hold for one set of dictionaries, known by their lookup images (which stay as
// they are while the table holds them), and one number of corrections; for others the table
// starts anew. It keeps two generations of answers: when the newer one is full, it becomes the
// older one and the oldest answers go, and an answer found in the older one is kept again in the
// newer one, so that the words in use stay while the table stays small.
class SharedAnswers {
public:
    struct Answer {
        std::string_view reading;
        int context_flag;
        int tail_count;
        SearchMemo::Stage stage;
    };

    // Serves these dictionaries from now on, and the given number of corrections.
    void serve(const DictIndex* const (&dictionaries)[6], int correction_entries) {
        // Every run asks: the images are compared first, and held only when they change.
        bool same = correction_entries == correction_entries_;
        for (int d = 0; d < 6 && same; ++d) {
            same = &dictionaries[d]->lookup_image() == tag_[d].image.get() && dictionaries[d]->image_slot() == tag_[d].slot;
        }
        if (same) return;
        for (int d = 0; d < 6; ++d) tag_[d] = {dictionaries[d]->image_handle(), dictionaries[d]->image_slot()};
        correction_entries_ = correction_entries;
        newer_.clear();
        older_.clear();
    }

    void forget() {
        newer_.clear();
        older_.clear();
    }

    // The answer kept for word and the search's arguments in one byte (answer_kind), copied into
    // reading and stage; false when there is none.
    bool find(std::string_view word, unsigned what, WordReading& reading, SearchMemo::Stage& stage) {
        const std::uint64_t h = hash(word, what);
        if (const auto k = newer_.find(word, what, h)) {
            copy(newer_.answer(*k), reading, stage);
            return true;
        }
        const auto k = older_.find(word, what, h);
        if (!k) return false;
        copy(older_.answer(*k), reading, stage);
        // Kept again among the newer answers, from the copy: the generations may turn over.
        store(word, what, reading.reading, reading.context_flag, reading.tail_count, stage, h);
        return true;
    }

    void store(std::string_view word, unsigned what, std::string_view reading, int context_flag, int tail_count,
               SearchMemo::Stage stage) {
        store(word, what, reading, context_flag, tail_count, stage, hash(word, what));
    }

private:
    struct Tag {
        std::shared_ptr<const DictionaryImage> image;
        int slot = -1;
    };
    // One generation: the answers one after another in a text (what, word length, reading length,
    // context flag, tail count, stage, word, reading), found through open addressing on their hash.
    // A slot holds a byte of the hash (0: empty) apart from the answer's offset, so that a word
    // that is not there, the most usual search, reads only the small table of those bytes.
    class Generation {
    public:
        std::size_t size() const { return count_; }
        void clear() {
            text_.clear();
            count_ = 0;
            std::fill(tags_.begin(), tags_.end(), 0);
        }
        // The offset of the answer in the text; none when there is none.
        std::optional<std::size_t> find(std::string_view word, unsigned what, std::uint64_t h) const {
            if (tags_.empty()) return std::nullopt;
            const unsigned char tag = tag_of(h);
            for (std::size_t s = h & (tags_.size() - 1);; s = (s + 1) & (tags_.size() - 1)) {
                const unsigned char t = tags_[s];
                if (t == 0) return std::nullopt;
                if (t != tag) continue;
                const std::size_t at = offsets_[s];
                if (static_cast<unsigned char>(text_[at]) == what &&
                    std::string_view(text_).substr(at + kHeader, static_cast<unsigned char>(text_[at + 1])) == word)
                    return at;
            }
        }
        Answer answer(std::size_t at) const {
            const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text_[at + i]); };
            return {std::string_view(text_).substr(at + kHeader + byte(1), byte(2)), byte(3), byte(4),
                    static_cast<SearchMemo::Stage>(byte(5))};
        }
        void add(std::string_view word, unsigned what, const Answer& a, std::uint64_t h) {
            if (tags_.empty()) {
                tags_.assign(2 * SearchMemo::kSharedAnswersPerGeneration, 0);
                offsets_.assign(tags_.size(), 0);
            }
            const std::size_t at = text_.size();
            const unsigned char header[kHeader] = {
                static_cast<unsigned char>(what), static_cast<unsigned char>(word.size()),
                static_cast<unsigned char>(a.reading.size()), static_cast<unsigned char>(a.context_flag),
                static_cast<unsigned char>(a.tail_count), static_cast<unsigned char>(a.stage)};
            text_.append(reinterpret_cast<const char*>(header), kHeader);
            text_.append(word);
            text_.append(a.reading);
            ++count_;
            std::size_t s = h & (tags_.size() - 1);
            while (tags_[s] != 0) s = (s + 1) & (tags_.size() - 1);
            tags_[s] = tag_of(h);
            offsets_[s] = static_cast<std::uint32_t>(at);
        }
        void swap(Generation& other) {
            text_.swap(other.text_);
            std::swap(count_, other.count_);
            tags_.swap(other.tags_);
            offsets_.swap(other.offsets_);
        }

    private:
        static constexpr std::size_t kHeader = 6;
        // The top byte of the hash, never 0 (the slots take their place from the low bits).
        static unsigned char tag_of(std::uint64_t h) {
            const auto top = static_cast<unsigned char>(h >> 56);
            return top == 0 ? 1 : top;
        }
        std::string text_;
        std::size_t count_ = 0;
        std::vector<unsigned char> tags_;    // per slot: the answer's byte of the hash; 0: empty
        std::vector<std::uint32_t> offsets_;  // per slot: the answer's offset in the text
    };

    static void copy(const Answer& a, WordReading& reading, SearchMemo::Stage& stage) {
        reading.reading.assign(a.reading);
        reading.context_flag = a.context_flag;
        reading.tail_count = a.tail_count;
        stage = a.stage;
    }

    // Eight bytes of the word at a step: the table is asked for every candidate of a run.
    static std::uint64_t hash(std::string_view word, unsigned what) {
        constexpr std::uint64_t kPrime = 0x9E3779B97F4A7C15ull;
        std::uint64_t h = (0xCBF29CE484222325ull ^ what) + word.size() * 0xC2B2AE3D27D4EB4Full;
        const auto mix = [&h](std::uint64_t w) {
            h = (h ^ w) * kPrime;
            h ^= h >> 32;
        };
        std::size_t i = 0;
        for (; i + 8 <= word.size(); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, word.data() + i, 8);
            mix(w);
        }
        if (i < word.size()) {
            std::uint64_t w = 0;
            for (unsigned shift = 0; i < word.size(); ++i, shift += 8) w |= std::uint64_t{static_cast<unsigned char>(word[i])} << shift;
            mix(w);
        }
        h *= 0xD6E8FEB86659FD93ull;
        return h ^ (h >> 29);
    }

    void store(std::string_view word, unsigned what, std::string_view reading, int context_flag, int tail_count,
               SearchMemo::Stage stage, std::uint64_t h) {
        // Only what one byte holds (every answer of the search does).
        if (word.size() > 0xFF || reading.size() > 0xFF || context_flag < 0 || context_flag > 0xFF ||
            tail_count < 0 || tail_count > 0xFF)
            return;
        if (newer_.size() >= SearchMemo::kSharedAnswersPerGeneration) {
            older_.swap(newer_);
            newer_.clear();
        }
        newer_.add(word, what, Answer{reading, context_flag, tail_count, stage}, h);
    }

    Tag tag_[6];
    int correction_entries_ = -1;
    Generation newer_;
    Generation older_;
};

SharedAnswers& shared_answers() {
    static thread_local SharedAnswers answers;
    return answers;
}

// A search's arguments in one byte: the class, the mode, the flag, and whether the answer is the
// word mode's answer without the particle flag together with the rules' stage.
unsigned answer_kind(int preceding_class, int mode, bool particle_flag, bool staged) {
    return (static_cast<unsigned>(preceding_class) & 0x0Fu) << 4 | (static_cast<unsigned>(mode) & 0x03u) << 2 |
           (particle_flag ? 2u : 0u) | (staged ? 1u : 0u);
}

}  // namespace

SearchMemo::SearchMemo(const DictIndex& dictionary, const DictIndex& gobi, const DictIndex& onyomi,
                       const DictIndex& kunyomi, const DictIndex& bunmyakuizon, const DictIndex& correction,
                       std::string_view text, const ReadableSpans* readable)
    : dictionaries_{&dictionary, &gobi, &onyomi, &kunyomi, &bunmyakuizon, &correction}, endings_(gobi),
      text_(text), readable_(readable), shares_answers_(true), correction_entries_(correction_entry_count()) {
    shared_answers().serve(dictionaries_, correction_entries_);
}

void SearchMemo::restart(std::string_view text, const ReadableSpans* readable) {
    endings_.clear();
    text_ = text;
    readable_ = readable;
    searches_.clear();
    tails_.clear();
    placed_searches_.clear();
    staged_.clear();
    placed_staged_.clear();
    placed_tails_.clear();
    shares_answers_ = true;
    correction_entries_ = correction_entry_count();
    shared_answers().serve(dictionaries_, correction_entries_);
}

void forget_shared_search_answers() { shared_answers().forget(); }

bool SearchMemo::shares_answers() const {
    // A memo made before the corrections were loaded (or another memo made since for other
    // dictionaries) no longer shares the table.
    return shares_answers_ && correction_entry_count() == correction_entries_;
}

bool SearchMemo::may_be_key(const DictIndex& index, std::string_view word) const {
    // Only the main dictionary: it is far larger than the caches, while the small ones answer a
    // lookup from them.
    if (readable_ == nullptr || &index != dictionaries_[0]) return true;
    const std::int64_t at = place_of(word);
    if (at < 0) return true;
    return readable_->may_be_key(0, static_cast<std::size_t>(at), word.size());
}

bool SearchMemo::may_read_plain(std::string_view word) const {
    if (readable_ == nullptr) return true;
    const std::int64_t at = place_of(word);
    return at < 0 || readable_->may_read_plain_bytes(static_cast<std::size_t>(at), word.size());
}

std::int64_t SearchMemo::place_of(std::string_view word) const {
    if (text_.empty() || word.empty()) return -1;
    const auto start = reinterpret_cast<std::uintptr_t>(text_.data());
    const auto at = reinterpret_cast<std::uintptr_t>(word.data());
    if (at < start || at - start > text_.size() || word.size() > text_.size() - (at - start)) return -1;
    return static_cast<std::int64_t>(at - start);
}

std::uint64_t SearchMemo::place_key(std::int64_t offset, std::string_view word, int preceding_class, int mode,
                                    bool particle_flag) {
    // Words are shorter than 256 bytes; classes and modes are small numbers.
    return (static_cast<std::uint64_t>(offset) << 24) | ((word.size() & 0xFFu) << 16) |
           ((static_cast<std::uint64_t>(preceding_class) & 0xFFu) << 8) |
           ((static_cast<std::uint64_t>(mode) & 0x7Fu) << 1) | (particle_flag ? 1u : 0u);
}

bool SearchMemo::serves(const DictIndex& dictionary, const DictIndex& gobi, const DictIndex& onyomi,
                        const DictIndex& kunyomi, const DictIndex& bunmyakuizon,
                        const DictIndex& correction) const {
    return dictionaries_[0] == &dictionary && dictionaries_[1] == &gobi && dictionaries_[2] == &onyomi &&
           dictionaries_[3] == &kunyomi && dictionaries_[4] == &bunmyakuizon && dictionaries_[5] == &correction;
}

const std::string& SearchMemo::key(std::string_view word, int preceding_class, int mode, bool particle_flag) {
    key_.assign(word);
    key_ += static_cast<char>(preceding_class);
    key_ += static_cast<char>(mode);
    key_ += static_cast<char>(particle_flag ? 1 : 0);
    return key_;
}

template <typename T>
T* SearchMemo::find_kept(PlacedTable<T>& placed, ByBytes<T>& by_bytes, std::string_view word, int preceding_class,
                         int mode, bool particle_flag) {
    if (const std::int64_t at = place_of(word); at >= 0 && word.size() < 256)
        return placed.find(place_key(at, word, preceding_class, mode, particle_flag));
    const auto found = by_bytes.find(std::string_view(key(word, preceding_class, mode, particle_flag)));
    return found != by_bytes.end() ? &found->second : nullptr;
}

template <typename T>
T& SearchMemo::keep_in(PlacedTable<T>& placed, ByBytes<T>& by_bytes, std::string_view word, int preceding_class,
                       int mode, bool particle_flag, T answer) {
    if (const std::int64_t at = place_of(word); at >= 0 && word.size() < 256) {
        const auto [entry, added] = placed.try_emplace(place_key(at, word, preceding_class, mode, particle_flag));
        if (added) *entry = std::move(answer);
        return *entry;
    }
    return by_bytes.emplace(key(word, preceding_class, mode, particle_flag), std::move(answer)).first->second;
}

template <typename T>
T& SearchMemo::keep_new(PlacedTable<T>& placed, ByBytes<T>& by_bytes, std::string_view word, int preceding_class,
                        int mode, bool particle_flag, T answer) {
    if (const std::int64_t at = place_of(word); at >= 0 && word.size() < 256) {
        T* entry = placed.emplace_new(place_key(at, word, preceding_class, mode, particle_flag));
        *entry = std::move(answer);
        return *entry;
    }
    return by_bytes.emplace(key(word, preceding_class, mode, particle_flag), std::move(answer)).first->second;
}

const WordReading* SearchMemo::find(std::string_view word, int preceding_class, int mode, bool particle_flag) {
    const WordReading* known = find_kept(placed_searches_, searches_, word, preceding_class, mode, particle_flag);
    if (known != nullptr || !shares_answers()) return known;
    WordReading shared;
    Stage stage = Stage::NONE;
    if (!shared_answers().find(word, answer_kind(preceding_class, mode, particle_flag, false), shared, stage))
        return nullptr;
    return &keep_new(placed_searches_, searches_, word, preceding_class, mode, particle_flag, std::move(shared));
}

SearchMemo::Tails& SearchMemo::tails(std::string_view window) {
    // A window inside the text is answered with the longest window that ends where it ends: an
    // entry depends only on the bytes it covers, and the words that end at one place share them.
    if (const std::int64_t at = place_of(window); at >= 0) {
        const std::size_t end = static_cast<std::size_t>(at) + window.size();
        const auto [entry, added] = placed_tails_.try_emplace(end);
        if (added) {
            const std::size_t longest = std::min(kMaxTailBytes, end);
            entry->bytes = text_.substr(end - longest, longest);
        }
        return *entry;
    }
    // The map's nodes stay in place, so the window may point into its own key.
    const auto [entry, added] = tails_.try_emplace(std::string(window));
    if (added) entry->second.bytes = entry->first;
    return entry->second;
}

const std::string* SearchMemo::tail_accepted(Tails& tails, std::size_t k) {
    const std::size_t n = 2 * (k + 1);
    if (k >= tails.state.size() || n > tails.bytes.size()) return nullptr;
    if (tails.state[k] == 0) {
        // Each tail of the run is checked once here, so the check needs no memo of its own.
        tails.state[k] =
            check_inflection_ending_suffix(tails.bytes, n, tails.readings[k], endings_.gobi(), tails.failed) ? 1 : 2;
    }
    return tails.state[k] == 1 ? &tails.readings[k] : nullptr;
}

const WordReading& SearchMemo::store(std::string_view word, int preceding_class, int mode, bool particle_flag,
                                     WordReading answer) {
    if (shares_answers()) {
        shared_answers().store(word, answer_kind(preceding_class, mode, particle_flag, false), answer.reading,
                               answer.context_flag, answer.tail_count, Stage::NONE);
    }
    return keep(word, preceding_class, mode, particle_flag, std::move(answer));
}

const WordReading& SearchMemo::keep(std::string_view word, int preceding_class, int mode, bool particle_flag,
                                    WordReading answer) {
    return keep_in(placed_searches_, searches_, word, preceding_class, mode, particle_flag, std::move(answer));
}

const SearchMemo::StagedReading* SearchMemo::find_staged(std::string_view word, int preceding_class) {
    const StagedReading* known = find_kept(placed_staged_, staged_, word, preceding_class, kSearchWord, false);
    if (known != nullptr || !shares_answers()) return known;
    StagedReading shared;
    if (!shared_answers().find(word, answer_kind(preceding_class, kSearchWord, false, true), shared.reading,
                               shared.stage))
        return nullptr;
    return &keep_new(placed_staged_, staged_, word, preceding_class, kSearchWord, false, std::move(shared));
}

const SearchMemo::StagedReading& SearchMemo::store_staged(std::string_view word, int preceding_class,
                                                          StagedReading answer) {
    if (shares_answers()) {
        shared_answers().store(word, answer_kind(preceding_class, kSearchWord, false, true), answer.reading.reading,
                               answer.reading.context_flag, answer.reading.tail_count, answer.stage);
    }
    return keep_staged(word, preceding_class, std::move(answer));
}

const SearchMemo::StagedReading& SearchMemo::keep_staged(std::string_view word, int preceding_class,
                                                         StagedReading answer) {
    return keep_in(placed_staged_, staged_, word, preceding_class, kSearchWord, false, std::move(answer));
}

bool reading_holds_okurigana(const DictIndex& dictionary, std::string_view stem, std::string_view stem_reading,
                             std::string_view tail) {
    if (stem.size() < 2 || tail.size() < 2 || sjis_char_class(stem.substr(stem.size() - 2)) != kClassKanji ||
        sjis_char_class(tail) != kClassHiragana)
        return false;
    const std::string_view kana = tail.substr(0, 2);
    const std::string plain = without_separators(stem_reading);
    if (!plain.ends_with(kana)) return false;
    const auto whole = dictionary.find(std::string(stem) + std::string(kana));
    return whole && without_separators(*whole) == plain;
}

bool ends_in_word_of_other_reading(const DictIndex& dictionary, std::string_view stem, std::string_view stem_reading,
                                   std::string_view tail) {
    if (stem.size() < 6 || tail.size() < 2 || sjis_char_class(tail) != kClassHiragana) return false;
    const std::string plain = without_separators(stem_reading);
    for (std::size_t k = 4; k <= 8 && k < stem.size(); k += 2) {
        const std::string_view end = stem.substr(stem.size() - k);
        if (!is_all_kanji(end) || sjis_char_len(stem, stem.size() - k) != 2) break;
        const auto whole = dictionary.find(std::string(end) + std::string(tail.substr(0, 2)));
        if (!whole) continue;
        std::string word_reading = without_separators(*whole);
        if (!word_reading.ends_with(tail.substr(0, 2))) continue;
        word_reading.resize(word_reading.size() - 2);
        if (!plain.ends_with(word_reading)) return true;
    }
    return false;
}

int mecab_word_reading(int first, int end, std::string& reading, YomiArray& records, int count) {
    reading.clear();
    const int held = std::min(count, static_cast<int>(records.size()));
    if (held <= 0 || first < 0 || first >= end || end > held) return 0;
    const auto at = [&](int k) -> YomiData& { return records[static_cast<std::size_t>(k)]; };
    const int span = end - first;
    if (at(first).kind < 1 || at(first).kind > kKindPrefix) return 0;
    if (end < held && at(end).kind == kKindContinuation) return 0;
    // Most spans hold a second content morpheme, which the walk below turns away. Where the first
    // record is no prefix nothing is merged, so that walk may go first, before the tests of texts.
    if (at(first).kind != kKindPrefix) {
        const int first_kind = at(first).kind;
        for (int j = first + 1; j < end; ++j) {
            const int kind = at(j).kind;
            if (kind >= kKindAuxiliary && kind != kKindCompoundParticle) continue;
            // A noun suffix after a noun and a サ変 verb after a noun or adverb may join: the whole
            // test decides.
            if ((kind == kKindNounSuffix && first_kind <= kKindNounLast) ||
                (kind == kKindSuruVerb && (first_kind == 5 || first_kind == 17)))
                break;
            return 0;
        }
    }
    // と言う / となる at the end of a span belong to the next word.
    if (span >= 3 && at(end - 3).surface == "と" &&
        ((at(end - 2).surface == "い" && at(end - 1).surface == "う") ||
         (at(end - 2).surface == "な" && at(end - 1).surface == "る"))) {
        return 0;
    }
    if (is_small_kana(at(first).surface)) return 0;
    if (span >= 10) {
        bool has_particle = false;
        for (int k = first + 1; k < end; ++k) has_particle = has_particle || at(k).kind == kKindParticle;
        if (!has_particle) return 0;
    }
    // A numeral before its counter is the numeral rules' to read (三本 さんぼん, 十分 じゅっぷん):
    // MeCab reads the counter out of the numeral's sound change (約|三|本 ほん, 十|分間 ふんかん).
    for (int k = first; k + 1 < end; ++k) {
        if (at(k).kind == kKindNumeral && is_kanji_numeral(at(k).surface) && is_kanji(at(k + 1).surface) &&
            !is_kanji_numeral(at(k + 1).surface)) {
            return 0;
        }
    }
    // A count before a noun makes no compound with it: a suffix that MeCab reads voiced after a
    // numeral's つ (二つ|袋 ぶくろ) is the noun of its own.
    for (int k = first + 2; k < end; ++k) {
        if (at(k).kind == kKindContinuation && at(k).extra_values[0] == 1 && at(k - 1).surface == "つ" &&
            is_kanji_numeral(at(k - 2).surface) && is_kanji(at(k).surface) && starts_voiced(at(k).reading)) {
            return 0;
        }
    }
    int walk = first + 1;
    if (at(first).kind == kKindPrefix && span >= 3) {
        at(first).kind = at(first + 1).kind;
        at(first + 1).kind = kKindContinuation;
        walk = first + 2;
    }
    const int first_kind = at(first).kind;
    int suru_verb = -1;  // the サ変 record after a noun or adverb, read as a word of its own
    for (int j = walk; j < end; ++j) {
        const int kind = at(j).kind;
        if (j == first + 2 && first_kind == kKindPreNoun && kind == kKindParticle &&
            (at(first).surface == "こ" || at(first).surface == "そ") && at(first + 1).surface == "の") {
            return 0;
        }
        if (kind == kKindCompoundParticle) return 0;
        if (kind == kKindNounSuffix && first_kind <= kKindNounLast &&
            (at(j - 1).kind <= kKindNounSuffix || at(j - 1).kind == kKindContinuation) &&
            is_joining_noun_suffix(at(j))) {
            continue;
        }
        if (kind >= kKindAuxiliary) continue;
        if (suru_verb < 0 && (first_kind == 5 || first_kind == 17) && kind == kKindSuruVerb) {
            bool rest_ok = true;
            for (int k = j + 1; k < end; ++k) {
                rest_ok = rest_ok && at(k).kind >= kKindAuxiliary && at(k).kind != kKindCompoundParticle;
            }
            if (rest_ok) {
                suru_verb = j;
                continue;
            }
        }
        return 0;
    }
    for (int k = first; k < end; ++k) {
        if (k > first) {
            const bool blank = suru_verb >= 0 ? k == suru_verb : at(k).kind < kKindNounSuffix;
            if (blank) {
                reading += ' ';
            } else if (is_kanji(at(k - 1).surface)) {
                reading += '_';
            }
        }
        // A digit reads as itself, as the numeral rules read it (９センチ ９せんち): MeCab's kana for
        // it (きゅう) would shift the readings of the characters after it.
        if (is_fullwidth_digit(at(k).surface)) {
            reading += at(k).surface;
            continue;
        }
        if (suru_verb < 0 && k + 2 < end && at(k).surface == "と" && at(k).kind == kKindParticle &&
            at(k + 1).surface == "い" && at(k + 1).kind == kKindContinuation &&
            at(k + 2).surface == "う" && at(k + 2).kind == kKindContinuation) {
            reading += "と いう";
            k += 2;
            continue;
        }
        reading += at(k).reading;
    }
    return static_cast<int>(reading.size());
}

// ---- Character helpers ----

bool is_katakana_word_suffix(std::string_view ch) {
    static const CharSet suffixes = [] {
        std::string list;
        for (const KatakanaSuffix& k : kKatakanaSuffixes) list += k.kanji;
        return CharSet(list);
    }();
    return ch.size() == 2 && suffixes.has_first(ch);
}

int punctuation_class(std::string_view text) {
    if (text.empty()) return 0;
    const auto b = static_cast<unsigned char>(text[0]);
    if (sjis_char_len(text, 0) == 1) {
        if (b >= '0' && b <= '9') return 5;
        switch (b) {
            case ',': case ':': return 1;
            case '.': case '!': case '?': return 2;
            case '(': case '<': case '[': case '{': case '`': return 3;
            case ')': case '>': case ']': case '}': case '\'': return 4;
            default: return 0;
        }
    }
    // Two-byte characters by their code: every candidate word is tested, so the lists are laid out
    // once as a table.
    static const std::array<unsigned char, 0x10000> kTwoByteClasses = [] {
        std::array<unsigned char, 0x10000> table{};
        const std::string_view lists[] = {"、，・―─…‥：", "。．！？", "‘“（〔［｛〈《「『【＜≪",
                                          "’”）〕］｝〉》」』】＞≫", "０１２３４５６７８９"};
        for (unsigned char c = 1; c <= 5; ++c) {
            const std::string_view list = lists[c - 1];
            for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
                unsigned char& entry =
                    table[(static_cast<unsigned char>(list[i]) << 8) | static_cast<unsigned char>(list[i + 1])];
                if (entry == 0) entry = c;  // the first list that holds a character decides
            }
        }
        return table;
    }();
    if (text.size() < 2) return 0;
    return kTwoByteClasses[(b << 8) | static_cast<unsigned char>(text[1])];
}

bool is_trailing_punctuation(std::string_view text) {
    const int c = punctuation_class(text);
    return c == 1 || c == 2 || c == 4;
}

bool digits_to_ascii(std::string_view text, std::string& digits) {
    digits.clear();
    for (std::size_t p = 0; p < text.size() && punctuation_class(text.substr(p)) == 5;) {
        if (is_fullwidth_digit(text.substr(p))) {
            digits += static_cast<char>('0' + (static_cast<unsigned char>(text[p + 1]) - 0x4F));
            p += 2;
        } else {
            digits += text[p++];
        }
    }
    return !digits.empty();
}

int split_number_prefix(std::string_view word, std::string& prefix) {
    prefix.clear();
    if (word.size() < 2 || word.size() > 255) return -1;
    std::size_t n = 0;
    if (word.starts_with("♯Ｍ")) {
        n = 4;
    } else if (word[0] == ' ') {
        n = 1;
    } else {
        while (n + 1 < word.size() && word[n] >= '0' && word[n] <= '9') ++n;
    }
    if (word.substr(n) != "次") return -1;
    if (word[0] != ' ') prefix.assign(word.substr(0, n));
    return static_cast<int>(n);
}

bool mask_digit_runs(std::string_view word, std::string& masked, std::vector<std::string>& runs) {
    masked.clear();
    runs.clear();
    for (std::size_t p = 0; p < word.size();) {
        if (!is_fullwidth_digit(word.substr(p))) {
            const std::size_t n = sjis_char_len(word, p);
            masked.append(word.substr(p, n));
            p += n;
            continue;
        }
        if (runs.size() == 5) return false;
        std::string run;
        while (p < word.size() && is_fullwidth_digit(word.substr(p))) {
            run.append(word.substr(p, 2));
            p += 2;
        }
        runs.push_back(std::move(run));
        masked += "ＮＵＭ";
    }
    return true;
}

bool widen_halfwidth_char(std::string& text, std::size_t pos) {
    // Full-width counterparts of the bytes 0xA1 to 0xDF, in order.
    static constexpr std::string_view kWide =
        "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ"
        "マミムメモヤユヨラリルレロワン゛゜";
    static_assert(kWide.size() == 2 * (0xDF - 0xA1 + 1));
    if (pos >= text.size()) return false;
    const auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0xA1 || b > 0xDF) return false;
    text.replace(pos, 1, kWide.substr(2 * (b - 0xA1), 2));
    return true;
}

}  // namespace yomi
