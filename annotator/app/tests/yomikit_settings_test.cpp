// The settings file and the correction dictionary of the input folder.
#include "annotator/app/yomikit_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "annotator/reading/dictionaries.h"
#include "platform/files.h"
#include "platform/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using yomi::AnnotationMode;

// Writes the text byte for byte in binary mode, so a "\r\n" in a case reaches the parser
// unchanged; the temporary stream is flushed and closed at the end of the statement.
void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A line sets a flag only when its part before the first semicolon or dot equals the command
// exactly, so a leading semicolon, another letter case or a trailing blank leaves both flags
// false.
TEST(ParseSettings, LinesCutAtSemicolonOrDotAndComparedExactly) {
    struct Case {
        const char* text;
        bool level0;
        bool segmentation;
    } cases[] = {
        {"Set original ruby level 0\n", true, false},
        {"Enable word segmentation; on for this folder\r\n", false, true},
        {"Enable word segmentation.\n", false, true},
        {";Enable word segmentation\n", false, false},
        {"enable word segmentation\n", false, false},
        {"Enable word segmentation \n", false, false},
        {"OutputLog=true\nSet original ruby level 0;x\nEnable word segmentation", true, true},
    };
    for (const auto& c : cases) {
        const yomi::YomikitSettings s = yomi::parse_settings(c.text);
        // The case text goes into the failure message so that a failing case names itself.
        EXPECT_EQ(s.original_ruby_level0, c.level0) << c.text;
        EXPECT_EQ(s.word_segmentation, c.segmentation) << c.text;
    }
}

// In the hiragana case the level-0 flag is expected to stay false, so the file's settings are not
// taken over in that mode.
TEST(ApplySettingsFile, SwitchesRubyToWordSegmentationButNotTheKanaMode) {
    testing_support::ScratchFolder folder("yomikit_settings");
    // The comment after the semicolon on the first line must not stop that command from being
    // recognised.
    write(folder.path() / "Yomikit_setting.ini", "Enable word segmentation;comment\nSet original ruby level 0\n");
    struct Case {
        AnnotationMode mode;
        AnnotationMode effective;
        bool level0;
    } cases[] = {
        {AnnotationMode::RUBY, AnnotationMode::WORD_SEGMENTATION, true},
        {AnnotationMode::WORD_SEGMENTATION, AnnotationMode::WORD_SEGMENTATION, true},
        {AnnotationMode::HIRAGANA, AnnotationMode::HIRAGANA, false},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh run, so nothing carries over from the previous mode.
        yomi::AnnotationRun run;
        run.input_folder = folder.path();
        run.mode = c.mode;
        yomi::apply_settings_file(run);
        yomi::apply_settings_file(run);  // applying twice changes nothing more
        EXPECT_EQ(run.mode, c.effective);
        EXPECT_EQ(run.settings.original_ruby_level0, c.level0);
    }
    // A folder without the settings file leaves the run's default mode, which this check expects
    // to be RUBY.
    yomi::AnnotationRun without;
    without.input_folder = folder.path() / "none";
    yomi::apply_settings_file(without);
    EXPECT_EQ(without.mode, AnnotationMode::RUBY);
}

TEST(CorrectionDictionary, CreatedFromTheTemplateWhenMissing) {
    testing_support::ScratchFolder folder("yomikit_settings");
    const fs::path temp = folder.path() / "work" / "tempDictionary.txt";
    // The work folder must exist first; without it the temporary dictionary cannot be written,
    // which gives -1 as a later test shows.
    fs::create_directories(temp.parent_path());
    // The result is the number of entries written to the temporary dictionary, here the template's
    // four example entries.
    EXPECT_EQ(yomi::prepare_correction_dictionary(folder.path(), temp), 4);

    const std::string created = platform::readFile(folder.path() / yomi::kCorrectionDictionaryName);
    EXPECT_EQ(created, yomi::correction_dictionary_template());
    EXPECT_TRUE(created.starts_with("; Yomikit 用の補正辞書\n; \";\" で始まる行はコメントです\n"));
    EXPECT_NE(created.find("\n旭川\tあさひかわ\n"), std::string::npos);
    EXPECT_TRUE(created.ends_with("; こうすると、「直角」と「三角形」の間に分かち書きの空白が挿入されます。\n"));

    // The four example entries are read like the user's own.
    std::vector<std::string> keys;
    // Each temporary line is key TAB reading, so the key is the text before the first TAB.
    for (const std::string& line : platform::readLines(temp)) keys.push_back(line.substr(0, line.find('\t')));
    EXPECT_EQ(keys, (std::vector<std::string>{"旭川", "じ石", "電じ石", "直角三角形"}));
    // The shared dictionaries are reset before and after, so entries loaded here do not leak into
    // other tests.
    yomi::dictionaries().reset();
    EXPECT_EQ(yomi::load_correction_dictionary(temp), 4);
    std::string reading;
    ASSERT_GT(yomi::lookup_correction_reading("旭川", reading), 0);
    // Stored readings may carry '_' marks, as the normalised おお_さか in a later test shows, so they
    // are removed before comparing.
    std::erase(reading, '_');
    EXPECT_EQ(reading, "あさひかわ");
    yomi::dictionaries().reset();
}

