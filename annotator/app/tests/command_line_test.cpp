// Yomikit's command line: the options table in process, and the program run as a process for its
// names, statuses, refusals and the MeCab question. The program is copied into a scratch folder
// with small stand-in dictionaries, since it loads them from its own folder.
#include "annotator/app/command_line.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/files.h"
#include "platform/tests/run_program.h"
#include "platform/tests/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using yomi::AnnotationMode;
using yomi::AnnotatorOptions;
using yomi::MarkupPass;

// Turns a u8 literal into a std::string of the same bytes, so UTF-8 messages can be searched for
// in the program's standard error.
std::string u8s(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Options apply in order, each setting only its own fields. -wordSegmentation after -makeHiraNDM
// changes the mode but keeps kana naming. The last pass option wins, and -extractWords resets the
// pass to ANNOTATE. -extractWords stays set when a later option picks another pass. -yomiCheck,
// -ref_bse and -word change none of the four fields checked.
TEST(ParseOptions, LaterOptionsOverwriteFieldByField) {
    struct Case {
        std::vector<std::string> args;
        AnnotationMode mode;
        bool kana_naming;
        MarkupPass pass;
        bool extract_words;
    } cases[] = {
        {{"-i", "a.ndm", "-makeHiraNDM"}, AnnotationMode::HIRAGANA, true, MarkupPass::ANNOTATE, false},
        {{"-wordSegmentation", "-makeHiraNDM"}, AnnotationMode::HIRAGANA, true, MarkupPass::ANNOTATE, false},
        {{"-makeHiraNDM", "-wordSegmentation"}, AnnotationMode::WORD_SEGMENTATION, true, MarkupPass::ANNOTATE, false},
        {{"-deleteRuby"}, AnnotationMode::RUBY, false, MarkupPass::DELETE_RUBY, false},
        {{"-deleteRuby", "-splitReadingByWords"}, AnnotationMode::RUBY, false, MarkupPass::SPLIT_SPACES, false},
        {{"-addPhraseSegToSilentSpace", "-deleteRuby"}, AnnotationMode::RUBY, false, MarkupPass::DELETE_RUBY, false},
        {{"-addSilentFlagToSpace", "-deleteSilentFlagOfSpace"}, AnnotationMode::RUBY, false, MarkupPass::DELETE_SILENT,
         false},
        {{"-deleteRuby", "-extractWords"}, AnnotationMode::RUBY, false, MarkupPass::ANNOTATE, true},
        {{"-extractWords", "-addSilentFlagToSpace"}, AnnotationMode::RUBY, false, MarkupPass::ADD_SILENT, true},
        {{"-yomiCheck", "-ref_bse", "-word"}, AnnotationMode::RUBY, false, MarkupPass::ANNOTATE, false},
    };
    for (const auto& c : cases) {
        AnnotatorOptions o;
        std::string bad;
        ASSERT_TRUE(yomi::parse_options(c.args, o, bad)) << c.args[0];
        EXPECT_EQ(o.mode, c.mode) << c.args[0];
        EXPECT_EQ(o.kana_naming, c.kana_naming) << c.args[0];
        EXPECT_EQ(o.pass, c.pass) << c.args[0];
        EXPECT_EQ(o.extract_words, c.extract_words) << c.args[0];
    }
}

// The annotating pass keeps the input's extension, using .hira for kana and _ruby otherwise, with
// _noRuby dropped. Clean-up passes always end in .ndmx, even for .ndm inputs or inputs without an
// extension. -deleteRuby replaces "_ruby" only inside a "_ruby.ndmx" tail: "a_ruby.ndm" keeps it
// and gets "_noRuby" added, and the 8 bytes of "uby.ndmx" are fewer than the 10-byte tail.
TEST(DefaultOutputName, CleanUpPassesAlwaysNameAnNdmxDocument) {
    struct Case {
        const char* input;
        MarkupPass pass;
        bool kana;
        const char* expected;
    } cases[] = {
        {"/d/a.ndm", MarkupPass::ANNOTATE, true, "/d/a.hira.ndm"},
        {"/d/a_noRuby.ndmx", MarkupPass::ANNOTATE, false, "/d/a_ruby.ndmx"},
        {"/d/a_ruby.ndmx", MarkupPass::DELETE_RUBY, false, "/d/a_noRuby.ndmx"},
        {"/d/a.ndm", MarkupPass::DELETE_RUBY, false, "/d/a_noRuby.ndmx"},
        {"/d/a_ruby.ndm", MarkupPass::DELETE_RUBY, false, "/d/a_ruby_noRuby.ndmx"},
        {"_ruby.ndmx", MarkupPass::DELETE_RUBY, false, "_noRuby.ndmx"},   // "_ruby" wholly before the extension
        {"uby.ndmx", MarkupPass::DELETE_RUBY, false, "uby_noRuby.ndmx"},  // too short for the tail rule
        {"/d/a.ndm", MarkupPass::SPLIT_SPACES, false, "/d/a_split.ndmx"},
        {"/d/a.ndmx", MarkupPass::DELETE_SILENT, false, "/d/a_space.ndmx"},
        {"/d/a.ndmx", MarkupPass::ADD_SILENT, false, "/d/a_silentSpace.ndmx"},
        {"/d/a", MarkupPass::ADD_SILENT, false, "/d/a_silentSpace.ndmx"},
        {"/d/a.ndmx", MarkupPass::SPLIT_SPACES, true, "/d/a_split.ndmx"},  // the kana flag names only the annotated
    };
    for (const auto& c : cases) EXPECT_EQ(yomi::default_output_name(c.input, c.pass, c.kana), c.expected) << c.input;
}

// A value option takes the next argument whatever it is, so "-o" takes "-i". -temporaryWork sets
// its flag and also the input path, replacing the path -in gave. Each bad list ends with the
// argument that is reported: a bare name, an option missing its value, a wrong letter case, and
// -addKanji without its path.
TEST(ParseOptions, ValuesAndBadArguments) {
    AnnotatorOptions o;
    std::string bad;
    ASSERT_TRUE(yomi::parse_options({"-in", "x.ndm", "-o", "-i", "-temporaryWork", "t.txt"}, o, bad));
    EXPECT_EQ(o.output_path, "-i");  // a value is taken as it stands
    EXPECT_EQ(o.input_path, "t.txt");
    EXPECT_TRUE(o.temporary_work);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"a.ndm"}, {"-i"}, {"-i", "a", "-o"}, {"-MakeHiraNDM"}, {"-addKanji"}}) {
        AnnotatorOptions p;
        EXPECT_FALSE(yomi::parse_options(args, p, bad));
        EXPECT_EQ(bad, args.back());
    }
}

