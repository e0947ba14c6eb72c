// BSE braille to kana: the line conversion over small tables (numbers, marks, brackets, the longest
// key, words), the file frame (headers, CR, brackets across lines), and the round trip of kana text
// through the converter and back with the generated tables. Literals are CP932.
#include "annotator/app/bse_to_kana.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "annotator/reading/yomi_data.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// add_lines reads "key TAB value" lines into a map. The case "bad lines ignored" reads A back as あ
// despite the later A line and the malformed lines. The prefixed keys "\"*" and "@*" and the
// four-cell key ABCD exercise the longest match. In the symbols table, 7 and - each hold an
// opening and a closing bracket.
yomi::BseKanaTables small_tables() {
    yomi::BseKanaTables t;
    yomi::BseKanaTables::add_lines("A\tあ\nB\tい\n*\tか\n\"*\tが\n@*\tきゃ\nABCD\tながい\n#-A\tあ\n"
                                   "\tno key\nnotab\nX\t\nA\tnot the first\n",
                                   t.kana);
    yomi::BseKanaTables::add_lines("4\t。\n7\t（）\n-\t「」\n;\t、\n", t.symbols);
    return t;
}

// Worked reading: in "#A1B'C", # starts a number, A and B read as １ and ２, 1 gives the decimal
// point and ' the thousands comma, giving １．２，３. A - right after a number joins the digit to the
// following kana instead of opening 「.
TEST(ConvertBseLine, Cases) {
    const yomi::BseKanaTables tables = small_tables();
    struct Case {
        const char* name;
        std::string line;
        std::string kana;
        std::vector<std::string> words;
    } cases[] = {
        {"digits make no word", "#AB", "１２", {}},
        {"decimal and thousands points", "#A1B'C", "１．２，３", {}},
        {"kana and blank", "AB *A", "あい　かあ", {"あい", "かあ"}},
        {"the first value of a key counts; bad lines ignored", "A", "あ", {"あ"}},
        {"prefix cells: longest key", "@*\"*", "きゃが", {"きゃが"}},
        {"four cells win over one", "ABCDA", "ながいあ", {"ながいあ"}},
        {"a mark ends the word", "A4B", "あ。い", {"あ", "い"}},
        {"connecting mark after a number", "#B-AB", "２あい", {"２あい"}},
        {"without a number the mark is a bracket", "-AB-", "「あい」", {"あい"}},
        {"a blank ends the number", "#A A", "１　あ", {"あ"}},
        {"a digit-only word does not reach the next word", "#A *", "１　か", {"か"}},
        {"an unknown cell ends the line", "A%B", "あ", {"あ"}},
        {"parentheses in turn", "7A77", "（あ）（", {"あ"}},
    };
    for (const Case& c : cases) {
        std::string kana;
        // A fresh BracketState per case keeps one case's open bracket out of the next case.
        yomi::BracketState brackets;
        std::vector<std::string> words;
        const int n = yomi::convert_bse_line(c.line, kana, brackets, tables, &words);
        EXPECT_EQ(kana, c.kana) << c.name;
        EXPECT_EQ(words, c.words) << c.name;
        // The return value is the word count, the same as the number of words appended.
        EXPECT_EQ(n, static_cast<int>(c.words.size())) << c.name;
    }
}

// The table folder is the scratch folder itself, with a three-key kana table and a symbols table
// holding only the parentheses.
class BseFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(scratch_ / "nabcc-kana.txt", std::ios::binary) << "A\tあ\nB\tい\n*\tか\n";
        std::ofstream(scratch_ / "nabcc-jsymbol.txt", std::ios::binary) << "7\t（）\n";
    }
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(scratch_ / name, std::ios::binary) << text;
        return scratch_ / name;
    }
    int convert(const std::string& bse, const std::string& words = "") {
        return yomi::bse_to_hiragana(bse, scratch_ / "out_hira.txt", words, scratch_.path());
    }
    testing_support::ScratchFolder scratch_{"bse_to_kana"};
};

