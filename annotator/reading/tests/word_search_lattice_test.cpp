/*
 * Tests before_matching_word and before_check_word on small dictionaries loaded from "key\tvalue"
 * text, on a run of Shift_JIS characters with the byte offset of each character, and on optional
 * MeCab records with one record per character. The helper cut walks a run backward from its end,
 * as the word pass does. At each position it takes the searched word that ends there, or the lone
 * character when there is none, and joins words and readings with "/". Case tables cover tie
 * rules, morpheme kinds, suffix readings, candidate starts, MeCab spans, out values, positions
 * outside the run and real sentences. Both sides of each text comparison go through cp932ToUtf8
 * first.
 */
#include "annotator/reading/word_search_lattice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/encoding.h"

namespace yomi {
namespace {

// Small dictionaries written by each test; entries are "key\tvalue" lines.
struct Dictionaries {
    DictIndex dictionary, gobi, onyomi, kunyomi, bunmyakuizon, unit_table, correction;

    // Passes the seven indexes in the order of the fields above; a case fills only the indexes it
    // needs, and the others stay empty.
    LatticeDictionaries view() const {
        return {dictionary, gobi, onyomi, kunyomi, bunmyakuizon, unit_table, correction};
    }
};

// One MeCab morpheme: its surface, the readings of its characters joined by "_", its kind.
struct Morpheme {
    std::string surface;
    std::string readings;
    // The MeCab kind code, given only to the morpheme's first record; records sets the kind of
    // every later character to 25.
    int kind;
};

// Splits text into characters by sjis_char_len, so a character may be one or two bytes. For "山 「",
// the pieces are 山, the blank and 「. An empty text gives no pieces.
std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t p = 0; p < text.size();) {
        const std::size_t n = sjis_char_len(text, p);
        out.emplace_back(text.substr(p, n));
        p += n;
    }
    return out;
}

// MeCab's records as the annotator gives them: one per character, the first of a morpheme with
// its kind, every further one with the continuation kind 25.
YomiArray records(const std::vector<Morpheme>& morphemes) {
    YomiArray out;
    for (const Morpheme& m : morphemes) {
        // Splits readings at each "_". For {"山田", "やま_だ", 2}, 山 gets やま with kind 2 and 田 gets だ
        // with kind 25. Characters beyond the readings get an empty reading, and readings beyond
        // the characters are dropped.
        std::vector<std::string> readings;
        std::string_view rest = m.readings;
        for (std::size_t bar; (bar = rest.find('_')) != std::string_view::npos;
             rest = rest.substr(bar + 1))
            readings.emplace_back(rest.substr(0, bar));
        readings.emplace_back(rest);
        const auto chars = characters(m.surface);
        for (std::size_t k = 0; k < chars.size(); ++k) {
            YomiData d;
            d.surface = chars[k];
            d.reading = k < readings.size() ? readings[k] : "";
            d.kind = k == 0 ? m.kind : 25;
            out.push_back(d);
        }
    }
    return out;
}

// A text run set up as the word pass sets it up.
struct TextRun {
    std::string text;
    // lat holds the byte offset where each character starts, plus the text size, so character k is
    // text[lat[k], lat[k+1]). For "山 「山", lat is {0, 2, 3, 5, 7}, which makes four characters.
    std::vector<int> lat;
    // The MeCab kind of each character, or 0 for every character when the records do not line up
    // with the characters.
    std::vector<int> kinds;
    YomiArray mecab;

    TextRun(std::string t, YomiArray m = {}) : text(std::move(t)), mecab(std::move(m)) {
        for (std::size_t p = 0; p < text.size(); p += sjis_char_len(text, p))
            lat.push_back(static_cast<int>(p));
        lat.push_back(static_cast<int>(text.size()));
        const std::size_t n = lat.size() - 1;
        kinds.assign(n, 0);
        // Records are used only when there is exactly one per character; with any other count the
        // kinds stay 0, but mecab itself is still passed to the view with its own size.
        if (mecab.size() == n)
            for (std::size_t k = 0; k < n; ++k) kinds[k] = mecab[k].kind;
    }

