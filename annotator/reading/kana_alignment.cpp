// Alignment of a kana reading with a text by dynamic programming, and the dictionary checks of a
// kanji's reading that it relies on.
#include "annotator/reading/kana_alignment.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "annotator/reading/char_classes.h"
#include "annotator/reading/numerals.h"

namespace yomi {

namespace {

constexpr int kNotApplicable = 99999;

struct Char {
    std::string_view text;
    int cls;
};

// Splits text into whole characters with their classes.
std::vector<Char> split_chars(std::string_view text) {
    std::vector<Char> chars;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sjis_char_len(text, i);
        chars.push_back({text.substr(i, n), sjis_char_class(text.substr(i, n))});
        i += n;
    }
    return chars;
}

bool is_blank(const Char& c) { return c.text == " "; }
bool hiragana_or_prolonged(int cls) { return cls == kClassHiragana || cls == kClassProlonged; }
// No reading of a character begins with a small kana, ー or ん: a share that does (尾久 おぎ|ゅう,
// 着荷 ちゃ|っか) cuts the reading of its neighbour in two. It costs more than an unknown reading
// and less than leaving a kana unread, so that a path is still found where nothing better exists.
bool begins_no_reading(const Char& c) { return is_small_kana(c.text) || c.cls == kClassProlonged || c.text == "ん"; }
constexpr int kNoReadingStart = 10;

// The voiced or geminate kana and the base kana that a reading in the dictionaries would have.
struct BaseKana {
    std::string_view kana;
    std::string_view bases;  // tried in this order
};
const BaseKana kBaseKana[] = {
    {"っ", "つ"}, {"ば", "は"}, {"ぱ", "は"}, {"び", "ひ"}, {"ぴ", "ひ"}, {"ぶ", "ふ"}, {"ぷ", "ふ"},
    {"べ", "へ"}, {"ぺ", "へ"}, {"ぼ", "ほ"}, {"ぽ", "ほ"}, {"ざ", "さ"}, {"じ", "しち"}, {"ず", "す"},
    {"ぜ", "せ"}, {"ぞ", "そ"}, {"だ", "た"}, {"ぢ", "ち"}, {"づ", "つ"}, {"で", "て"}, {"ど", "と"},
};
// The further sound changes of a kanji inside a word: the k row voiced (声 ごえ) and a geminate of
// く, ち or き (学校 がっ, 一緒 いっ), which never begins a reading.
const BaseKana kShareBaseKana[] = {
    {"っ", "つくちき"}, {"が", "か"}, {"ぎ", "き"}, {"ぐ", "く"}, {"げ", "け"}, {"ご", "こ"},
};

bool known_reading(std::string_view kanji, std::string_view kana, std::string& normalized, const DictIndex& onyomi,
                   const DictIndex& kunyomi, const DictIndex& bunmyakuizon, const DictIndex& unit_table,
                   bool share) {
    normalized.assign(kana);
    auto known = [&](std::string_view k) {
        return reading_in_dictionaries(kanji, k, onyomi, kunyomi, bunmyakuizon, unit_table);
    };
    if (known(kana)) return true;
    if (kanji == "大" && kana == "おー") {
        normalized = "おお";
        return true;
    }
    if ((kanji == "０" || kanji == "〇") && kana != "ぜろ" && kana != "れい" && kana != "れー") return false;

    for (std::size_t p = 0; p + 1 < normalized.size(); p += sjis_char_len(normalized, p)) {
        const std::string_view at = std::string_view(normalized).substr(p, 2);
        if (at == "ー") {
            // A long vowel written ー is う or い in the dictionaries; the choice stays for later positions.
            normalized.replace(p, 2, "う");
            if (known(normalized)) return true;
            normalized.replace(p, 2, "い");
            if (known(normalized)) return true;
            continue;
        }
        // Only the first matching row of a table is tried.
        const auto try_rows = [&](const auto& rows) {
            for (const auto& row : rows) {
                if (at != row.kana) continue;
                std::string base = normalized;
                for (std::size_t b = 0; b < row.bases.size(); b += 2) {
                    base.replace(p, 2, row.bases.substr(b, 2));
                    if (known(base)) return true;
                }
                break;
            }
            return false;
        };
        if (share && p == 0 && at == "っ") continue;
        if (try_rows(kBaseKana) || (share && try_rows(kShareBaseKana))) return true;
    }
    return false;
}

}  // namespace