// The first line, 504 dots and a header record, yields no output line. The 20-byte line ends with
// its ( still open, so the next line starts with ). Half-width spaces of the last text line become
// full-width spaces, and the line after it yields nothing. The 4 words are あい, か, the 19 あ and the
// lone あ; digits add none.
TEST_F(BseFiles, HeadersBracketsAndWords) {
    const std::string header(504, '.');
    const std::string long_open = "AAAAAAAAAAAAAAAAAAA7";  // 20 bytes: the bracket stays open
    const std::string bse = header + "00973222        #A                 #A\r\n"
                            "AB *\r\n" +
                            long_open + "\r\n7A\r\n"
                                        "7\r\n7\r\n"  // short lines: each starts clear
                                        "\r\n"
                                        "        #AB                  #B\r\n"
                                        "                           #C\r\n";
    const std::string words = scratch_ / "out_hiraWords.txt";
    EXPECT_EQ(convert(write("a.bse", bse), words), 4);
    EXPECT_EQ(platform::readFile(scratch_ / "out_hira.txt"),
              "あい　か\n"
              "あああああああああああああああああああ（\n）あ\n（\n（\n\n"
              "　　　　　　　　１２　　　　　　　　　　　　　　　　　　２\n");
    EXPECT_EQ(platform::readFile(words), "あい\nか\nあああああああああああああああああああ\nあ\n");

    // Without a word file the words are still counted.
    EXPECT_EQ(convert(scratch_ / "a.bse"), 4);
}

// A missing input, an output path equal to the input, and a missing symbols table all give 0. The
// first leaves no output, and the second leaves the input's bytes as they were.
TEST_F(BseFiles, FailuresGiveZeroAndWriteNothing) {
    EXPECT_EQ(convert(scratch_ / "missing.bse"), 0);
    EXPECT_FALSE(fs::exists(scratch_ / "out_hira.txt"));

    const std::string bse = write("b.bse", "A\n");
    EXPECT_EQ(yomi::bse_to_hiragana(bse, bse, "", scratch_.path()), 0);  // the output would replace it
    EXPECT_EQ(platform::readFile(bse), "A\n");

    fs::remove(scratch_ / "nabcc-jsymbol.txt");
    EXPECT_EQ(convert(bse), 0);
}

TEST_F(BseFiles, AnOverlongLineIsSkippedNotTheRest) {
    // A line of 2041 bytes is dropped whole, while the line after it still gives い, so the count
    // is 1.
    const std::string bse = write("c.bse", std::string(2041, 'A') + "\nB\n");
    EXPECT_EQ(convert(bse), 1);
    EXPECT_EQ(platform::readFile(scratch_ / "out_hira.txt"), "い\n");
}

// Kana text, every digit among it, converted to BSE by the converter and read back with the
// generated tables.
TEST(BseRoundTrip, ConverterBrailleReadsBackAsTheSameKana) {
    // The converter and the generated tables come from the build; without them the test is skipped
    // instead of failing.
    const fs::path plugin = NDM_PLUGIN_DIR;
    if (!fs::exists(plugin / "NDMtoBraille") || !fs::exists(plugin / "nabcc-kana.txt")) {
        GTEST_SKIP() << "NDMtoBraille or the generated tables are not built";
    }
    testing_support::ScratchFolder scratch("bse_round_trip");
    // The source tables folder is linked into the scratch folder as "tables", beside the document
    // the converter reads.
    fs::create_directory_symlink(fs::path(NDM_SOURCE_DIR) / "data" / "tables", scratch.path() / "tables");
    const std::string kana = "きゃべつと　しゅくだいを　ちょっと　まって。「らーめん」わ　てぃーぱーてぃーで"
                             "　ぴょんと　はねた。２あいと　３かいの　（あいだ）に　ある？　ええ！　"
                             "ぎゅうにゅう、じゃがいも、ぷりん、ゐど、をかし。ばんごうわ　１２３４５６７８９０";
    std::ofstream(scratch.path() / "k.ndm", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<NolixDocument version=\"2.5\">\n<body>\n<p>" << kana
        << "</p>\n</body>\n</NolixDocument>\n";
    // Run in the scratch folder, the converter writes k.bse from k.ndm.
    ASSERT_EQ(platform::runAndWait(plugin / "NDMtoBraille", {"k.ndm", "k.tvx", "-b"}, scratch.path()), 0);

    const int words = yomi::bse_to_hiragana(scratch / "k.bse", scratch / "k_hira.txt", "", plugin);
    EXPECT_GT(words, 15);
    std::string back = platform::readFile(scratch.path() / "k_hira.txt");
    std::string expected = kana;
    // Both texts are cut down to their characters without full-width spaces, ASCII spaces and line
    // breaks, since braille spacing and wrapping need not match the kana. sjis_char_len steps by
    // whole CP932 characters, so a trail byte is never taken for a space.
    for (std::string* text : {&back, &expected}) {
        std::string kept;
        for (std::size_t i = 0; i < text->size(); i += yomi::sjis_char_len(*text, i)) {
            const std::string_view ch = std::string_view(*text).substr(i, yomi::sjis_char_len(*text, i));
            if (ch != "　" && ch != " " && ch != "\n") kept += ch;
        }
        *text = kept;
    }
    EXPECT_EQ(back, expected);
}

}  // namespace