    // The search reaches run.mecab through the view and may rewrite kinds in it (see
    // LookBehindAfterAPrefixMerge), so the TextRun must outlive the view and must not change while
    // the view is in use.
    WordSearchRun view(const Dictionaries& d) {
        return WordSearchRun{text, lat, kinds, mecab, static_cast<int>(mecab.size()), d.view()};
    }
};

// Cuts the whole run from its end as the word pass does: the best word ending at each position,
// or the character alone (in parentheses) where there is none. Words are joined by "/".
std::string cut(const Dictionaries& d, TextRun& run, std::string* readings = nullptr) {
    const WordSearchRun view = run.view(d);
    std::vector<std::string> words;
    std::vector<std::string> word_readings;
    // i counts characters, not bytes. before_matching_word returns how many characters the
    // accepted word spans back from i, or 0 when no word ends there.
    for (int i = view.char_count(); i > 0;) {
        std::string word;
        std::string reading;
        // Reset at each position, because the out values belong only to the candidate accepted at
        // that position.
        int replaceable = 0;
        int tail = 0;
        const int m = before_matching_word(view, i, word, reading, replaceable, tail);
        if (m > 0) {
            // Inserting at the front turns the backward walk into text order.
            words.insert(words.begin(), word);
            word_readings.insert(word_readings.begin(), reading);
            i -= m;
        } else {
            // With no word, the character that ends at boundary i is taken alone, in parentheses
            // and with reading "?". For "さっと" with only と known, each of the three characters
            // comes out alone.
            const std::string c = run.text.substr(run.lat[i - 1], run.lat[i] - run.lat[i - 1]);
            words.insert(words.begin(), "(" + c + ")");
            word_readings.insert(word_readings.begin(), "?");
            --i;
        }
    }
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : "/") + w;
    // Readings are built only when the caller asks for them; otherwise only the words are
    // returned.
    if (readings) {
        readings->clear();
        for (const std::string& r : word_readings) *readings += (readings->empty() ? "" : "/") + r;
    }
    return out;
}

void load(DictIndex& index, const char* lines) { index.load_text(lines); }

struct CutCase {
    const char* what;
    const char* dictionary;  // main dictionary lines
    const char* text;
    std::vector<Morpheme> mecab;
    const char* expected;
    const char* readings = nullptr;  // the words' readings joined by "/", when the case checks them
};

// Each case gets fresh dictionaries, and the ending dictionary always holds ました, which the 行きました
// cases need to confirm their ending. SCOPED_TRACE puts the case's name on every failure inside
// it.
void check_cuts(const std::vector<CutCase>& cases) {
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        Dictionaries d;
        load(d.dictionary, c.dictionary);
        load(d.gobi, "ました\tました\n");
        TextRun run(c.text, records(c.mecab));
        std::string readings;
        EXPECT_EQ(platform::cp932ToUtf8(cut(d, run, &readings)), platform::cp932ToUtf8(c.expected));
        if (c.readings) {
            EXPECT_EQ(platform::cp932ToUtf8(readings), platform::cp932ToUtf8(c.readings));
        }
    }
}