// A program folder with Yomikit and stand-in dictionaries, and a document folder beside it.
class YomikitProcess : public ::testing::Test {
protected:
    // The built program is copied into the scratch program folder, where a one-line table under
    // each of the six dictionary names lets it load its dictionaries.
    void SetUp() override {
        fs::create_directories(program_dir());
        fs::create_directories(docs());
        fs::copy_file(fs::path(NDM_PLUGIN_DIR) / "Yomikit", program());
        for (const char* name :
             {"dictionary.txt", "gobi.txt", "onyomi.txt", "kunyomi.txt", "bunmyakuizon.txt", "unit_table.txt"}) {
            std::ofstream(program_dir() / name, std::ios::binary) << "字\tじ\n";
        }
        setenv("YOMIKIT_MECAB", "", 1);  // MeCab absent unless a test says otherwise
    }
    // Clearing the variables keeps one test's setting out of later tests of the process.
    // YOMIKIT_ANSWER_UTF8 is not cleared here.
    void TearDown() override {
        unsetenv("YOMIKIT_MECAB");
        unsetenv("YOMIKIT_ANSWER_MECAB");
    }

    fs::path program_dir() const { return scratch_.path() / "PlugIn"; }
    fs::path program() const { return program_dir() / "Yomikit"; }
    fs::path docs() const { return scratch_.path() / "docs"; }
    std::string doc(const std::string& name) const { return (docs() / name).string(); }

