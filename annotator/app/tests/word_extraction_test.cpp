// Word extraction: corpus lines and documents, the word-list sort, the word documents (golden files,
// the 2000-line split, the Kanji variant) and the two renderings of a word. Literals are CP932.
#include "annotator/app/word_extraction.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "annotator/app/tests/golden_files.h"
#include "platform/files.h"
#include "platform/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// write creates any missing parent folders and writes in binary mode; read returns the whole file.
class WordFiles : public ::testing::Test {
protected:
    std::string write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    std::string read(const fs::path& path) { return platform::readFile(path); }
    testing_support::ScratchFolder scratch_{"word_extraction"};
};

TEST(CorpusLines, SentencesAndPhrases) {
    // A run of digits before カ becomes a single １, and every other digit run is dropped, so 2020年
    // leaves only 年.
    EXPECT_EQ(yomi::corpus_sentence("第3章"), "第章");
    EXPECT_EQ(yomi::corpus_sentence("12カ月と2020年"), "１カ月と年");
    // A leading particle is dropped only when it is not the whole phrase: をもって gives もって and は一
    // gives 一, while の alone and のみ are kept.
    EXPECT_EQ(yomi::corpus_phrase("をもって"), "もって");
    EXPECT_EQ(yomi::corpus_phrase("のみ"), "のみ");
    EXPECT_EQ(yomi::corpus_phrase("は一"), "一");
    EXPECT_EQ(yomi::corpus_phrase("の"), "の");
    // Only the ASCII & < > are escaped; the full-width ＜ is kept as it is.
    EXPECT_EQ(yomi::escape_markup("a&b<c>＜"), "a&amp;b&lt;c&gt;＜");
}

// Only .txt sources are read, so notes.md is ignored; the golden file fixes the order of a.txt and
// b.txt and the handling of blank lines.
TEST_F(WordFiles, CorpusDocumentFromSourceFiles) {
    write(scratch_.path() / "Source" / "b.txt", "二番目の文です\n");
    write(scratch_.path() / "Source" / "a.txt", "第3章 a&b<c>\r\nx\r\n\r\n12カ月\n");
    write(scratch_.path() / "Source" / "notes.md", "読まない\n");
    setenv("YOMIKIT_MECAB", "", 1);
    yomi::AnnotationRun run;
    run.program_dir = scratch_.path() / "no-dictionaries";
    // Without dictionaries no phrases document can be made, but Sentences_org.ndmx is still
    // written, which the golden comparison below checks.
    EXPECT_FALSE(yomi::make_phrases_document(scratch_.path(), run));  // no dictionaries: no phrases
    unsetenv("YOMIKIT_MECAB");
    testing_support::expect_golden(scratch_.path() / "Sentences_org.ndmx",
                                   testing_support::golden_dir() / "words" / "Sentences_org.ndmx");
    EXPECT_FALSE(fs::exists(scratch_.path() / "Phrases.ndmx"));

    // Without source files the document is its header alone.
    fs::remove_all(scratch_.path() / "Source");
    EXPECT_FALSE(yomi::make_phrases_document(scratch_.path(), run));
    // The document is the header alone, with no footer after it.
    EXPECT_EQ(read(scratch_.path() / "Sentences_org.ndmx"), yomi::word_document_header());
}

TEST_F(WordFiles, PhrasesDocumentWhenMecabIsThere) {
    // The phrases come from the walk of the corpus document; MeCab is only looked for, never run.
    const fs::path plugin = scratch_.path() / "PlugIn";
    for (const char* name :
         {"dictionary.txt", "gobi.txt", "onyomi.txt", "kunyomi.txt", "bunmyakuizon.txt", "unit_table.txt"}) {
        write(plugin / name, "字\tじ\n");
    }
    // Empty MeCab dictionary files under the program folder, next to the six reading dictionaries.
    write(plugin / "MeCab" / "dic" / "ipadic" / "sys.dic", "");
    write(plugin / "MeCab" / "dic" / "ipadic" / "dicrc", "");
    write(scratch_.path() / "Source" / "a.txt", "漢字を読む\n");
    // /bin/true exits with success and prints nothing.
    setenv("YOMIKIT_MECAB", "/bin/true", 1);
    yomi::AnnotationRun run;
    run.program_dir = plugin;
    EXPECT_TRUE(yomi::make_phrases_document(scratch_.path(), run));
    unsetenv("YOMIKIT_MECAB");
    const std::string phrases = read(scratch_.path() / "Phrases.ndmx");
    EXPECT_TRUE(phrases.starts_with(yomi::word_document_header()));
    EXPECT_TRUE(phrases.ends_with(yomi::word_document_footer()));
    // The sentence of a.txt comes through as its own paragraph of the phrases document.
    EXPECT_NE(phrases.find("<p>漢字を読む</p>\n"), std::string::npos) << phrases;
}