// These cases give no MeCab records, so every kind is 0 and only the dictionary entries and the
// lattice's tie rules decide the cut.
TEST(WordSearchLattice, TieRules) {
    check_cuts({
        {"a word standing alone beats a shorter word with its look-behind",
         "東京\tとう_きょう\n東京都\tとう_きょう_と\n都\tと\n知事\tち_じ\n", "東京都知事", {},
         "東京都/知事"},
        {"with equal scores, one character longer wins", "春\tはる\n春夏\tはる_なつ\n夏秋\tなつ_あき\n秋\tあき\n",
         "春夏秋", {}, "春/夏秋"},
        {"a longer difference: the split into more equal words wins",
         "雪\tゆき\n春夏\tはる_なつ\n春夏秋冬\tしゅん_か_しゅう_とう\n秋冬雪\tあき_ふゆ_ゆき\n", "春夏秋冬雪", {},
         "春夏/秋冬雪"},
        {"a longer difference: the less even split is refused",
         "冬雪\tふゆ_ゆき\n春夏秋\tはる_なつ_あき\n春\tはる\n夏秋冬雪\tなつ_あき_ふゆ_ゆき\n", "春夏秋冬雪", {},
         "春夏秋/冬雪"},
        // The look-behind words 何か, 包丁で, 彼は ... stand for what MeCab's span would give.
        {"か stays with 何 before する", "何\tなに\n何か\tなに_か\nする\tする\nかする\tかする\n", "何かする", {},
         "何か/する"},
        {"で after a tool is the particle", "包丁\tほう_ちょう\n包丁で\tほう_ちょう_で\nできる\tできる\nきる\tきる\n",
         "包丁できる", {}, "包丁で/きる"},
        {"で after 着手 starts できる", "着手\tちゃく_しゅ\n着手で\tちゃく_しゅ_で\nできる\tできる\nきる\tきる\n",
         "着手できる", {}, "着手/できる"},
        {"の after a dictionary word is the particle", "本\tほん\n本の\tほん_の\nため\tため\nのため\tのため\n",
         "本のため", {}, "本の/ため"},
        {"は that starts はなしが wins against the particle rule",
         "彼\tかれ\n彼は\tかれ_は\nなしが\tなしが\nはなしが\tはなしが\n", "彼はなしが", {}, "彼/はなしが"},
        {"は before なれに is the particle", "彼\tかれ\n彼は\tかれ_は\nなれに\tなれに\nはなれに\tはなれに\n",
         "彼はなれに", {}, "彼は/なれに"},
        {"こと after a kanji word ends the search",
         "勉強する\tべん_きょう_する\nこと\tこと\nること\tること\n勉強す\tべん_きょう_す\n", "勉強すること", {},
         "勉強する/こと"},
    });
}

// The records carry kinds 1 (noun), 23 (particle) and 13 (verb); the same dictionary cut two ways
// shows that the morpheme kinds, not the dictionary, settle the tie.
TEST(WordSearchLattice, MorphemeKindsSettleTies) {
    check_cuts({
        {"a candidate that starts with a particle loses to a dictionary word that starts with a verb",
         "家\tいえ\nできる\tできる\nきる\tきる\n", "家できる",
         {{"家", "いえ", 1}, {"で", "で", 23}, {"きる", "き_る", 13}}, "家で/きる"},
        {"a start inside a hiragana morpheme moves to the morpheme's start", "家\tいえ\nきる\tきる\n",
         "家できる", {{"家", "いえ", 1}, {"できる", "で_き_る", 13}}, "家/できる"},
    });
}

// A suffix character comes as a kind-25 record after its noun. The expected reading shows which of
// MeCab's suffix readings are taken and which give way to the usual reading.
TEST(WordSearchLattice, SuffixReadInContext) {
    const char* dict = "世界\tせ_かい\n管理\tかん_り\n会議\tかい_ぎ\n中\tなか\n人\tひと\n";
    // A noun suffix after a noun comes as a continuation of the noun's morpheme (kind 25).
    check_cuts({
        {"MeCab's other suffix reading", dict, "世界中", {{"世界", "せ_かい", 1}, {"中", "じゅう", 25}},
         "世界中", "せ_かい_じゅう"},
        {"MeCab's other suffix reading of 人", dict, "管理人", {{"管理", "かん_り", 5}, {"人", "にん", 25}},
         "管理人", "かん_り_にん"},
        {"MeCab's usual suffix reading", dict, "会議中", {{"会議", "かい_ぎ", 5}, {"中", "ちゅう", 25}},
         "会議中", "かい_ぎ_ちゅう"},
        {"a reading that is not the suffix's stays out", dict, "会議中", {{"会議", "かい_ぎ", 5}, {"中", "なか", 25}},
         "会議中", "かい_ぎ_ちゅう"},
        {"without MeCab the usual suffix reading", dict, "世界中", {}, "世界中", "せ_かい_ちゅう"},
    });
}

