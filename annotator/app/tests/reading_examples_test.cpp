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

#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/process.h"
#include "annotator/app/tests/reading_tools.h"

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
        const std::string missing = testing_support::missing_reading_tools();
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

}  // namespace