    std::string write_doc(const std::string& name, const std::string& text = kDocument) const {
        std::ofstream(doc(name), std::ios::binary) << text;
        return doc(name);
    }
    // The program runs with the document folder as its working directory, and the result holds its
    // exit status and standard error.
    testing_support::ProgramResult run(const std::vector<std::string>& args) const {
        return testing_support::runProgram(program(), args, docs());
    }
    std::set<std::string> files_in_docs() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(docs())) names.insert(e.path().filename().string());
        return names;
    }

    // A small well-formed document with one paragraph. It serves as the input and as the content
    // an input must still hold after a run.
    static inline const std::string kDocument =
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<NolixDocument version=\"2.5\">\n<body>\n"
        "<p>カナ</p>\n</body>\n</NolixDocument>\n";

    testing_support::ScratchFolder scratch_{"yomikit_cli"};
};

// An exit status keeps only the low 8 bits, so -1 reads back as 255.
constexpr int kFailure = 255;  // -1 as an exit status

// Each case's last argument labels it. The checks after the loop show that no failing run changed
// a.ndm or created out.doc. a_log.txt is left by the runs that named a.ndm as their input.
TEST_F(YomikitProcess, FailuresEndWithAMessageAndMinusOne) {
    write_doc("a.ndm");
    write_doc("b.tmp");
    write_doc("c.bse");
    fs::create_symlink(doc("a.ndm"), doc("link.ndm"));
    struct Case {
        std::vector<std::string> args;
        std::string message;  // on standard error; empty: no message
    } cases[] = {
        {{}, u8s(u8"Error: 変換するファイルを指定してください")},
        {{"a.ndm"}, u8s(u8"Error: comand の引数に誤りがあります： a.ndm")},
        {{"-i", doc("a.ndm"), "-i"}, u8s(u8"Error: comand の引数に誤りがあります： -i")},
        {{"-i", doc("missing.ndm")}, u8s(u8"Error: ファイルが見つかりません")},
        {{"-i", doc("b.tmp"), "-o", doc("out.doc")}, u8s(u8"出力ファイルの拡張子は .txt か .tmp にしてください")},
        {{"-i", doc("b.tmp"), "-deleteRuby"}, u8s(u8"テキストファイルにはこのモードを使えません")},
        {{"-i", doc("a.ndm"), "-o", doc("a.ndm")}, u8s(u8"出力ファイルが入力ファイルと同じです")},
        {{"-i", doc("link.ndm"), "-o", doc("a.ndm")}, u8s(u8"出力ファイルが入力ファイルと同じです")},
        {{"-i", doc("a.ndm"), "-deleteRuby", "-o", doc("a.ndm")}, u8s(u8"出力ファイルが入力ファイルと同じです")},
        {{"-i", doc("c.bse")}, u8s(u8"Error: ファイルが見つかりません")},  // no BSE tables beside the program
        {{"-i", doc("c.bse"), "-o", doc("c.bse")}, u8s(u8"出力ファイルが入力ファイルと同じです")},
        {{"-i", doc("a.ndm"), "-extractWords"}, u8s(u8"単語の抽出には Phrases.ndmx を指定してください")},
        {{"-temporaryWork", doc("a.ndm")}, ""},  // no counter table beside the program
        {{"-addKanji", doc("a.ndm")}, u8s(u8"参照ファイルが見つかりません")},
        {{"-LinkNameToSpanID", docs().string()}, ""},  // no ".xhtml" file: "no file." on standard output
    };
    for (const auto& c : cases) {
        const std::string label = c.args.empty() ? "(none)" : c.args.back();
        const auto r = run(c.args);
        EXPECT_EQ(r.status, kFailure) << label;
        if (!c.message.empty()) {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << label << ": " << r.err;
        }
    }
    EXPECT_EQ(platform::readFile(doc("a.ndm")), kDocument);
    EXPECT_FALSE(fs::exists(doc("out.doc")));
    EXPECT_FALSE(fs::exists(doc("_log.txt")));  // no input, no log
    EXPECT_TRUE(fs::exists(doc("a_log.txt")));
}