// One shared dictionary holds both the long word その方が and the split その + 方が, so the MeCab reading
// of 方 alone decides which of them wins.
TEST(WordSearchLattice, MecabReadingsInContextWeighBeforeALongerWord) {
    const char* dict = "その\tその\nその方が\tそのかた_が\n方\tほう\n方が\tほう_が\nが\tが\n一日\tいち_にち\n日\tひ\n"
                       "一日中\tいち_にち_じゅう\n雨\tあめ\n雨が\tあめ_が\n";
    check_cuts({
        {"MeCab reads その and 方 ほう: the dictionary's その方 そのかた gives way", dict, "その方が",
         {{"その", "そ_の", 19}, {"方", "ほう", 11}, {"が", "が", 23}}, "その/方が", "その/ほう_が"},
        {"where MeCab reads 方 かた the word stays", dict, "その方が",
         {{"その", "そ_の", 19}, {"方", "かた", 11}, {"が", "が", 23}}, "その方が", "そのかた_が"},
        {"without MeCab the longer word", dict, "その方が", {}, "その方が", "そのかた_が"},
        {"also against a longer word that scores higher", "バス\tばす\n行く\tい_く\n行く方が\tゆ_くかた_が\n方が\tほう_が\n",
         "バス行く方が", {{"バス", "ばす", 1}, {"行く", "い_く", 13}, {"方", "ほう", 11}, {"が", "が", 23}},
         "バス/行く/方が", "ばす/い_く/ほう_が"},
        {"before は the longer word stands", "あの\tあの\nあの方は\tあのかた_は\n方は\tほう_は\n",
         "あの方は", {{"あの", "あ_の", 19}, {"方", "ほう", 11}, {"は", "は", 23}}, "あの方は", "あのかた_は"},
        {"a numeral is left to the numeral rules, whatever MeCab reads", dict, "一日", {{"一", "いち", 7}, {"日", "ひ", 8}}, "一日",
         "いち_にち"},
        {"a noun that MeCab joins to the word before it as a suffix keeps its own reading", dict, "一日中雨が",
         {{"一日中", "いち_にち_じゅう", 1}, {"雨", "う", 25}, {"が", "が", 23}}, "一日中/雨が",
         "いち_にち_じゅう/あめ_が"},
    });
}

// No MeCab records here: candidate starts depend on character classes, on っ, on tabs and on
// punctuation within the first five characters.
TEST(WordSearchLattice, StartsOfCandidates) {
    check_cuts({
        {"a katakana word is taken whole", "", "テレビゲーム", {}, "テレビゲーム"},
        {"no word starts with the kana after っ", "と\tと\n", "さっと", {}, "(さ)/(っ)/(と)"},
        {"a tab ends the scan", "山\tやま\n川\tかわ\n", "山\t川", {}, "山/(\t)/川"},
        {"punctuation stops only candidates of more than five characters",
         "、あいうえ\tx\n、かきくけこ\tx\n", "、あいうえ", {}, "、あいうえ"},
        {"a sixth character behind 、 is not reached", "、あいうえ\tx\n、かきくけこ\tx\n", "、かきくけこ", {}, "(、)/(か)/(き)/(く)/(け)/(こ)"},
    });
}

// The second case has three records for four characters, so the TextRun ignores all of them and
// the characters come out alone.
TEST(WordSearchLattice, MecabSpans) {
    check_cuts({
        {"words MeCab gives where the dictionaries know none", "", "山田太郎",
         {{"山田", "やま_だ", 2}, {"太郎", "た_ろう", 2}}, "山田/太郎"},
        {"MeCab's records count only when there is one per character", "", "山田太郎",
         {{"山田", "やま_だ", 2}, {"太", "た", 2}}, "(山)/(田)/(太)/(郎)"},
        {"a MeCab prefix joins the word after it", "茶\tちゃ\n", "お茶", {{"お", "お", 21}, {"茶", "ちゃ", 1}},
         "お茶", "おちゃ"},
        // 行きました is 行き with the ending ました; MeCab puts an auxiliary where the ending starts.
        {"a dictionary word whose long ending MeCab does not confirm gives way to MeCab's word",
         "行き\tい_き\n", "行きました",
         {{"行き", "ゆ_き", 13}, {"まし", "ま_し", 22}, {"た", "た", 22}}, "行きました", "ゆ_きました"},
        {"without MeCab's records the dictionary word stands", "行き\tい_き\n", "行きました",
         {{"行き", "ゆ_き", 13}, {"まし", "ま_し", 22}}, "行きました", "い_きました"},
        {"a word of two kanji before a word that begins with two kanji keeps MeCab's longer word out",
         "国立\tこく_りつ\n大学\tだい_がく\n", "国立大学", {{"国立大学", "こく_りつ_だい_がく", 1}},
         "国立/大学"},
        {"a MeCab word of four kanji takes the dictionaries' reading of its parts",
         "強食\tきょう_しょく\n弱肉\tじゃく_にく\n", "弱肉強食だ",
         {{"弱肉強食", "じゃく_にく_きょう_じき", 1}, {"だ", "だ", 22}}, "弱肉強食だ",
         "じゃく_にく きょう_しょく_だ"},
    });
}

