// Golden documents of examples/reading: each X.ndm (CP932, as the editor writes it) is run through
// the built Yomikit with MeCab and the generated dictionaries, and its kana document must equal
// X.hira.ndm byte for byte; X.hira.ndm in turn must give the braille X.hira.tvx and X.hira.bse.
// The tables of tests/readings hold single sentences with the kana paragraph a transcriber writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "annotator/app/tests/golden_files.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(NDM_SOURCE_DIR) / "examples" / "reading";
const fs::path kPlugIn = NDM_PLUGIN_DIR;
const fs::path kReadingTables = fs::path(NDM_SOURCE_DIR) / "annotator" / "app" / "tests" / "readings";

std::vector<fs::path> example_inputs() {
    std::vector<fs::path> inputs;
    for (const auto& entry : fs::directory_iterator(kExamples)) {
        const fs::path& p = entry.path();
        if (p.extension() == ".ndm" && p.stem().extension() != ".hira") inputs.push_back(p);
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

class ReadingExamples : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = testing_support::missing_yomikit_tools();
        if (!missing.empty()) GTEST_SKIP() << "not built: " << missing;
        work_ = fs::temp_directory_path() / ("reading_examples_" + std::to_string(::getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_);
        // A missing MeCab must fail the run, not wait for an answer.
        ::setenv("YOMIKIT_ANSWER_MECAB", "no", 1);
        ::setenv("YOMIKIT_ANSWER_UTF8", "no", 1);
    }
    void TearDown() override {
        if (!work_.empty()) fs::remove_all(work_);
    }
    fs::path work_;
};

TEST_F(ReadingExamples, KanaDocumentsMatchByteForByte) {
    const auto inputs = example_inputs();
    ASSERT_FALSE(inputs.empty());
    for (const fs::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        const fs::path copy = work_ / input.filename();
        fs::copy_file(input, copy);
        const int status = platform::runAndWait(kPlugIn / "Yomikit", {"-i", copy.string(), "-makeHiraNDM"}, work_);
        ASSERT_EQ(status, 0);
        const fs::path kana = fs::path(copy).replace_extension(".hira.ndm");
        const fs::path expected = fs::path(input).replace_extension(".hira.ndm");
        ASSERT_TRUE(fs::exists(kana));
        EXPECT_EQ(platform::readFile(kana), platform::readFile(expected));
        // The input is never changed.
        EXPECT_EQ(platform::readFile(copy), platform::readFile(input));
    }
}

TEST_F(ReadingExamples, BrailleOfTheKanaDocuments) {
    if (!fs::exists(kPlugIn / "NDMtoBraille")) GTEST_SKIP() << "not built: NDMtoBraille";
    for (const fs::path& input : example_inputs()) {
        SCOPED_TRACE(input.filename().string());
        const fs::path kana = fs::path(input).replace_extension(".hira.ndm");
        const fs::path copy = work_ / kana.filename();
        fs::copy_file(kana, copy);
        const fs::path tvx = fs::path(copy).replace_extension(".tvx");
        const int status = platform::runAndWait(kPlugIn / "NDMtoBraille",
                                                {copy.string(), tvx.string(), "-bseFile"}, kPlugIn);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(platform::readFile(tvx), platform::readFile(fs::path(kana).replace_extension(".tvx")));
        EXPECT_EQ(platform::readFile(fs::path(tvx).replace_extension(".bse")),
                  platform::readFile(fs::path(kana).replace_extension(".bse")));
    }
}


struct ReadingRow {
    std::string where;  // file:line
    std::string sentence;
    std::string expected;
};

// Rows of one table: "sentence<TAB>kana paragraph" in UTF-8; "#" lines and empty lines are skipped.
std::vector<ReadingRow> reading_rows(const fs::path& table) {
    std::vector<ReadingRow> rows;
    int number = 0;
    for (const std::string& line : platform::readLines(table)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab = line.find('\t');
        EXPECT_NE(tab, std::string::npos) << table.filename().string() << ":" << number;
        if (tab == std::string::npos) continue;
        rows.push_back({table.filename().string() + ":" + std::to_string(number), line.substr(0, tab),
                        line.substr(tab + 1)});
    }
    return rows;
}

std::string xml_escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// The contents of the document's <p> elements in order, in UTF-8.
std::vector<std::string> paragraphs_of(const std::string& cp932_document) {
    const std::string doc = platform::cp932ToUtf8(cp932_document);
    std::vector<std::string> out;
    for (std::size_t at = doc.find("<p>"); at != std::string::npos; at = doc.find("<p>", at)) {
        at += 3;
        const std::size_t end = doc.find("</p>", at);
        if (end == std::string::npos) break;
        std::string text = doc.substr(at, end - at);
        for (const auto& [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
            for (std::size_t e = text.find(entity); e != std::string::npos; e = text.find(entity, e + 1)) {
                text.replace(e, std::string_view(entity).size(), c);
            }
        }
        out.push_back(text);
        at = end;
    }
    return out;
}

// Every table of tests/readings goes through the whole road in one document: Yomikit with MeCab,
// or without it (answered "go on") for the tables named *_without_mecab.tsv.
TEST_F(ReadingExamples, SentencesReadAsTheTranscriberWrites) {
    std::vector<fs::path> tables;
    for (const auto& entry : fs::directory_iterator(kReadingTables)) {
        if (entry.path().extension() == ".tsv") tables.push_back(entry.path());
    }
    std::sort(tables.begin(), tables.end());
    for (const fs::path& table : tables) {
        SCOPED_TRACE(table.filename().string());
        const std::vector<ReadingRow> rows = reading_rows(table);
        if (rows.empty()) continue;
        std::string body;
        for (const ReadingRow& row : rows) body += "<p>" + xml_escaped(row.sentence) + "</p>\r\n";
        const fs::path doc = work_ / (table.stem().string() + ".ndm");
        platform::writeFileAtomic(doc, platform::utf8ToCp932(
            "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<NolixDocument version=\"2.5\">\r\n<body>\r\n" +
            body + "</body>\r\n</NolixDocument>\r\n"));
        const bool without_mecab = table.stem().string().ends_with("_without_mecab");
        if (without_mecab) {
            ::setenv("YOMIKIT_MECAB", "", 1);
            ::setenv("YOMIKIT_ANSWER_MECAB", "yes", 1);
        }
        const int status = platform::runAndWait(kPlugIn / "Yomikit", {"-i", doc.string(), "-makeHiraNDM"}, work_);
        ::unsetenv("YOMIKIT_MECAB");
        ::setenv("YOMIKIT_ANSWER_MECAB", "no", 1);
        ASSERT_EQ(status, 0);
        const std::vector<std::string> got = paragraphs_of(platform::readFile(fs::path(doc).replace_extension(".hira.ndm")));
        ASSERT_EQ(got.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Compared as text, so that a difference prints readably.
            EXPECT_TRUE(got[i] == rows[i].expected) << rows[i].where << ": " << rows[i].sentence
                                                    << "\n  got:      " << got[i]
                                                    << "\n  expected: " << rows[i].expected;
        }
    }
}

// A UTF-8 text in a test compiled for CP932 literals.
std::string u8s(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The user's correction dictionary beside the document wins over MeCab, the dictionaries and every
// later step, in the kana document and in the ruby document; a line with quotation marks or two
// blanks is normalised, never read as kana of its own.
TEST_F(ReadingExamples, CorrectionsWinInKanaAndRubyDocuments) {
    struct Row {
        std::string sentence;
        std::string kana;
        std::string ruby;
    };
    const Row rows[] = {
        {u8s(u8"明日は晴れる。"), u8s(u8"あすわ はれる。"),
         u8s(u8"<ruby><rb>明</rb><rt>あ</rt></ruby><ruby><rb>日</rb><rt>す</rt></ruby>は<ruby><rb>晴</rb><rt>は</rt></ruby>れる。")},
        {u8s(u8"今日は良い日だ。"), u8s(u8"こんにちわ よい ひだ。"),
         u8s(u8"<ruby><rb>今</rb><rt>こん</rt></ruby><ruby><rb>日</rb><rt>にち</rt></ruby>は<ruby><rb>良</rb><rt>よ</rt></ruby>い"
             u8"<ruby><rb>日</rb><rt>ひ</rt></ruby>だ。")},
        {u8s(u8"東京へ行く。"), u8s(u8"とー きょーえ いく。"),
         u8s(u8"<ruby><rb>東</rb><rt>とう</rt></ruby><ruby><rb>京</rb><rt>きょう</rt></ruby>へ<ruby><rb>行</rb><rt>い</rt></ruby>く。")},
        {u8s(u8"一日に会う。"), u8s(u8"ついたちに あう。"),
         u8s(u8"<ruby><rb>一</rb><rt>つい</rt></ruby><ruby><rb>日</rb><rt>たち</rt></ruby>に<ruby><rb>会</rb><rt>あ</rt></ruby>う。")},
        // A word of its own inside what the matcher read as a longer word; not inside a longer
        // kanji word (主人).
        {u8s(u8"雪が降る。"), u8s(u8"せつが ふる。"),
         u8s(u8"<ruby><rb>雪</rb><rt>せつ</rt></ruby>が<ruby><rb>降</rb><rt>ふ</rt></ruby>る。")},
        {u8s(u8"その方がいい。"), u8s(u8"その ほーが いい。"), u8s(u8"その<ruby><rb>方</rb><rt>ほう</rt></ruby>がいい。")},
        {u8s(u8"湖の主と主人"), u8s(u8"みずうみの ぬしと しゅじん"),
         u8s(u8"<ruby><rb>湖</rb><rt>みずうみ</rt></ruby>の<ruby><rb>主</rb><rt>ぬし</rt></ruby>と<ruby><rb>主</rb><rt>しゅ</rt></ruby>"
             u8"<ruby><rb>人</rb><rt>じん</rt></ruby>")},
    };
    const std::string corrections = platform::utf8ToCp932(
        u8s(u8"明日\tあす\n今日\tこんにち\n東京\t\"とう  きょう\"\n一日\tついたち\n名古屋\tnagoya\n雪\tせつ\n方\tほう\n主\tぬし\n"));
    platform::writeFileAtomic(work_ / u8s(u8"Yomikit補正辞書.txt"), corrections);
    std::string body;
    for (const Row& row : rows) body += "<p>" + row.sentence + "</p>\r\n";
    const fs::path doc = work_ / "corrected.ndm";
    platform::writeFileAtomic(doc, platform::utf8ToCp932(
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<NolixDocument version=\"2.5\">\r\n<body>\r\n" + body +
        "</body>\r\n</NolixDocument>\r\n"));
    ASSERT_EQ(platform::runAndWait(kPlugIn / "Yomikit", {"-i", doc.string(), "-makeHiraNDM"}, work_), 0);
    ASSERT_EQ(platform::runAndWait(kPlugIn / "Yomikit", {"-i", doc.string()}, work_), 0);
    const std::vector<std::string> kana = paragraphs_of(platform::readFile(work_ / "corrected.hira.ndm"));
    const std::vector<std::string> ruby = paragraphs_of(platform::readFile(work_ / "corrected_ruby.ndm"));
    ASSERT_EQ(kana.size(), std::size(rows));
    ASSERT_EQ(ruby.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_TRUE(kana[i] == rows[i].kana) << rows[i].sentence << "\n  got:      " << kana[i];
        EXPECT_TRUE(ruby[i] == rows[i].ruby) << rows[i].sentence << "\n  got:      " << ruby[i];
    }
    // The user's file is read, never rewritten.
    EXPECT_EQ(platform::readFile(work_ / u8s(u8"Yomikit補正辞書.txt")), corrections);
}

}  // namespace
