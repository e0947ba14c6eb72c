/*
 * Tests of the markup-line layer: token classes, text units, reading and rewriting ruby elements,
 * and process_markup_line, whose optional phrases output lists the runs handed to the reading
 * passes. The existing-ruby tests pair extract_existing_rubies, which strips rubies to their bases
 * and records them, with restore_existing_rubies, which puts them back into annotated text. The
 * English-word test fills the global dictionaries() with correction entries and resets them at
 * each step and at the end, so no entries outlast it. The other tests build their AnnotationRun
 * locally.
 */
#include "annotator/app/markup_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annotator/app/annotation_run.h"
#include "annotator/app/run_annotation.h"
#include "annotator/reading/dictionaries.h"

namespace yomi {
namespace {

// The plain ruby form without attributes, the form that the restore and plain functions write for
// rubies without a class.
std::string ruby(const std::string& base, const std::string& reading) {
    return "<ruby><rb>" + base + "</rb><rt>" + reading + "</rt></ruby>";
}

// The text runs that the phrases pass finds in a segment, one a line.
std::string phrases_of(const std::string& segment, AnnotationMode mode = AnnotationMode::RUBY) {
    // The fourth argument is false, so existing rubies keep their markup without a level class
    // (compare LevelZeroRubyAndUnchangedMarkup); only the phrases are returned and the rewritten
    // copy is dropped.
    AnnotationRun run;
    std::string phrases;
    std::string s = segment;
    process_markup_line(s, false, mode, false, run, &phrases);
    return phrases;
}

TEST(ClassifyToken, Kinds) {
    struct Case {
        std::string text;
        std::size_t pos;
        int kind;
        std::size_t end;
    };
    const std::string formula = "<mblock><munit>x</munit></mblock>漢";
    // 漢 takes two bytes in CP932, so a formula token ends right after </mblock>.
    const Case cases[] = {
        {formula, 0, 1, formula.size() - 2},
        {"<mblock>x", 0, 1, 9},  // no end tag: to the text's end
        {"漢字", 0, 0, 0},
        {"12ab 漢", 0, 2, 4},
        {"ab12漢", 0, 3, 4},
        {"+12", 0, 4, 0},
        {"x 12", 2, 2, 4},
    };
    for (const Case& c : cases) {
        // end starts at 99, so every case, including the ones expecting end == pos, proves that
        // classify_token writes it.
        std::size_t end = 99;
        EXPECT_EQ(classify_token(c.text, c.pos, end), c.kind) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
}

// next_unit returns the bytes it takes: two for 漢 with count 1, two for the ideographic space with
// count 0, a whole ruby element as one unit whose text is its base (count 2), and a lone '<' as
// one byte with an empty unit.
TEST(NextUnit, CharactersRubiesAndBytes) {
    std::string unit;
    int count = -1;
    const std::string text = "漢　" + ruby("東京", "とうきょう") + "<";
    EXPECT_EQ(next_unit(text, 0, unit, count), 2u);
    EXPECT_EQ(unit, "漢");
    EXPECT_EQ(count, 1);
    EXPECT_EQ(next_unit(text, 2, unit, count), 2u);
    EXPECT_EQ(count, 0);  // the ideographic space does not count
    EXPECT_EQ(next_unit(text, 4, unit, count), ruby("東京", "とうきょう").size());
    EXPECT_EQ(unit, "東京");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(next_unit(text, text.size() - 1, unit, count), 1u);
    EXPECT_EQ(unit, "");
    EXPECT_EQ(count, 0);
}

TEST(ExistingRubies, ExtractAndRestore) {
    std::string s = "東京" + ruby("駅", "えき") + "前";
    std::vector<ExistingRuby> table;
    extract_existing_rubies(s, table);
    EXPECT_EQ(s, "東京駅前");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].base, "駅");
    EXPECT_EQ(table[0].reading, "えき");
    // The index counts characters, not bytes: 東京 is four bytes in CP932 but gives index 2.
    EXPECT_EQ(table[0].index, 2);