// The out values of a search are those of the candidate it accepted.
TEST(WordSearchLattice, OutValuesBelongToTheAcceptedCandidate) {
    // The dictionary decides whether a look-behind word stands before 秋; kunyomi and bunmyakuizon
    // both hold 春夏秋, and bunmyakuizon is the context-dependent dictionary.
    struct Case {
        const char* dictionary;
        const char* word;
        int replaceable;
    };
    const Case cases[] = {
        // 春夏秋, read from the context-dependent dictionary, is weighed last and refused.
        {"の\tの\nの春夏\tの_はる_なつ\n秋\tあき\n", "秋", 0},
        // Without the look-behind word before 秋 it is accepted, with its context flag.
        {"の\tの\n秋\tあき\n", "春夏秋", 1},
    };
    for (const Case& c : cases) {
        Dictionaries d;
        load(d.dictionary, c.dictionary);
        load(d.kunyomi, "春夏秋\tはる_なつ_あき\n");
        load(d.bunmyakuizon, "春夏秋\tはる_なつ_あき\n");
        TextRun run("の春夏秋");
        const WordSearchRun view = run.view(d);
        std::string word;
        std::string reading;
        // Starting both at -1 shows that the search writes them even when it returns 0 for them.
        int replaceable = -1;
        int tail = -1;
        // Position 4 is the end of the four-character run の春夏秋.
        before_matching_word(view, 4, word, reading, replaceable, tail);
        EXPECT_EQ(platform::cp932ToUtf8(word), platform::cp932ToUtf8(c.word));
        EXPECT_EQ(replaceable, c.replaceable);
        EXPECT_EQ(tail, 0);
    }

    // An ending after a closing bracket stands as a word of its own, marked as a tail.
    Dictionaries d;
    load(d.gobi, "など\tなど\n");
    // ） is known only to the unit table; など is known only to the ending dictionary.
    load(d.unit_table, "）\t）\n");
    TextRun run("）など");
    const WordSearchRun view = run.view(d);
    std::string word;
    std::string reading;
    int replaceable = -1;
    int tail = -1;
    // Position 3 is the end of ）など; the match spans two characters, and tail is 2, the length in
    // characters of the ending.
    EXPECT_EQ(before_matching_word(view, 3, word, reading, replaceable, tail), 2);
    EXPECT_EQ(platform::cp932ToUtf8(word), platform::cp932ToUtf8("など"));
    EXPECT_EQ(platform::cp932ToUtf8(reading), platform::cp932ToUtf8("など"));
    EXPECT_EQ(tail, 2);
    EXPECT_EQ(replaceable, 0);
}

