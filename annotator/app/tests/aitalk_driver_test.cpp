/*
 * Tests the speech-library driver. AitalkLibrary looks for a library copy in the program folder
 * and then in the folder above it, starts one session with a dictionary folder, and turns kana
 * answers into readings. It makes each call from the library's folder and then returns to the
 * caller's folder. A test build of the library answers from a table file and records, through
 * extra exports, the session folder it was given and the directory of its last call. The fixture
 * reads these exports from the copy that is already loaded.
 */
#include "annotator/app/aitalk_driver.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "annotator/app/annotation_run.h"
#include "annotator/reading/matching_entry.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/messages.h"

namespace yomi {
using platform::u8c;
namespace {
namespace fs = std::filesystem;

// A program folder inside a parent folder, in a fresh temporary tree.
class AitalkFolders : public ::testing::Test {
protected:
    // The tree is named by process id and test name, so no two tests or runs share a folder.
    // remove_all first clears anything a crashed earlier run left behind. The caller's directory
    // is saved because several tests check that the driver switched back to it.
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("aitalk_test_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        program_ = root_ / "PlugIn";
        fs::create_directories(program_);
        caller_ = fs::current_path();
    }
    void TearDown() override {
        // The directory is restored before the tree is removed, so a driver that stayed in the
        // library folder cannot leave later tests in a deleted folder.
        fs::current_path(caller_);
        fs::remove_all(root_);
    }

    // Places a copy of a stand-in library (each copy is loaded apart) and its answer table.
    void place(const fs::path& folder, std::string_view name, const char* library = AITALK_STAND_IN) {
        // overwrite_existing lets a test put another build under a name already used. In the
        // table, "\\n" is written as a backslash and an n, which the library turns into a line
        // break. "toolong" maps to the answer that reports an oversized length.
        fs::copy_file(library, folder / name, fs::copy_options::overwrite_existing);
        // CP932: 漢字 -> カンジ, 東京 -> トーキョー with a line break and accent marks.
        platform::writeFileAtomic(folder / "aitalk_table.txt",
                                  "漢字\tカンジ\n東京へ\tト'ーキョ/ー\\nエ\ntoolong\t@TOO_LONG\n");
    }

    // What the stand-in loaded from path last saw (its extra exports).
    static std::string seen(const fs::path& library, const char* what) {
        // RTLD_NOLOAD gives a handle only when this very file is already loaded, so "<not loaded>"
        // proves the driver never opened that copy. dlclose gives back the extra reference.
        void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle) return "<not loaded>";
        auto get = reinterpret_cast<const char* (*)()>(::dlsym(handle, what));
        std::string value = get ? get() : "<no export>";
        ::dlclose(handle);
        return value;
    }