TEST(CorrectionDictionary, UserEntriesKeptAndCommentsSkipped) {
    testing_support::ScratchFolder folder("yomikit_settings");
    // The user's file mixes a comment line holding a TAB, a CR LF ending and an empty line; only
    // two entries remain.
    write(folder.path() / yomi::kCorrectionDictionaryName, "; comment\t\nWindows\tういんどうず\r\n\n東京\tとうきょう\n");
    const fs::path temp = folder.path() / "tempDictionary.txt";
    EXPECT_EQ(yomi::prepare_correction_dictionary(folder.path(), temp), 2);
    const auto lines = platform::readLines(temp);
    ASSERT_EQ(lines.size(), 2u);
    // The CR of the CR LF ending is not carried into the temporary entry.
    EXPECT_EQ(lines[0], "Windows\tういんどうず");
    // Only the key is fixed here, since readings can come out normalised, as 大阪's does in the next
    // test.
    EXPECT_TRUE(lines[1].starts_with("東京\t"));
    // The user's file itself is never rewritten.
    EXPECT_EQ(platform::readFile(folder.path() / yomi::kCorrectionDictionaryName),
              "; comment\t\nWindows\tういんどうず\r\n\n東京\tとうきょう\n");
}

TEST(CorrectionDictionary, BadLinesAreNormalisedOrNamed) {
    testing_support::ScratchFolder folder("yomikit_settings");
    // Lines 2 and 3 are normalised; 4, 5 and 8 cannot be used; empty and blank lines say nothing.
    write(folder.path() / yomi::kCorrectionDictionaryName,
          "; comment\n東京\tとう  きょう\n\"大阪\"\t\"おおさか\"\n名古屋\tnagoya\n京都\n\n   \n札幌\t\"\"\n");
    const fs::path temp = folder.path() / "tempDictionary.txt";
    // Capturing standard error lets the test read the messages printed for refused lines.
    testing::internal::CaptureStderr();
    EXPECT_EQ(yomi::prepare_correction_dictionary(folder.path(), temp), 2);
    const std::string said = testing::internal::GetCapturedStderr();
    // A run of blanks in a reading shrinks to one and enclosing double quotes are dropped, the 大阪
    // reading also gaining a '_' mark.
    EXPECT_EQ(platform::readLines(temp), (std::vector<std::string>{"東京\tとう きょう", "大阪\tおお_さか"}));
    // One message a refused line, naming the file and the line; in UTF-8 for the console.
    const std::string name = yomi::kCorrectionDictionaryName;
    for (const char* line : {" 4 ", " 5 ", " 8 "}) {
        EXPECT_NE(said.find(name + line), std::string::npos) << line << said;
    }
    EXPECT_EQ(said.find(name + " 6 "), std::string::npos) << said;
    EXPECT_EQ(said.find(name + " 2 "), std::string::npos) << said;
    // The message is built by refused_correction_message, so the test follows its wording; it must
    // hold the refused line's text in UTF-8.
    const std::string message = yomi::refused_correction_message(name, 4, "名古屋\tnagoya");
    EXPECT_NE(said.find(message), std::string::npos);
    EXPECT_NE(message.find(reinterpret_cast<const char*>(u8"名古屋")), std::string::npos);
}

TEST(CorrectionDictionary, UnwritableTemporaryDictionarySkipsTheCorrections) {
    testing_support::ScratchFolder folder("yomikit_settings");
    // The folder "missing" does not exist, so the temporary file cannot be opened and -1 means the
    // run goes on without corrections.
    EXPECT_EQ(yomi::prepare_correction_dictionary(folder.path(), folder.path() / "missing" / "tempDictionary.txt"), -1);
}

// Neither the template nor the temporary dictionary is written through a link planted at its name.
TEST(CorrectionDictionary, NothingIsWrittenThroughALink) {
    testing_support::ScratchFolder folder("yomikit_settings");
    const fs::path victim = folder.path() / "victim.txt";
    write(victim, "keep");
    // A dangling link stands at the dictionary's name; writing the template through it would
    // create nowhere.txt.
    fs::create_symlink(folder.path() / "nowhere.txt", folder.path() / yomi::kCorrectionDictionaryName);
    const fs::path temp = folder.path() / "tempDictionary.txt";
    // A second link at the temporary name points at victim.txt, whose content must stay "keep".
    fs::create_symlink(victim, temp);
    EXPECT_EQ(yomi::prepare_correction_dictionary(folder.path(), temp), -1);
    EXPECT_FALSE(fs::exists(folder.path() / "nowhere.txt"));
    EXPECT_EQ(platform::readFile(victim), "keep");
    // The link itself stays in place and is not replaced by a plain file.
    EXPECT_TRUE(fs::is_symlink(temp));
}

}  // namespace