bool reading_in_dictionaries(std::string_view kanji, std::string_view kana, const DictIndex& onyomi,
                             const DictIndex& kunyomi, const DictIndex& bunmyakuizon, const DictIndex& unit_table) {
    return onyomi.has_pair(kanji, kana) || kunyomi.has_pair(kanji, kana) || bunmyakuizon.has_pair(kanji, kana) ||
           unit_table.has_pair(kanji, kana) || is_numeral_reading(kanji, kana);
}

bool is_known_kanji_reading(std::string_view kanji, std::string_view kana, std::string& normalized,
                            const DictIndex& onyomi, const DictIndex& kunyomi, const DictIndex& bunmyakuizon,
                            const DictIndex& unit_table) {
    return known_reading(kanji, kana, normalized, onyomi, kunyomi, bunmyakuizon, unit_table, false);
}

bool is_known_share_reading(std::string_view kanji, std::string_view kana, std::string& normalized,
                            const DictIndex& onyomi, const DictIndex& kunyomi, const DictIndex& bunmyakuizon,
                            const DictIndex& unit_table) {
    return known_reading(kanji, kana, normalized, onyomi, kunyomi, bunmyakuizon, unit_table, true);
}

int align_kana_to_text(std::string_view kana, std::string_view text, YomiArray& out, const DictIndex& onyomi,
                       const DictIndex& kunyomi, const DictIndex& bunmyakuizon, const DictIndex& unit_table,
                       bool word_shares) {
    out.clear();
    if (kana.empty() || text.empty() || kana.size() > kMaxAlignmentBytes || text.size() > kMaxAlignmentBytes) {
        return 0;
    }
    const std::vector<Char> K = split_chars(kana);
    const std::vector<Char> T = split_chars(text);
    const std::size_t I = K.size();
    const std::size_t J = T.size();
    const std::size_t width = J + 1;
    std::vector<int> D((I + 1) * width, 0);
    std::vector<std::uint8_t> B((I + 1) * width, 0);
    auto at = [width](std::size_t i, std::size_t j) { return i * width + j; };
    std::string normalized;
    auto known = [&](std::string_view kanji, std::string_view reading) {
        return known_reading(kanji, reading, normalized, onyomi, kunyomi, bunmyakuizon, unit_table, word_shares);
    };
    // The bytes of kana characters i-k+1..i (1-based i).
    auto kana_span = [&](std::size_t i, std::size_t k) {
        const char* first = K[i - k].text.data();
        const char* last = K[i - 1].text.data() + K[i - 1].text.size();
        return std::string_view(first, static_cast<std::size_t>(last - first));
    };

    for (std::size_t j = 1; j <= J; ++j) D[at(0, j)] = D[at(0, j - 1)] + 20;
    for (std::size_t i = 1; i <= I; ++i) D[at(i, 0)] = D[at(i - 1, 0)] + (is_blank(K[i - 1]) ? 1 : 20);

    for (std::size_t i = 1; i <= I; ++i) {
        const Char& kc = K[i - 1];
        for (std::size_t j = 1; j <= J; ++j) {
            const Char& tc = T[j - 1];
            const bool kanji_like = tc.cls == kClassKanji || tc.cls == kClassFullwidthAlnum;
            std::array<int, 8> cand;
            cand.fill(kNotApplicable);

            cand[0] = D[at(i - 1, j)] + (is_blank(kc) ? 1 : 20);

            // A candidate that cannot fall below an earlier one is never chosen (ties go to the
            // earlier choice), so the dictionary checks are skipped for it.
            int best_so_far = cand[0];
            static constexpr int kStep[] = {0, 2, 20};
            const int step = kStep[kana_text_char_cost(kc.text, kc.cls, tc.text, tc.cls)];
            cand[1] = D[at(i - 1, j - 1)] + step;
            if (word_shares && kanji_like && begins_no_reading(kc)) {
                cand[1] = D[at(i - 1, j - 1)] + std::max(step, kNoReadingStart);
            } else if (kc.cls == kClassHiragana && kanji_like && step > 0 && D[at(i - 1, j - 1)] < best_so_far &&
                       known(tc.text, kc.text)) {
                cand[1] = D[at(i - 1, j - 1)];
            }
            best_so_far = std::min(best_so_far, cand[1]);

            for (std::size_t k = 2; k <= 6 && k <= i; ++k) {
                const int from = D[at(i - k, j - 1)];
                if (from >= best_so_far) {
                    cand[k] = from + 20;
                    continue;
                }
                int add = 20;
                if (tc.cls == kClassHiragana || tc.cls == kClassKatakana) {
                    add = 100;
                } else {
                    // First kana hiragana, the later ones hiragana or ー (for k = 3 the last one only
                    // decides between two costs).
                    bool kana_ok = K[i - k].cls == kClassHiragana;
                    const std::size_t checked = (k == 3) ? 2 : k;
                    for (std::size_t m = 1; m < checked && kana_ok; ++m) {
                        kana_ok = hiragana_or_prolonged(K[i - k + m].cls);
                    }
                    if (kanji_like && kana_ok) {
                        if (known(tc.text, kana_span(i, k))) {
                            add = 0;
                        } else if (k == 2) {
                            add = 2;
                        } else if (k == 3) {
                            add = hiragana_or_prolonged(K[i - 1].cls) ? 10 : 20;
                        } else {
                            add = 20;
                        }
                        if (word_shares && begins_no_reading(K[i - k])) add = std::max(add, kNoReadingStart);
                    } else if (kanji_like) {
                        add = 20;
                    } else if (k == 2 && tc.cls == kClassIdeographicSpace && is_blank(K[i - 2]) &&
                               is_blank(K[i - 1])) {
                        add = 2;  // an ideographic space read as two blanks
                    } else if (tc.cls == kClassNecSpecial) {
                        bool all_single = true;
                        for (std::size_t m = 0; m < k; ++m) all_single = all_single && K[i - k + m].cls == kClassOther;
                        if (all_single) add = (k == 2) ? 2 : 10;
                    }
                }
                cand[k] = from + add;
                best_so_far = std::min(best_so_far, cand[k]);
            }

            if (kanji_like && (tc.text == "０" || tc.text == "〇")) cand[7] = D[at(i, j - 1)] + 1;

            int best = 0;
            for (int c = 1; c < 8; ++c) {
                if (cand[static_cast<std::size_t>(c)] < cand[static_cast<std::size_t>(best)]) best = c;
            }
            D[at(i, j)] = cand[static_cast<std::size_t>(best)];
            B[at(i, j)] = static_cast<std::uint8_t>(best);
        }
    }

    // Trace back from the end, collecting records last to first.
    YomiArray reversed;
    std::size_t i = I;
    std::size_t j = J;
    while (i > 0 && j > 0) {
        YomiData r;
        r.reading_source = 0;
        const int choice = B[at(i, j)];
        if (choice >= 1 && choice <= 6) {
            const auto k = static_cast<std::size_t>(choice);
            r.surface.assign(T[j - 1].text);
            r.reading.assign(kana_span(i, k));
            if (T[j - 1].cls == kClassKanji && known(r.surface, r.reading)) r.reading = normalized;
            i -= k;
            j -= 1;
        } else if (choice == 0) {
            r.reading.assign(K[i - 1].text);
            i -= 1;
        } else {
            r.surface.assign(T[j - 1].text);
            j -= 1;
        }
        reversed.push_back(std::move(r));
    }
    if (i != 0 || j != 0) return 0;
    out.assign(std::make_move_iterator(reversed.rbegin()), std::make_move_iterator(reversed.rend()));
    return static_cast<int>(out.size());
}

}  // namespace yomi