TEST(WordSearchLattice, PositionsOutsideTheRun) {
    Dictionaries d;
    load(d.dictionary, "山\tやま\n");
    TextRun run("山");
    const WordSearchRun view = run.view(d);
    // "kept" shows what position 0 leaves alone: there the search writes nothing and returns 0. At
    // position 2, one past the one-character run, it returns 0 but clears the word.
    std::string word = "kept";
    std::string reading;
    int replaceable = 0;
    int tail = 0;
    EXPECT_EQ(before_matching_word(view, 0, word, reading, replaceable, tail), 0);
    EXPECT_EQ(word, "kept");
    EXPECT_EQ(before_matching_word(view, 2, word, reading, replaceable, tail), 0);
    EXPECT_TRUE(word.empty());
    EXPECT_EQ(before_matching_word(view, 1, word, reading, replaceable, tail), 1);

    // The look-behind at the start of the text and after a blank or a symbol.
    TextRun spaced("山 「山");
    // The blank is one byte, so the run's four characters start at bytes 0, 2, 3 and 5. Positions
    // 0 to 3 are the four characters, and 9 is past the run.
    const WordSearchRun v2 = spaced.view(d);
    EXPECT_EQ(before_check_word(v2, 0, word, reading), 1);
    EXPECT_EQ(before_check_word(v2, 1, word, reading), 1);
    EXPECT_EQ(platform::cp932ToUtf8(word), platform::cp932ToUtf8("山"));
    EXPECT_EQ(before_check_word(v2, 2, word, reading), 0);
    EXPECT_EQ(before_check_word(v2, 3, word, reading), 1);
    EXPECT_TRUE(word.empty());
    EXPECT_EQ(before_check_word(v2, 9, word, reading), 0);
}

// A MeCab span that merges a prefix into the next morpheme changes the records: look-behind
// words found before the merge are found again.
TEST(WordSearchLattice, LookBehindAfterAPrefixMerge) {
    Dictionaries d;
    // The prefix お (kind 21) comes before the noun 茶碗 (kind 1), and 碗 is a kind-25 continuation.
    TextRun run("お茶碗", records({{"お", "お", 21}, {"茶碗", "ちゃ_わん", 1}}));
    const WordSearchRun view = run.view(d);
    std::string word;
    std::string reading;
    // Before the merge, the look-behind at 1 finds お as a word of its own.
    EXPECT_EQ(before_check_word(view, 1, word, reading), 1);
    EXPECT_EQ(platform::cp932ToUtf8(word), platform::cp932ToUtf8("お"));
    int replaceable = 0;
    int tail = 0;
    // Matching the whole run merges the prefix: record 0 takes the noun's kind and record 1
    // becomes a continuation. This changes run.mecab itself, which is why the same look-behind
    // afterwards returns 0.
    EXPECT_EQ(before_matching_word(view, 3, word, reading, replaceable, tail), 3);
    EXPECT_EQ(run.mecab[1].kind, 25);  // お and 茶 are one morpheme now
    EXPECT_EQ(before_check_word(view, 1, word, reading), 0);
}