TEST_F(WordFiles, SortKeepsVoicedAndPlainTogetherAndIsStable) {
    const std::string list = write(scratch_.path() / "WordList.txt",
                                   "がき\t1\tx\tw\tr\n"
                                   "かく\t1\tx\tw\tr\n"
                                   "かき\t1\tfirst\tw\tr\n"
                                   "かぎ\t1\tx\tw\tr\n"
                                   "かき\t1\tsecond\tw\tr\n");
    const std::string sorted = scratch_ / "WordList_sort.txt";
    ASSERT_TRUE(yomi::sort_text_file(list, sorted));
    // かき, かぎ and がき all come before かく, so voicing is not compared first. Among them the plain
    // form comes first, and the two equal かき lines keep their input order (first, then second).
    EXPECT_EQ(read(sorted),
              "かき\t1\tfirst\tw\tr\n"
              "かき\t1\tsecond\tw\tr\n"
              "かぎ\t1\tx\tw\tr\n"
              "がき\t1\tx\tw\tr\n"
              "かく\t1\tx\tw\tr\n");
    // Sorting a file onto itself is refused, and so is a missing input.
    EXPECT_FALSE(yomi::sort_text_file(list, list));
    EXPECT_FALSE(yomi::sort_text_file(scratch_ / "missing.txt", sorted));
}

TEST(WordRenderings, RubyMarkupAndBracketForm) {
    struct Case {
        std::string word, reading, markup, readings, bracket;
    } cases[] = {
        {"漢字が", "かん_じ_が", "<ruby><rb>漢</rb><rt>かん</rt></ruby><ruby><rb>字</rb><rt>じ</rt></ruby>が",
         "（かん）（じ）", "漢字《かんじ》が"},
        {"直角三角形", "ちょっ_かく さん_かく_けい",
         "<ruby><rb>直</rb><rt>ちょっ</rt></ruby><ruby><rb>角</rb><rt>かく</rt></ruby><span silent=\"1\">　</span>"
         "<ruby><rb>三</rb><rt>さん</rt></ruby><ruby><rb>角</rb><rt>かく</rt></ruby><ruby><rb>形</rb><rt>けい</rt></ruby>",
         "（ちょっ）（かく）（さん）（かく）（けい）", "直角《ちょっかく》｜三角形《さんかくけい》"},
        {"A&B", "A&B", "A&amp;B", "", "A&B"},
    };
    for (const Case& c : cases) {
        std::string markup;
        std::string readings;
        yomi::word_ruby_markup(c.word, c.reading, markup, &readings);
        EXPECT_EQ(markup, c.markup) << c.word;
        EXPECT_EQ(readings, c.readings) << c.word;
        std::string bracket;
        yomi::word_bracket_form(c.word, c.reading, bracket);
        EXPECT_EQ(bracket, c.bracket) << c.word;
    }
}

TEST_F(WordFiles, WordDocumentsGolden) {
    const fs::path golden = testing_support::golden_dir() / "words";
    fs::copy_file(golden / "WordList_sort.txt", scratch_.path() / "WordList_sort.txt");
    ASSERT_TRUE(yomi::write_word_documents(scratch_ / "WordList_sort.txt", scratch_ / "NewWords.txt"));
    for (const char* name : {"NewWords.txt", "NewWords_01.ndmx", "DictionaryData.txt"}) {
        testing_support::expect_golden(scratch_.path() / name, golden / name);
    }
    // The bracket-form file has a Japanese name, given as UTF-8 in the path.
    testing_support::expect_golden(scratch_.path() / u8"NewWords_括弧書き.txt", golden / u8"NewWords_括弧書き.txt");

    // The Kanji variant keeps only the words with a kanji in field 1.
    ASSERT_TRUE(yomi::write_word_documents(scratch_ / "WordList_sort.txt", scratch_ / "KanjiNewWords.txt"));
    // The output name alone selects the Kanji variant: the kana-only word から is absent and 漢字 is
    // present.
    EXPECT_EQ(read(scratch_.path() / "KanjiNewWords.txt").find("\tから\t"), std::string::npos);
    EXPECT_NE(read(scratch_.path() / "KanjiNewWords.txt").find("\t漢字\t"), std::string::npos);

    // A missing sorted list fails the whole call.
    EXPECT_FALSE(yomi::write_word_documents(scratch_ / "missing.txt", scratch_ / "NewWords.txt"));
}

TEST_F(WordFiles, ANewWordDocumentEvery2000Lines) {
    std::string list;
    for (int n = 1; n <= 2001; ++n) {
        // Keys 10001 to 12001 are all different, so each line forms its own group and can be found
        // by its number.
        const std::string number = std::to_string(n + 10000);
        list += number + "\t字" + number + "\tx\t字" + number + "\tじ" + number + "\n";
    }
    ASSERT_TRUE(yomi::write_word_documents(write(scratch_.path() / "l.txt", list), scratch_ / "NewWords.txt"));
    const std::string first = read(scratch_.path() / "NewWords_01.ndmx");
    const std::string second = read(scratch_.path() / "NewWords_02.ndmx");
    // The group of line 1999 is written while line 2000 is read: it goes to the second document.
    EXPECT_NE(first.find("11998"), std::string::npos);
    EXPECT_EQ(first.find("11999"), std::string::npos);
    EXPECT_NE(second.find("11999"), std::string::npos);
    EXPECT_NE(second.find("12001"), std::string::npos);
    for (const std::string& doc : {first, second}) {
        EXPECT_TRUE(doc.starts_with(yomi::word_document_header()));
        EXPECT_TRUE(doc.ends_with(yomi::word_document_footer()));
    }
    // 2001 lines make two documents and no third.
    EXPECT_FALSE(fs::exists(scratch_.path() / "NewWords_03.ndmx"));
}

}  // namespace