// What is not a document is refused before anything is written: a stale output stays as it was.
TEST_F(YomikitProcess, WhatIsNotADocumentIsRefused) {
    const std::string decl = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n";
    std::string random_bytes;
    // A fixed byte sequence, the same on every run, so the reason reported for it never changes.
    for (int i = 0; i < 512; ++i) random_bytes += static_cast<char>((i * 73 + 41) % 256);
    struct Case {
        const char* label;
        std::string text;
        std::string reason;  // on standard error after the file's name
    } cases[] = {
        {"empty", "", u8s(u8"ファイルが空です。")},
        {"blank lines", "\r\n\r\n", u8s(u8"ファイルが空です。")},
        {"random bytes", random_bytes, u8s(u8"1 行目に NUL バイトがあります")},
        {"binary", std::string("\x7F" "ELF\x02\x01\x01\x00\x00", 9) + "text", u8s(u8"1 行目に NUL バイトがあります")},
        {"UTF-16", std::string("\xFF\xFE<\0?\0x\0", 8), u8s(u8"1 行目に NUL バイトがあります")},
        {"plain text", u8s(u8"ただの文章です。\n"), u8s(u8"XML として正しくありません")},
        {"other root", decl + "<html><body><p>字</p></body></html>\n", u8s(u8"ルート要素が NolixDocument ではありません： <html>")},
        {"not well-formed", decl + "<NolixDocument><body><p>字</body></NolixDocument>\n", u8s(u8"XML として正しくありません")},
        {"lone lead byte", decl + "<NolixDocument>\n<body>\n<p>\x82\xA0\x82\n\x8E\x9A</p>\n</body>\n</NolixDocument>\n",
         u8s(u8"4 行目に Shift_JIS の文字として読めないバイト 0x82 があります。")},
        {"CP932 read as UTF-8", "<NolixDocument>\n<p>\x8E\x9A</p>\n</NolixDocument>\n",
         u8s(u8"2 行目に UTF-8 の文字として読めないバイト 0x8E があります。（文字コードの宣言がないため UTF-8 として読みました）")},
    };
    // MeCab is absent in this fixture, and the answer yes keeps the MeCab question from being what
    // ends these runs.
    setenv("YOMIKIT_ANSWER_MECAB", "yes", 1);
    for (const auto& c : cases) {
        // Each content is tried with an annotating run and with a clean-up run, and a stale file
        // at that option's default output name must survive both.
        for (const char* option : {"-makeHiraNDM", "-deleteRuby"}) {
            const std::string input = write_doc("a.ndm", c.text);
            const std::string output = doc(std::string(option) == "-deleteRuby" ? "a_noRuby.ndmx" : "a.hira.ndm");
            std::ofstream(output, std::ios::binary) << "stale";
            const auto r = run({"-i", input, option});
            EXPECT_EQ(r.status, kFailure) << c.label << " " << option;
            // The message names the input, and the reason follows on the next line.
            EXPECT_NE(r.err.find(u8s(u8"Error: 入力ファイルは文書として読めません： ") + input + "\n" + c.reason),
                      std::string::npos)
                << c.label << " " << option << ": " << r.err;
            EXPECT_EQ(platform::readFile(output), "stale") << c.label;
            EXPECT_EQ(platform::readFile(input), c.text) << c.label;
            fs::remove(output);
        }
    }
    // After all the refusals, only the input and its log are left.
    EXPECT_EQ(files_in_docs(), (std::set<std::string>{"a.ndm", "a_log.txt"}));
}

