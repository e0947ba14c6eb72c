// Small reading dictionaries for tests of the word pass and the matching entry, loaded in memory.
// Each is "key TAB value" lines in CP932 (the tests are compiled with CP932 literals).
#pragma once

#include <string>

#include "annotator/reading/dictionaries.h"
#include "annotator/reading/word_pass.h"

namespace yomi::testing {

// Default texts for each in-memory dictionary. A test can copy this struct, change one field and
// hand it to Fixture to vary only that dictionary.
struct FixtureTexts {
    std::string dictionary =
        "私\tわたし\n本\tほん\n学校\tがっ_こう\n東京\tとう_きょう\n読む\tよ_む\n行く\tい_く\n"
        "大学\tだい_がく\n漢字\tかん_じ\n三年\tさん_ねん\n勉強\tべん_きょう\n";
    std::string gobi =
        "は\tは\nを\tを\nが\tが\nに\tに\nで\tで\nと\tと\nの\tの\nへ\tへ\nも\tも\nね\tね\n"
        "し\tし\nます\tます\nました\tました\nです\tです\nでした\tでした\nた\tた\nく\tく\nむ\tむ\nでは\tでは\n";
    std::string onyomi =
        "東\tとう\n京\tきょう\n本\tほん\n学\tがく\n校\tこう\n日\tにち\n大\tだい\n方\tほう\n漢\tかん\n"
        "字\tじ\n年\tねん\n前\tぜん\n";
    std::string kunyomi = "五\tいつ\n本\tもと\n方\tかた\n行\tい\n読\tよ\n";
    std::string bunmyakuizon = "方\tかた\nでは\tでは\n";
    std::string unit_table =
        "、\t、\n。\t。\n．\t.\n「\t「\n」\t」\n（\t（\n）\t）\n.\t.\n0\t0\n1\t1\n2\t2\n3\t3\n4\t4\n5\t5\n"
        "一\tいち\n０\t０\n１\t１\n３\t３\n５\t５\nＡ\tＡ\nＭ\tＭ\nＮ\tＮ\nＵ\tＵ\nＴ\tＴ\nＨ\tＨ\nＫ\tＫ\nU\tU\nS\tS\nB\tB\nと\tと\n日\tにち\n人\tにん\n本\tほん\n前\tまえ\n全\tすべて\n"
        "■\tしかく\nを\tを\nが\tが\nで\tで\nは\tは\nし\tし\nた\tた\nね\tね\n";
    // Left empty by default; it is loaded into temp_dictionary_index.
    std::string correction;
};

struct Fixture {
    ReadingDictionaries dicts;

    // The default argument builds the standard texts. The loaded flag is set only after all seven
    // indexes have been filled.
    explicit Fixture(const FixtureTexts& t = {}) {
        dicts.dictionary_index.load_text(t.dictionary);
        dicts.gobi_index.load_text(t.gobi);
        dicts.onyomi_index.load_text(t.onyomi);
        dicts.kunyomi_index.load_text(t.kunyomi);
        dicts.bunmyakuizon_index.load_text(t.bunmyakuizon);
        dicts.unit_table_index.load_text(t.unit_table);
        dicts.temp_dictionary_index.load_text(t.correction);
        dicts.dictionaries_loaded = true;
    }

    // The word pass over text with the given MeCab records; out holds the records.
    int read(std::string text, YomiArray& out, YomiArray mecab = {}, std::string_view log = "") const {
        // Forwards the log path unchanged, so an empty view writes no log.
        return trans_string(text, out, mecab, dicts.dictionary_index, dicts.gobi_index, dicts.onyomi_index,
                            dicts.kunyomi_index, dicts.bunmyakuizon_index, dicts.unit_table_index,
                            dicts.temp_dictionary_index, log);
    }
};

// MeCab's per-character records from morphemes written "surface/reading/kind", the reading split
// over the characters by "_" (a kana surface may leave its reading out).
inline YomiArray mecab_records(std::string_view morphemes) {
    YomiArray out;
    std::size_t pos = 0;
    while (pos < morphemes.size()) {
        std::size_t end = morphemes.find(' ', pos);
        if (end == std::string_view::npos) end = morphemes.size();
        const std::string_view m = morphemes.substr(pos, end - pos);
        // Skips the blank, so doubled blanks yield an empty morpheme, which the next line ignores.
        pos = end + 1;
        if (m.empty()) continue;
        // The search for the first '/' starts after the first character's bytes, so a surface that
        // is itself '/' stays the surface.
        const std::size_t a = m.find('/', sjis_char_len(m, 0));
        const std::size_t b = m.rfind('/');
        const std::string_view surface = m.substr(0, a);
        // Finding no second '/' means the morpheme is "surface/kind". For "学校/がっ_こう/3" the surface
        // is 学校, the reading がっ_こう and the kind 3.
        const std::string_view reading = a == b ? std::string_view() : m.substr(a + 1, b - a - 1);
        // The text after the last '/' must be a number, or std::stoi throws.
        const int kind = std::stoi(std::string(m.substr(b + 1)));
        std::size_t r = 0;
        bool first = true;
        for (std::size_t i = 0; i < surface.size(); i += sjis_char_len(surface, i)) {
            YomiData d;
            d.surface = std::string(surface.substr(i, sjis_char_len(surface, i)));
            if (reading.empty()) {
                d.reading = d.surface;
            } else {
                const std::size_t cut = reading.find('_', r);
                // The last part runs to the end of the reading. A character beyond the parts given
                // gets an empty reading, because r has reached reading.size().
                d.reading = std::string(reading.substr(r, cut == std::string_view::npos ? cut : cut - r));
                r = cut == std::string_view::npos ? reading.size() : cut + 1;
            }
            // Only a morpheme's first character carries its kind; the rest get 25, so 学 is kind 3
            // and 校 is kind 25.
            d.kind = first ? kind : 25;
            first = false;
            out.push_back(d);
        }
    }
    return out;
}

}  // namespace yomi::testing