    // The annotated text gets the document's own ruby back, also where a generated ruby covered it.
    std::string annotated = ruby("東", "とう") + ruby("京", "きょう") + ruby("駅", "えきx") + ruby("前", "まえ");
    // With false the generated ruby that covers 駅 is replaced by the document's own, so its
    // reading えきx becomes えき.
    restore_existing_rubies(annotated, table, false, AnnotationMode::WORD_SEGMENTATION);
    EXPECT_EQ(annotated, ruby("東", "とう") + ruby("京", "きょう") + ruby("駅", "えき") + ruby("前", "まえ"));
    std::string grouped = ruby("東京駅", "とうきょうえき") + "前";
    // With true, a generated ruby that spans 東京駅 is dropped to plain text and only 駅 gets the
    // document's ruby, marked ruby_level_0.
    restore_existing_rubies(grouped, table, true, AnnotationMode::WORD_SEGMENTATION);
    EXPECT_EQ(grouped, "東京<ruby class=\"ruby_level_0\"><rb>駅</rb><rt>えき</rt></ruby>前");

    // In the kana document its reading follows the long-vowel rule.
    std::string u = "東京";
    std::vector<ExistingRuby> tokyo = {{"東京", "とうきょう", 0}};
    // In HIRAGANA mode the reading とうきょう is written with long-vowel marks as とーきょー.
    restore_existing_rubies(u, tokyo, false, AnnotationMode::HIRAGANA);
    EXPECT_EQ(u, ruby("東京", "とーきょー"));
}

TEST(ExistingRubies, OneBadRubyKeepsThemAll) {
    // The second ruby's base starts with a Latin letter and is not taken; then the first is not
    // taken either, and the text stays as it was.
    const std::string original = ruby("駅", "えき") + "と" + ruby("A駅", "えーえき");
    std::string s = original;
    std::vector<ExistingRuby> table;
    extract_existing_rubies(s, table);
    EXPECT_EQ(s, original);
    EXPECT_TRUE(table.empty());
    s = ruby("駅", "えき") + "<ruby><rb>東";  // a marker missing
    extract_existing_rubies(s, table);
    EXPECT_EQ(s, ruby("駅", "えき") + "<ruby><rb>東");
    EXPECT_TRUE(table.empty());
}

// read_ruby_element returns true once it finds the element's end; understood is false for markup
// in the base or a missing base; plain only for the single rb/rt form, an empty reading included.
// A reading is the first non-empty rt, trimmed of blanks; bare bases each get the rt that follows
// them.
TEST(RubyElement, FormsAndWhatIsTakenFromThem) {
    struct Case {
        const char* name;
        std::string text;
        bool understood;
        bool plain;
        std::vector<std::pair<std::string, std::string>> pairs;
    } cases[] = {
        {"plain", ruby("漢字", "かんじ"), true, true, {{"漢字", "かんじ"}}},
        {"two readings: the first", "<ruby><rb>字</rb><rt>じ</rt><rt>ji</rt></ruby>", true, false, {{"字", "じ"}}},
        {"empty reading", "<ruby><rb>字</rb><rt></rt></ruby>", true, true, {{"字", ""}}},
        {"a later reading for an empty one", "<ruby><rb>字</rb><rt></rt><rt>じ</rt></ruby>", true, false, {{"字", "じ"}}},
        {"parentheses and blanks", "<ruby> <rb>字</rb> <rp>(</rp><rt> じ </rt><rp>)</rp></ruby>", true, false,
         {{"字", "じ"}}},
        {"a nested ruby gives its base", "<ruby><rb>" + ruby("漢", "かん") + "字</rb><rt>かんじ</rt></ruby>", true, false,
         {{"漢字", "かんじ"}}},
        {"bare bases", "<ruby>漢<rt>かん</rt>字<rt>じ</rt></ruby>", true, false, {{"漢", "かん"}, {"字", "じ"}}},
        {"attributes", "<ruby class=\"c\"><rb>字</rb><rt>じ</rt></ruby>", true, false, {{"字", "じ"}}},
        {"markup in the base", "<ruby><rb><b>字</b></rb><rt>じ</rt></ruby>", false, false, {}},
        {"no base", "<ruby><rt>じ</rt></ruby>", false, false, {}},
    };
    for (const auto& c : cases) {
        // A second ruby follows every case, so r.end must stop at the first element's own </ruby>.
        const std::string text = c.text + ruby("後", "あと");
        RubyElement r;
        ASSERT_TRUE(read_ruby_element(text, 0, r)) << c.name;
        EXPECT_EQ(r.end, c.text.size()) << c.name;  // never past its own end
        EXPECT_EQ(r.understood, c.understood) << c.name;
        EXPECT_EQ(r.plain, c.plain) << c.name;
        if (!c.understood) continue;
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const auto& p : r.pairs) pairs.emplace_back(p.base, p.reading);
        EXPECT_EQ(pairs, c.pairs) << c.name;
    }
    RubyElement r;
    // Without a closing </ruby> there is no element to read.
    EXPECT_FALSE(read_ruby_element("<ruby><rb>字</rb>", 0, r));
    // Deep nesting is not followed (the stack stays small); the element still ends where it does.
    std::string deep;
    for (int k = 0; k < 20000; ++k) deep += "<ruby><rb>";
    deep += "字";
    for (int k = 0; k < 20000; ++k) deep += "</rb><rt>じ</rt></ruby>";
    ASSERT_TRUE(read_ruby_element(deep, 0, r));
    EXPECT_FALSE(r.understood);
    EXPECT_EQ(r.end, deep.size());
    // Nested ruby tags are matched: <ruby><ruby>a</ruby>b</ruby> is 28 bytes, so the end falls
    // just before c.
    EXPECT_EQ(ruby_element_end("<ruby><ruby>a</ruby>b</ruby>c", 0), 28u);
}