// Files written under a fixed name beside the input never reach the input or another file through a
// link at that name: the run is refused, and the input and the link's target stay as they were.
TEST_F(YomikitProcess, ALinkAtTheNameOfTheLogOrAWorkFileIsRefused) {
    // A link at the log's or the character list's name that leads to the input is refused as the
    // same file, a hard link included. A symbolic link to another file is refused as a link.
    // Nothing is written through either kind of link.
    setenv("YOMIKIT_ANSWER_MECAB", "yes", 1);
    struct Case {
        const char* label;
        const char8_t* name;  // beside the input a.ndm
        bool to_input;     // the link leads to the input, else to another file
        bool hard;         // a hard link
        const char8_t* message;  // followed by the link's name
    } cases[] = {
        {"log to the input", u8"a_log.txt", true, false, u8"ログファイルが入力ファイルと同じです： "},
        {"log hard-linked to the input", u8"a_log.txt", true, true, u8"ログファイルが入力ファイルと同じです： "},
        {"log to another file", u8"a_log.txt", false, false,
         u8"ログファイルがシンボリックリンクのため、書き込まずに処理を中止しました： "},
        {"list of replaced characters to the input", u8"a_UTF8文字リスト.txt", true, false,
         u8"置き換えた文字のリストが入力ファイルと同じです： "},
        {"list of replaced characters to another file", u8"a_UTF8文字リスト.txt", false, false,
         u8"置き換えた文字のリストがシンボリックリンクのため、書き込まずに処理を中止しました： "},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty document folder, so no link from an earlier case remains.
        fs::remove_all(docs());
        fs::create_directories(docs());
        const std::string input = write_doc("a.ndm");
        const std::string other = write_doc("other.txt", "keep");
        const std::string target = c.to_input ? input : other;
        const std::string link = doc(u8s(c.name));
        if (c.hard) {
            fs::create_hard_link(target, link);
        } else {
            fs::create_symlink(target, link);
        }
        const auto r = run({"-i", input, "-makeHiraNDM"});
        EXPECT_EQ(r.status, kFailure) << c.label;
        EXPECT_NE(r.err.find(u8s(u8"Error: ") + u8s(c.message) + link), std::string::npos)
            << c.label << ": " << r.err;
        EXPECT_EQ(platform::readFile(input), kDocument) << c.label;
        EXPECT_EQ(platform::readFile(other), "keep") << c.label;
        // The link itself stays in place and of the same kind.
        EXPECT_EQ(fs::is_symlink(link), !c.hard) << c.label;
        EXPECT_FALSE(fs::exists(doc("a.hira.ndm"))) << c.label;
    }
}

// Stopped by a signal while MeCab runs, Yomikit leaves neither the prepared copy beside the document
// nor its work folder, and MeCab is stopped with it.
TEST_F(YomikitProcess, ASignalLeavesNoWorkFiles) {
    // An empty sys.dic and dicrc under the program's MeCab folder are enough for the run to start
    // the MeCab named by YOMIKIT_MECAB, here a script that records its process id and then sleeps.
    const fs::path dictionary = program_dir() / "MeCab" / "dic" / "ipadic";
    fs::create_directories(dictionary);
    std::ofstream(dictionary / "sys.dic") << "";
    std::ofstream(dictionary / "dicrc") << "";
    const fs::path started = scratch_.path() / "mecab_started";
    const fs::path mecab = scratch_.path() / "slow_mecab.sh";
    // The script writes its pid under a .tmp name and then renames it, so the test never reads a
    // half-written number. exec keeps that pid for the sleeping process itself.
    std::ofstream(mecab) << "#!/bin/sh\necho $$ > \"" << started.string() << ".tmp\"\nmv \"" << started.string()
                         << ".tmp\" \"" << started.string() << "\"\nexec sleep 60\n";
    fs::permissions(mecab, fs::perms::owner_all);
    const fs::path tmp = scratch_.path() / "tmp";
    fs::create_directories(tmp);
    setenv("YOMIKIT_MECAB", mecab.c_str(), 1);
    // TMPDIR points at an empty folder of the test, so the program's work folder can be seen while
    // MeCab runs and checked for removal afterwards.
    setenv("TMPDIR", tmp.c_str(), 1);

    for (const int signal_number : {SIGTERM, SIGINT}) {
        fs::remove(started);
        // Paragraphs on one line: the prepared copy is written beside the document.
        write_doc("a.ndm", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<NolixDocument><body><p>字</p><p>二</p>"
                           "</body></NolixDocument>\n");
        const std::string out = (scratch_.path() / "out.txt").string();
        const std::string err = (scratch_.path() / "err.txt").string();
        const pid_t pid = testing_support::startProgram(program(), {"-i", doc("a.ndm"), "-makeHiraNDM"}, docs(), out, err);
        // A loaded machine and a sanitized build may take a while to reach MeCab: wait up to a minute.
        for (int i = 0; i < 2400 && !fs::exists(started); ++i) ::usleep(25000);
        ASSERT_TRUE(fs::exists(started)) << testing_support::slurp(err);
        EXPECT_FALSE(fs::is_empty(tmp));  // the work folder while MeCab runs
        ::kill(pid, signal_number);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The run must end killed by that same signal, not by a normal exit, and its work files
        // must already be gone.
        ASSERT_TRUE(WIFSIGNALED(status)) << signal_number;
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_EQ(files_in_docs(), (std::set<std::string>{"a.ndm", "a_log.txt"})) << signal_number;
        EXPECT_TRUE(fs::is_empty(tmp)) << signal_number;

        // MeCab got the signal too: it ends long before its own minute is up.
        const pid_t mecab_pid = std::stoi(platform::readFile(started));
        bool ended = false;
        for (int i = 0; i < 2400 && !ended; ++i) {
            ended = ::kill(mecab_pid, 0) != 0;
            if (!ended) ::usleep(25000);
        }
        EXPECT_TRUE(ended) << signal_number;
    }
    unsetenv("TMPDIR");
}