    fs::path root_;
    fs::path program_;
    fs::path caller_;
};

// With no library in either folder, the load still reports 0 but nothing is loaded. The reading
// falls back to "" and the raw call to -1.
TEST_F(AitalkFolders, AbsentLibraryGivesEmptyReadings) {
    AitalkLibrary library;
    EXPECT_EQ(library.load("C:/AI/AITalk3/dbs", program_), 0);
    EXPECT_FALSE(library.loaded());
    EXPECT_TRUE(library.folder().empty());
    EXPECT_EQ(library.kanji_to_kana("漢字", true, true), "");
    int length = 0;
    EXPECT_EQ(library.call_kanji_to_kana("漢字", length), -1);
}

// Both folders hold a library, and only the program folder's copy is opened. The reading comes
// back as UTF-8 and is converted to CP932 to compare with the literal. canonical is used because
// the library's getcwd reports the resolved path.
TEST_F(AitalkFolders, ProgramFolderComesFirstAndCallsRunInTheLibraryFolder) {
    place(program_, "aitalk.so");
    place(root_, "aitalk_s.so");
    AitalkLibrary library;
    EXPECT_EQ(library.load("dbs-folder", program_), 0);
    ASSERT_TRUE(library.loaded());
    EXPECT_EQ(library.folder(), program_.string());
    EXPECT_EQ(seen(program_ / "aitalk.so", "AITalkStandIn_SessionFolder"), "dbs-folder");
    EXPECT_EQ(seen(root_ / "aitalk_s.so", "AITalkStandIn_SessionFolder"), "<not loaded>");

    EXPECT_EQ(platform::utf8ToCp932(library.kanji_to_kana("漢字", true, true)), "かんじ");
    EXPECT_EQ(fs::current_path(), caller_);
    EXPECT_EQ(seen(program_ / "aitalk.so", "AITalkStandIn_LastDirectory"), fs::canonical(program_).string());

    // A second load loads nothing.
    EXPECT_EQ(library.load("other", program_), 0);
    // The session folder is still the first one, so the second load started no new session.
    EXPECT_EQ(seen(program_ / "aitalk.so", "AITalkStandIn_SessionFolder"), "dbs-folder");
}

// Only the folder above holds a library, under a third name, and its folder is reported unresolved
// as program_/"..". With both flags false, the katakana answer stays katakana.
TEST_F(AitalkFolders, FolderAboveAndTheSessionResult) {
    place(root_, "_italk.so");
    AitalkLibrary library;
    EXPECT_EQ(library.load("refuse", program_), 7);  // the session start's result is handed back
    ASSERT_TRUE(library.loaded());
    EXPECT_EQ(library.folder(), (program_ / "..").string());
    EXPECT_EQ(platform::utf8ToCp932(library.kanji_to_kana("漢字", false, false)), "カンジ");
    EXPECT_EQ(fs::current_path(), caller_);
    EXPECT_EQ(seen(root_ / "_italk.so", "AITalkStandIn_LastDirectory"), fs::canonical(root_).string());
}

// An empty text, a text missing from the table (the library returns 1) and a reported length of 1
// << 20 each yield "".
TEST_F(AitalkFolders, FailuresGiveEmptyReadings) {
    place(program_, "aitalk_s.so");
    AitalkLibrary library;
    ASSERT_EQ(library.load("dbs", program_), 0);
    EXPECT_EQ(library.kanji_to_kana("", true, true), "");
    EXPECT_EQ(library.kanji_to_kana("unlisted", true, true), "");  // the library's call fails
    EXPECT_EQ(library.kanji_to_kana("toolong", true, true), "");   // a length beyond the cap
    EXPECT_EQ(fs::current_path(), caller_);
}

// The partial build lacks the kana-data entry point but still loads. The length call works: カンジ is
// three two-byte CP932 characters, so 6. Fetching the data then fails with -1, and so does the
// reading.
TEST_F(AitalkFolders, MissingEntryPointAndUnloadableFile) {
    place(program_, "aitalk.so", AITALK_STAND_IN_PARTIAL);
    AitalkLibrary partial;
    EXPECT_EQ(partial.load("dbs", program_), 0);
    EXPECT_TRUE(partial.loaded());
    int length = 0;
    EXPECT_EQ(partial.call_kanji_to_kana("漢字", length), 0);
    EXPECT_EQ(length, 6);
    char buffer[8] = {};
    EXPECT_EQ(partial.call_get_kana_data(buffer, 6), -1);
    EXPECT_EQ(partial.kanji_to_kana("漢字", true, true), "");

    fs::remove(program_ / "aitalk.so");
    std::ofstream(program_ / "aitalk_s.so") << "not a library";
    AitalkLibrary broken;
    // A text file under the library's name cannot be opened, so the load reports -1.
    EXPECT_EQ(broken.load("dbs", program_), -1);
    EXPECT_FALSE(broken.loaded());
    EXPECT_EQ(fs::current_path(), caller_);
}

// Each line-break byte becomes 。, so CR LF gives two. Katakana up to ヶ turns to hiragana. The
// second step drops the single-byte marks ' and / but keeps 。 and half-width kana.
TEST(AitalkKana, CleanUp) {
    struct Case {
        const char8_t* kana;
        const char8_t* hiragana;  // aitalk_kana_to_hiragana
        const char8_t* dropped;   // drop_single_byte_characters after it
    };
    const Case cases[] = {
        {u8"カナ\n", u8"かな。", u8"かな。"},
        {u8"ト'ーキョ/ー\r\nエ", u8"と'ーきょ/ー。。え", u8"とーきょー。。え"},
        {u8"ァヶヴヷ・ｶﾅ", u8"ぁゖゔヷ・ｶﾅ", u8"ぁゖゔヷ・ｶﾅ"},  // ヷ and ・ lie past ヶ; half-width kana stay
    };
    for (const Case& c : cases) {
        const std::string hiragana = aitalk_kana_to_hiragana(u8c(c.kana));
        EXPECT_EQ(hiragana, u8c(c.hiragana)) << u8c(c.kana);
        EXPECT_EQ(drop_single_byte_characters(hiragana), u8c(c.dropped)) << u8c(c.kana);
    }
    EXPECT_EQ(drop_single_byte_characters(u8c(u8"a\nb")), u8c(u8"。"));
}

// The process-wide library gives the matcher its reference reading: where it disagrees with the
// dictionaries' reading, the run's log says so.
TEST_F(AitalkFolders, ReferenceReadingReachesTheMatcherLog) {
    // The table is rewritten so the library's reading differs from the dictionaries' とうきょう.
    place(program_, "aitalk.so");
    platform::writeFileAtomic(program_ / "aitalk_table.txt", "東京\tヒガシキョウ\n");
    ASSERT_EQ(load_aitalk(aitalk_dictionary_folder(), program_), 0);

    AnnotationRun run;
    run.annotation_text = "東京";
    EXPECT_EQ(aitalk_reference_reading(run, run.annotation_text), "");  // the load not yet tried
    run.aitalk_loaded = true;
    const std::string reference = aitalk_reference_reading(run, run.annotation_text);
    EXPECT_EQ(reference, "ひがしきょう");
    // A text of kMaxAitalkSegmentBytes bytes gets no reading, while a text one byte shorter is
    // still asked.
    EXPECT_EQ(aitalk_reference_reading(run, std::string(kMaxAitalkSegmentBytes, 'x')), "");
    EXPECT_EQ(aitalk_reference_reading(run, std::string(kMaxAitalkSegmentBytes - 1, 'x')), "ひがしきょう");

    ReadingDictionaries dicts;
    // The dictionary reading とう_きょう appears in the expected log line as とうきょう, followed by yomi=
    // and the library's reading.
    dicts.dictionary_index.load_text("東京\tとう_きょう\n");
    dicts.onyomi_index.load_text("東\tとう\n京\tきょう\n");
    dicts.kunyomi_index.load_text("東\tひがし\n");
    dicts.gobi_index.load_text("る\tる\n");
    dicts.bunmyakuizon_index.load_text("方\tかた\n");
    dicts.unit_table_index.load_text("本\tほん\n");
    const fs::path log = root_ / "run_log.txt";
    YomiArray mecab;
    YomiArray out;
    const int n = kana_kanji_dp_matching(run.annotation_text, reference, mecab, out, log.string(), dicts);
    ASSERT_GT(n, 0);
    EXPECT_NE(platform::readFile(log).find("東京\tとうきょう;\tyomi=ひがしきょう"), std::string::npos);
}

}  // namespace
}  // namespace yomi