// plain_existing_rubies drops rp, splits bare bases into one plain ruby each and leaves an empty
// reading as bare text; rubies with attributes or markup in the base stay unchanged.
TEST(ExistingRubies, KanaModeWritesUnderstoodFormsPlain) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"<ruby><rb>字</rb><rp>(</rp><rt>じ</rt><rp>)</rp></ruby>" + ruby("後", "あと"), ruby("字", "じ") + ruby("後", "あと")},
        {"<ruby>漢<rt>かん</rt>字<rt>じ</rt></ruby>", ruby("漢", "かん") + ruby("字", "じ")},
        {"<ruby><rb>字</rb><rt></rt></ruby>", "字"},  // read like the text around it
        {"<ruby class=\"c\"><rb>字</rb><rt>じ</rt></ruby>", "<ruby class=\"c\"><rb>字</rb><rt>じ</rt></ruby>"},
        {"<ruby><rb><b>字</b></rb><rt>じ</rt></ruby>", "<ruby><rb><b>字</b></rb><rt>じ</rt></ruby>"},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        plain_existing_rubies(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

// Character references are decoded and read with their text, but a reference to 、 ends the run as
// punctuation would, so only 字 is read.
TEST(MarkupLine, MarkupWhoseTextIsNotRead) {
    // The phrases pass shows which runs are read.
    struct Case {
        const char* name;
        std::string segment;
        std::string phrases;
    } cases[] = {
        {"CDATA", "前<![CDATA[漢字]]>後", "前\n後\n"},
        {"comment", "前<!-- 漢字 -->後", "前\n後\n"},
        {"an attribute value", "<b title=\"漢字\">字</b>", "字\n"},
        {"character references", "&#x6F22;&#23383;です", "漢字です\n"},
        {"a reference to a symbol stays", "&#x3001;字", "字\n"},
        {"a ruby inside a ruby's base", "<ruby><rb>" + ruby("漢", "かん") + "字</rb><rt>かんじ</rt></ruby>後", "後\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(phrases_of(c.segment), c.phrases) << c.name;
}

TEST(MarkupLine, RunsThatThePassesRead) {
    struct Case {
        std::string segment;
        AnnotationMode mode;
        std::string phrases;
    };
    // In 1,000円 the 1 is followed by a single-byte comma, not a double-byte character, so it is in
    // no run and only ０００円 is read.
    const Case cases[] = {
        // A digit run that a double-byte character follows is read with the text, in full width.
        {"今年3月です", AnnotationMode::RUBY, "今年３月です\n"},
        {"3月", AnnotationMode::RUBY, "３月\n"},
        {"2024年、1,000円", AnnotationMode::RUBY, "２０２４年\n０００円\n"},
        // Markup content and attribute values are not read.
        {"<span yomi=\"カナ\">漢字</span>", AnnotationMode::RUBY, "漢字\n"},
        {"前<mblock><munit>漢</munit></mblock>後", AnnotationMode::RUBY, "前\n後\n"},
        {"<tex>漢</tex>字", AnnotationMode::RUBY, "字\n"},
        {"<font fontface=\"ＭＳ 明朝\">本文</font>", AnnotationMode::RUBY, "本文\n"},
        {"<img alt=\"図の説明\" src=\"a.png\"/>", AnnotationMode::RUBY, ""},
        {"漢字かな、カタカナ", AnnotationMode::RUBY, "漢字かな\nカタカナ\n"},
        {"漢字　かな", AnnotationMode::RUBY, "漢字\nかな\n"},
        // An existing ruby is stepped over in mode 0, read with its neighbours in modes 1 and 2.
        {"東京" + ruby("駅", "えき") + "前", AnnotationMode::RUBY, "東京\n前\n"},
        {"東京" + ruby("駅", "えき") + "前", AnnotationMode::HIRAGANA, "東京駅前\n"},
        // Page numbers and layers are never read.
        {"<p style=\"ページ番号\">5</p>", AnnotationMode::RUBY, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(phrases_of(c.segment, c.mode), c.phrases) << c.segment;
    }
}

// The fourth argument true gives an existing ruby the ruby_level_0 class, and no phrase is read
// from it.
TEST(MarkupLine, LevelZeroRubyAndUnchangedMarkup) {
    AnnotationRun run;
    std::string phrases;
    std::string s = ruby("駅", "えき");
    process_markup_line(s, false, AnnotationMode::RUBY, true, run, &phrases);
    EXPECT_EQ(s, "<ruby class=\"ruby_level_0\"><rb>駅</rb><rt>えき</rt></ruby>");
    EXPECT_EQ(phrases, "");
}

TEST(MarkupLine, EnglishWordsOfTheCorrectionDictionary) {
    auto& d = dictionaries();
    d.reset();
    // WINDOWS has no entry of its own and is read as windows; the '_' in いー_めーる is not written,
    // and the '.' after e-mail stays outside the ruby.
    d.correction_entries = d.temp_dictionary_index.load_text("Windows\tうぃんどーず\nwindows\tういんどうず\ne-mail\tいー_めーる\n");
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"Windowsを", ruby("Windows", "うぃんどーず") + "を"},
        {"WINDOWS", ruby("WINDOWS", "ういんどうず")},
        {"e-mail.", ruby("e-mail", "いーめーる") + "."},
        {"Linux", "Linux"},
        // Markup, formulas and attribute-bearing spans are never read as English.
        {"<b>Windows</b>", "<b>" + ruby("Windows", "うぃんどーず") + "</b>"},
        {"<mblock><munit>Windows</munit></mblock>", "<mblock><munit>Windows</munit></mblock>"},
        {"<span class=\"Windows\">x</span>", "<span class=\"Windows\">x</span>"},
        {"<char>Windows</char>", "<char>Windows</char>"},
    };
    AnnotationRun run;
    for (const Case& c : cases) {
        std::string s = c.in;
        process_markup_line(s, false, AnnotationMode::RUBY, false, run, nullptr);
        EXPECT_EQ(s, c.out) << c.in;
    }
    // The kana document keeps the reading alone.
    std::string s = "Windowsを";
    // In HIRAGANA mode the word is replaced by its reading alone.
    process_markup_line(s, false, AnnotationMode::HIRAGANA, false, run, nullptr);
    EXPECT_EQ(s, "うぃんどーずを");
    // Corrections of Japanese words only leave every English word as it is; one of them in
    // letters is still found with them.
    for (const auto& [entries, out] : {std::pair<std::string, std::string>{"旭川\tあさひかわ\n", "Windowsを"},
                                       {"旭川\tあさひかわ\nWindows\tうぃんどーず\n", ruby("Windows", "うぃんどーず") + "を"}}) {
        // Reset on each step so the entries of the step before cannot match.
        d.reset();
        d.correction_entries = d.temp_dictionary_index.load_text(entries);
        s = "Windowsを";
        process_markup_line(s, false, AnnotationMode::RUBY, false, run, nullptr);
        EXPECT_EQ(s, out) << entries;
    }
    // Later tests see no correction entries.
    d.reset();
}

TEST(MarkupLine, ManyDigitRunsStayAscii) {
    // Only the first 100 digit runs are widened for the reading; the 101st ends the run, and every
    // widened run is written back as it stood.
    std::string segment;
    // 101 times "1の": the first 100 digits are widened, the 101st ends the run, and the last の
    // forms a run of its own, hence the "\nの\n" at the end.
    for (int i = 0; i < 101; ++i) segment += "1の";
    AnnotationRun run;
    std::string phrases;
    std::string s = segment;
    process_markup_line(s, false, AnnotationMode::RUBY, false, run, &phrases);
    EXPECT_EQ(phrases.find('1'), std::string::npos);
    EXPECT_NE(phrases.find("の１の"), std::string::npos);
    EXPECT_EQ(phrases.substr(phrases.size() - 4), "\nの\n");
    s = segment;
    process_markup_line(s, false, AnnotationMode::RUBY, false, run, nullptr);
    // Widened digits are only read; the written text keeps them in ASCII.
    EXPECT_EQ(s, segment);
}

}  // namespace
}  // namespace yomi