TEST_F(YomikitProcess, MissingDictionariesFail) {
    // Without gobi.txt the dictionaries cannot be loaded, so the run fails before any output is
    // made.
    fs::remove(program_dir() / "gobi.txt");
    const auto r = run({"-i", write_doc("a.ndm"), "-makeHiraNDM"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_NE(r.err.find(u8s(u8"読み辞書を読み込めません")), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(doc("a.hira.ndm")));
}

// With MeCab absent and the answer no, the run stops after creating the log, and the log stays
// empty.
TEST_F(YomikitProcess, MecabAbsentAndTheAnswerNoLeavesOnlyTheEmptyLog) {
    write_doc("a.ndm", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<NolixDocument><body><p>字</p><p>二</p></body></NolixDocument>\n");
    setenv("YOMIKIT_ANSWER_MECAB", "no", 1);
    const auto r = run({"-i", doc("a.ndm"), "-makeHiraNDM"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_NE(r.err.find(u8s(u8"Error: 日本語解析エンジン（MeCab）が使えないため、処理を中止しました。")), std::string::npos)
        << r.err;
    EXPECT_EQ(files_in_docs(), (std::set<std::string>{"a.ndm", "a_log.txt"}));
    EXPECT_EQ(platform::readFile(doc("a_log.txt")), "");
}

// With the answer yes, the run annotates without MeCab. Besides the output and the log, it leaves
// only Yomikit補正辞書.txt beside the input.
TEST_F(YomikitProcess, MecabAbsentAndTheAnswerYesAnnotatesWithoutMorphemes) {
    write_doc("a.ndm");
    setenv("YOMIKIT_ANSWER_MECAB", "yes", 1);
    const auto r = run({"-i", doc("a.ndm"), "-makeHiraNDM"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(doc("a.hira.ndm")));
    EXPECT_EQ(platform::readFile(doc("a.ndm")), kDocument);
    // Nothing of the run's work files is left beside the input.
    EXPECT_EQ(files_in_docs(),
              (std::set<std::string>{"a.ndm", "a.hira.ndm", "a_log.txt", u8s(u8"Yomikit補正辞書.txt")}));
}

// Uses the installed MeCab with the built dictionary, linked under the program folder, and is
// skipped when either is missing. YOMIKIT_MECAB is cleared so the program finds MeCab by itself.
TEST_F(YomikitProcess, MecabPresentAnalysesTheWholeDocumentOnceAndLeavesNoWorkFiles) {
    const fs::path dictionary = fs::path(NDM_PLUGIN_DIR) / "MeCab" / "dic" / "ipadic" / "sys.dic";
    if (!fs::exists("/usr/bin/mecab") || !fs::exists(dictionary)) GTEST_SKIP() << "MeCab or its dictionary missing";
    fs::create_directory_symlink(fs::path(NDM_PLUGIN_DIR) / "MeCab", program_dir() / "MeCab");
    unsetenv("YOMIKIT_MECAB");
    setenv("YOMIKIT_ANSWER_MECAB", "no", 1);  // MeCab must not be reported missing
    write_doc("a.ndm", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<NolixDocument><body><p>カナ</p><p>テキスト</p></body></NolixDocument>\n");
    const auto r = run({"-i", doc("a.ndm"), "-makeHiraNDM"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files_in_docs(),
              (std::set<std::string>{"a.ndm", "a.hira.ndm", "a_log.txt", u8s(u8"Yomikit補正辞書.txt")}));

    // A reference braille file that cannot be read (no BSE tables here) stops the run with -ref_bse
    // only.
    write_doc("r.ndm");
    // r.bse is consulted only under -ref_bse. With that option, the missing BSE tables stop the
    // run before r_ruby.ndm is written. Without it, the same document is annotated.
    std::ofstream(doc("r.bse")) << "abc\n";
    const auto ref = run({"-i", doc("r.ndm"), "-ref_bse"});
    EXPECT_EQ(ref.status, kFailure);
    EXPECT_NE(ref.err.find(u8s(u8"Error: BSE変換テーブルが見つからないか、BSE変換に失敗しました。")), std::string::npos)
        << ref.err;
    EXPECT_FALSE(fs::exists(doc("r_ruby.ndm")));
    EXPECT_EQ(run({"-i", doc("r.ndm")}).status, 0);
    EXPECT_TRUE(fs::exists(doc("r_ruby.ndm")));
}

// The input's a.audio folder is copied beside the output under the output's stem, as a.hira.audio.
TEST_F(YomikitProcess, AudioFolderOfAnNdmxDocumentFollowsItsOutput) {
    setenv("YOMIKIT_ANSWER_MECAB", "yes", 1);
    write_doc("a.ndmx");
    fs::create_directory(doc("a.audio"));
    std::ofstream(doc("a.audio/1.wav")) << "wave";
    const auto r = run({"-i", doc("a.ndmx"), "-makeHiraNDM"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(platform::readFile(doc("a.hira.audio/1.wav")), "wave");
}

// An output path inside a missing folder fails and leaves no output, though the log and
// Yomikit補正辞書.txt are still written.
TEST_F(YomikitProcess, AnOutputThatCannotBeWrittenFails) {
    setenv("YOMIKIT_ANSWER_MECAB", "yes", 1);
    write_doc("a.ndm");
    const auto r = run({"-i", doc("a.ndm"), "-o", doc("missing/a.hira.ndm")});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_NE(r.err.find("Error: "), std::string::npos);
    EXPECT_EQ(files_in_docs(), (std::set<std::string>{"a.ndm", "a_log.txt", u8s(u8"Yomikit補正辞書.txt")}));
}

// No MeCab answer is set while MeCab is absent, yet every clean-up pass succeeds, so none of them
// waits on the MeCab question. Each input stays unchanged.
TEST_F(YomikitProcess, CleanUpPassesNameTheirOutputs) {
    struct Case {
        const char* input;
        const char* option;
        const char* output;
    } cases[] = {
        {"a_ruby.ndmx", "-deleteRuby", "a_noRuby.ndmx"},
        {"b.ndm", "-deleteRuby", "b_noRuby.ndmx"},
        {"c.ndm", "-splitReadingByWords", "c_split.ndmx"},
        {"d.ndmx", "-deleteSilentFlagOfSpace", "d_space.ndmx"},
        {"e.ndmx", "-addSilentFlagToSpace", "e_silentSpace.ndmx"},
    };
    for (const auto& c : cases) {
        const auto r = run({"-i", write_doc(c.input), c.option});
        EXPECT_EQ(r.status, 0) << c.input << ": " << r.err;
        EXPECT_TRUE(fs::exists(doc(c.output))) << c.input;
        EXPECT_EQ(platform::readFile(doc(c.input)), kDocument);
    }
}

TEST_F(YomikitProcess, OutputNames) {
    setenv("YOMIKIT_ANSWER_MECAB", "yes", 1);
    struct Case {
        const char* input;
        std::vector<std::string> options;
        const char* output;
    } cases[] = {
        {"a.ndm", {"-makeHiraNDM"}, "a.hira.ndm"},
        {"b.NDM", {"-makeHiraNDM"}, "b.hira.ndm"},
        {"c.ndmx", {"-makeHiraNDM"}, "c.hira.ndmx"},
        {"d_noRuby.ndmx", {"-makeHiraNDM"}, "d.hira.ndmx"},
        {"e.NDMX", {"-wordSegmentation", "-makeHiraNDM"}, "e.hira.ndmx"},
        {"f.ndm", {}, "f_ruby.ndm"},
        {"g.ndmx", {}, "g_ruby.ndmx"},
        {"h_noRuby.ndmx", {}, "h_ruby.ndmx"},
        {"i.txt", {}, "i_ruby.ndmx"},
        {"j.ndm", {"-makeHiraNDM", "-wordSegmentation"}, "j.hira.ndm"},
        {"k.ndm", {"-o", "named.ndm"}, "named.ndm"},
        {"l.tmp", {}, "l_ruby.tmp"},
        {"m.TMP", {}, "m_ruby.tmp"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"-i", write_doc(c.input)};
        // Only the value "named.ndm" is turned into a path in the document folder; the other
        // options pass as they are.
        for (const std::string& o : c.options) args.push_back(o == "named.ndm" ? doc(o) : o);
        const auto r = run(args);
        EXPECT_EQ(r.status, 0) << c.input << ": " << r.err;
        EXPECT_TRUE(fs::exists(doc(c.output))) << c.input;
    }
}

// Paragraphs that share one input line each get a line of their own. The 200-byte image text is
// cut into lines of 80, 80 and 40 bytes. The input is left unchanged.
TEST_F(YomikitProcess, ParagraphsSharingALineAndAnImageText) {
    setenv("YOMIKIT_ANSWER_MECAB", "yes", 1);
    const std::string image(200, 'x');
    const std::string input = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<NolixDocument version=\"2.5\">"
                              "<body><p>カナ</p><p>テキスト</p><p><img src=\"a.png\">" + image +
                              "</img></p></body></NolixDocument>\n";
    write_doc("a.ndm", input);
    const auto r = run({"-i", doc("a.ndm"), "-makeHiraNDM"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(platform::readFile(doc("a.ndm")), input);
    const auto lines = platform::readLines(doc("a.hira.ndm"));
    const std::vector<std::string> expected{
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", "<NolixDocument version=\"2.5\">", "<body>",
        "<p>カナ</p>", "<p>テキスト</p>", "<p><img src=\"a.png\">", image.substr(0, 80), image.substr(80, 80),
        image.substr(160), "</img></p>", "</body>", "</NolixDocument>"};
    EXPECT_EQ(lines, expected);
    // The lines read back carry no line ends, so CR LF is checked on the raw text.
    EXPECT_NE(platform::readFile(doc("a.hira.ndm")).find("</p>\r\n"), std::string::npos);  // CR LF
}

// The UTF-8 document holds a character that CP932 lacks. With the answer no, the run stops and
// writes no output. With yes, the output is CP932 with a shift-jis declaration and CR LF line
// ends, the character becomes "?", and it is listed in u_UTF8文字リスト.txt.
TEST_F(YomikitProcess, Utf8DocumentAskedAbout) {
    setenv("YOMIKIT_ANSWER_MECAB", "yes", 1);
    const std::string input =
        u8s(u8"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<NolixDocument>\n<body>\n<p>カナ\U00020BB7</p>\n</body>\n</NolixDocument>\n");
    write_doc("u.ndm", input);

    setenv("YOMIKIT_ANSWER_UTF8", "no", 1);
    auto r = run({"-i", doc("u.ndm"), "-makeHiraNDM"});
    EXPECT_EQ(r.status, kFailure);
    EXPECT_NE(r.err.find(u8s(u8"処理を中止しました")), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(doc("u.hira.ndm")));

    setenv("YOMIKIT_ANSWER_UTF8", "yes", 1);
    r = run({"-i", doc("u.ndm"), "-makeHiraNDM"});
    // This fixture's TearDown leaves YOMIKIT_ANSWER_UTF8 set, so it is cleared as soon as the run
    // ends.
    unsetenv("YOMIKIT_ANSWER_UTF8");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(platform::readFile(doc("u.hira.ndm")),
              "<?xml version=\"1.0\" encoding=\"shift-jis\"?>\r\n<NolixDocument>\r\n<body>\r\n<p>カナ?</p>\r\n</body>\r\n"
              "</NolixDocument>\r\n");
    EXPECT_EQ(platform::readFile(doc(u8s(u8"u_UTF8文字リスト.txt"))), u8s(u8"\U00020BB7\n"));
    EXPECT_EQ(platform::readFile(doc("u.ndm")), input);
}

}  // namespace
