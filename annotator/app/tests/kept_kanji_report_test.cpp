// The kept-kanji report over small kana documents: which kanji count, their lines and causes, the
// line on standard error and the lines of the run log. Literals are CP932.
#include "annotator/app/kept_kanji_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/tests/scratch_folder.h"

namespace {

using yomi::KeptKanjiCause;

// Each case runs find_kept_kanji and compares the places in order; a case with no places asserts
// that nothing is found. The cases show that markup (attributes, comments, processing
// instructions) yields nothing, that 々 is reported while ゝゞ are not, that a character reference is
// reported as written, and that 5902 bytes of 'a' before the kanji make it a LONG_RUN.
TEST(KeptKanji, TextOnlyWithLinesAndCauses) {
    struct Place {
        int line;
        std::string kanji;
        KeptKanjiCause cause;
    };
    struct Case {
        const char* name;
        std::string document;
        std::vector<Place> places;
    } cases[] = {
        {"kana only", "<?xml version=\"1.0\"?>\r\n<p>かんじ</p>\r\n", {}},
        {"markup is not text", "<p style=\"中見出し\"><!-- 漢 --><?pi 字?>かな</p>", {}},
        {"a kanji left in a paragraph", "<body>\r\n<p>たかい 髙</p>\r\n", {{2, "髙", KeptKanjiCause::NOT_READ}}},
        {"the kana iteration marks are no kanji", "<p>ゝゞ々</p>", {{1, "々", KeptKanjiCause::NOT_READ}}},
        {"CDATA is text", "<p>a<![CDATA[<漢>]]></p>", {{1, "漢", KeptKanjiCause::CDATA}}},
        {"a layer line", "<p><layer>字</layer></p>", {{1, "字", KeptKanjiCause::LAYER}}},
        {"inside a ruby", "<p><ruby><rb><b>字</b></rb><rt>じ</rt></ruby></p>", {{1, "字", KeptKanjiCause::RUBY_FORM}}},
        {"outside the paragraphs", "<section>字</section>\r\n<p>か</p>", {{1, "字", KeptKanjiCause::OUTSIDE_TEXT}}},
        {"a character reference", "<p>&#x6F22;&#12354;</p>", {{1, "&#x6F22;", KeptKanjiCause::NOT_READ}}},
        {"lines counted inside tags too", "<p\r\n a=\"1\">\r\n字</p>", {{3, "字", KeptKanjiCause::NOT_READ}}},
        {"a long text", "<p>" + std::string(5902, 'a') + "字</p>", {{1, "字", KeptKanjiCause::LONG_RUN}}},
    };
    for (const auto& c : cases) {
        const std::vector<yomi::KeptKanji> found = yomi::find_kept_kanji(c.document);
        // ASSERT_EQ ends the test at the first case with a wrong count, so the loop below never
        // indexes places past its end.
        ASSERT_EQ(found.size(), c.places.size()) << c.name;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].line, c.places[i].line) << c.name;
            EXPECT_EQ(found[i].kanji, c.places[i].kanji) << c.name;
            EXPECT_EQ(found[i].cause, c.places[i].cause) << c.name;
        }
    }
}

// Before 髙 stand seven characters (あ to き) and only the last six (い to き) are kept; after it,
// くけこさしす of くけこさしすせ. The <b> tags are not part of the context.
TEST(KeptKanji, ContextAroundThePlace) {
    const auto found = yomi::find_kept_kanji("<p>あいうえおかき<b>髙</b>くけこさしすせ</p>");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].context, "いうえおかき髙くけこさしす");  // six characters of text each side
}

// The call without kanji returns 0 and adds nothing to the stream or the log, so only the second
// call's output is read back below.
TEST(KeptKanji, CountOnStandardErrorAndPlacesInTheLog) {
    testing_support::ScratchFolder scratch("kept_kanji");
    const std::string log = (scratch.path() / "doc_log.txt").string();
    platform::writeFileAtomic(log, ";head\n");
    // report_kept_kanji writes to any FILE*, and a temporary file lets the test read back what it
    // wrote.
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);

    EXPECT_EQ(yomi::report_kept_kanji("<p>かな</p>", log, err), 0u);
    EXPECT_EQ(yomi::report_kept_kanji("<p>髙い</p>\r\n<p>字</p>", log, err), 2u);

    // The writes leave the position at the end, so the stream is rewound first; reading one byte
    // less than the buffer keeps a closing zero.
    std::rewind(err);
    char buffer[256] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, err);
    std::fclose(err);
    // The count line names the log by its file name only, and the stream gets UTF-8.
    EXPECT_EQ(std::string(buffer, n), platform::cp932ToUtf8("かなに変換できなかった漢字: 2 文字 (ログ doc_log.txt)\n"));
    EXPECT_EQ(platform::readFile(log),
              ";head\n\n"
              "かなに変換できなかった漢字: 1 行目 「髙」 髙い （読みが見つかりません）\n"
              "かなに変換できなかった漢字: 2 行目 「字」 字 （読みが見つかりません）\n");
}

}  // namespace
