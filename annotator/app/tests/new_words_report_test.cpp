// The new-words report against the reference braille file's words. Literals are CP932.
#include "annotator/app/new_words_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Only some disagreements are reported: は against わ gives no line, 雨 read あま against あめ gives
// "雨<TAB>あめ", and ♯Ｍ gives the reference word on both sides, "１２<TAB>１２". The report is written
// beside the input as doc_newWords.txt.
TEST(NewWordsReport, DisagreeingStretchesWithTheBrailleReading) {
    testing_support::ScratchFolder scratch_{"new_words_report"};
    yomi::AnnotationRun run;
    run.word_surfaces = {"今日", "は", "雨", "です", "♯Ｍ", "ね"};
    run.word_readings = {"きょう", "は", "あま", "です", "x", "ね"};
    run.word_count = run.word_surfaces.size();
    run.reference_words = {"きょう", "わ", "あめ", "です", "１２", "ね"};
    const std::string input = scratch_ / "doc.ndmx";
    ASSERT_TRUE(yomi::write_new_words_report(input, run));
    EXPECT_EQ(platform::readFile(scratch_.path() / "doc_newWords.txt"), "雨\tあめ\n１２\t１２\n");

    // Reference words running out end the report.
    run.reference_words = {"きょう"};
    // With one reference word nothing is reported, and the earlier report file is overwritten with
    // an empty one rather than left in place.
    ASSERT_TRUE(yomi::write_new_words_report(input, run));
    EXPECT_EQ(platform::readFile(scratch_.path() / "doc_newWords.txt"), "");
}

}  // namespace