// Real sentences against the generated dictionaries, cut as a braille reader expects the words.
TEST(WordSearchLattice, RealSentences) {
    const std::filesystem::path dir = NDM_PLUGIN_DIR;
    const char* names[] = {"dictionary.txt", "gobi.txt",         "onyomi.txt",
                           "kunyomi.txt",    "bunmyakuizon.txt", "unit_table.txt"};
    // Skips the test when any of the six files is missing under NDM_PLUGIN_DIR.
    for (const char* name : names)
        if (!std::filesystem::exists(dir / name)) GTEST_SKIP() << "no generated dictionaries in " << dir;
    // Held in statics, so the files are read at most once per process. The correction index is not
    // among the six and stays empty.
    static Dictionaries d;
    static bool loaded = false;
    if (!loaded) {
        DictIndex* indexes[] = {&d.dictionary,   &d.gobi,         &d.onyomi,
                                &d.kunyomi,      &d.bunmyakuizon, &d.unit_table};
        // 6 is the length of both names and indexes, which are matched by position.
        for (std::size_t k = 0; k < 6; ++k) {
            std::string text;
            ASSERT_TRUE(std::filesystem::exists(dir / names[k]));
            // Read in binary so the Shift_JIS bytes reach load_text unchanged.
            std::ifstream in(dir / names[k], std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
            indexes[k]->load_text(std::move(text));
        }
        loaded = true;
    }
    // MeCab's morphemes as the annotator turns them into records (kinds: 1 noun, 5 サ変 noun,
    // 7 numeral, 10 adverbial noun, 13 verb, 14 サ変 verb, 15 dependent verb, 17 adverb,
    // 19 pre-noun adjectival, 22 auxiliary, 23 particle, 25 a suffix joined to the word before).
    struct Case {
        const char* text;
        std::vector<Morpheme> mecab;
        const char* expected;
    };
    const Case cases[] = {
        {"熱が発生した。",
         {{"熱", "ねつ", 1}, {"が", "が", 23}, {"発生", "はっ_せい", 5}, {"し", "し", 14},
          {"た", "た", 22}, {"。", "。", 1}},
         "熱が/発生した/。"},
        {"私は毎朝七時に起きます。",
         {{"私", "わたし", 1}, {"は", "は", 23}, {"毎朝", "まい_あさ", 10}, {"七", "なな", 7},
          {"時", "じ", 25}, {"に", "に", 23}, {"起き", "お_き", 13}, {"ます", "ま_す", 22},
          {"。", "。", 1}},
         "私は/毎朝/七時に/起きます/。"},
        {"駅まで歩いて十分かかる。",
         {{"駅", "えき", 1}, {"まで", "ま_で", 23}, {"歩い", "ある_い", 13}, {"て", "て", 23},
          {"十分", "じゅう_ぶん", 1}, {"かかる", "か_か_る", 13}, {"。", "。", 1}},
         "駅まで/歩いて/十分/かかる/。"},
        {"この道をまっすぐ行くと郵便局があります。",
         {{"この", "こ_の", 19}, {"道", "みち", 1}, {"を", "を", 23}, {"まっすぐ", "ま_っ_す_ぐ", 17},
          {"行く", "い_く", 13}, {"と", "と", 23}, {"郵便", "ゆう_びん", 1}, {"局", "きょく", 25},
          {"が", "が", 23}, {"あり", "あ_り", 13}, {"ます", "ま_す", 22}, {"。", "。", 1}},
         "この/道を/まっすぐ/行くと/郵便局が/あります/。"},
        {"彼女は英語がとても上手だ。",
         {{"彼女", "かの_じょ", 1}, {"は", "は", 23}, {"英語", "えい_ご", 1}, {"が", "が", 23},
          {"とても", "と_て_も", 17}, {"上手", "じょう_ず", 1}, {"だ", "だ", 22}, {"。", "。", 1}},
         "彼女は/英語が/とても/上手だ/。"},
        {"雨が降ってきたので、傘を持って出かけた。",
         {{"雨", "あめ", 1}, {"が", "が", 23}, {"降っ", "ふ_っ", 13}, {"て", "て", 23},
          {"き", "き", 15}, {"た", "た", 22}, {"ので", "の_で", 23}, {"、", "、", 1},
          {"傘", "かさ", 1}, {"を", "を", 23}, {"持っ", "も_っ", 13}, {"て", "て", 23},
          {"出かけ", "で_か_け", 13}, {"た", "た", 22}, {"。", "。", 1}},
         // The lattice takes the ending after 降っ whole; the kana document puts the word space
         // before きた.
         "雨が/降ってきたので/、/傘を/持って/出かけた/。"},
        {"先生に手紙を書きました。",
         {{"先生", "せん_せい", 1}, {"に", "に", 23}, {"手紙", "て_がみ", 1}, {"を", "を", 23},
          {"書き", "か_き", 13}, {"まし", "ま_し", 22}, {"た", "た", 22}, {"。", "。", 1}},
         "先生に/手紙を/書きました/。"},
    };
    for (const Case& c : cases) {
        TextRun run(c.text, records(c.mecab));
        // Checked first: with a mismatch, TextRun would drop the kinds and the case would test
        // nothing about MeCab.
        ASSERT_EQ(run.mecab.size() + 1, run.lat.size()) << "one record per character";
        std::string readings;
        // On failure, the readings of the cut are printed next to the words.
        EXPECT_EQ(platform::cp932ToUtf8(cut(d, run, &readings)), platform::cp932ToUtf8(c.expected))
            << platform::cp932ToUtf8(readings);
    }
}

}  // namespace
}  // namespace yomi
