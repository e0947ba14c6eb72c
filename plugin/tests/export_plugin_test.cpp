// The export plug-in: its dynamic symbols, its descriptions and options, and both entries run
// through the editor stand-in in a scratch installation whose programs are the real ones or
// stand-in scripts that record how they were started.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/encoding.h"
#include "platform/files.h"
#include "plugin/nolix_export.h"

namespace fs = std::filesystem;

// The parent's environment is copied into each spawned editor, with the record variable replaced.
extern char** environ;

namespace {

// The built installation that each test copies the editor and plug-in from.
const fs::path kRoot = NDM_INSTALL_ROOT;
const fs::path kLibrary = kRoot / "libNolixEditorPlugin.so";

// The names of the functions and objects that the library defines in its dynamic symbol table.
std::set<std::string> definedDynamicSymbols(const fs::path& file) {
    // The ELF64 header and section headers are read by hand from the file's bytes, so the layout
    // must be the 64-bit one.
    const std::string bytes = platform::readFile(file);
    std::set<std::string> names;
    // A file shorter than an ELF header yields an empty set, which then fails the comparison
    // instead of reading past the bytes.
    if (bytes.size() < sizeof(Elf64_Ehdr)) return names;
    Elf64_Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    // Section i's header lies at e_shoff + i * e_shentsize; memcpy copies it out without an
    // aligned read from the string.
    const auto section = [&](std::size_t i) {
        Elf64_Shdr s;
        std::memcpy(&s, bytes.data() + header.e_shoff + i * header.e_shentsize, sizeof s);
        return s;
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM) continue;
        // A dynamic symbol table's sh_link is the index of the section holding its names.
        const Elf64_Shdr strings = section(symbols.sh_link);
        // k starts at 1 because symbol 0 is the reserved null entry.
        for (std::size_t k = 1; k < symbols.sh_size / sizeof(Elf64_Sym); ++k) {
            Elf64_Sym sym;
            std::memcpy(&sym, bytes.data() + symbols.sh_offset + k * sizeof sym, sizeof sym);
            const int type = ELF64_ST_TYPE(sym.st_info);
            // Undefined symbols (the library's imports) and symbols other than functions and
            // objects are skipped, so only what the library itself provides is counted.
            if (sym.st_shndx == SHN_UNDEF || (type != STT_FUNC && type != STT_OBJECT)) continue;
            // st_name is an offset into the string section, where each name ends with a NUL.
            names.insert(bytes.data() + strings.sh_offset + sym.st_name);
        }
    }
    return names;
}

TEST(ExportPlugin, ExportsExactlyTheFourEntryFunctions) {
    // Set equality fails both on a missing entry and on any further symbol the library exports.
    EXPECT_EQ(definedDynamicSymbols(kLibrary),
              (std::set<std::string>{"NdmExport", "NdmExport2", "NdmExportDesctiption", "NdmExportOptionInt"}));
}

struct Library {
    // RTLD_NOW resolves every symbol at load time, so an unresolved dependency shows up as a null
    // handle here.
    Library() : handle(::dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle) ::dlclose(handle);
    }
    template <typename T>
    T get(const char* name) const {
        return reinterpret_cast<T>(::dlsym(handle, name));
    }
    void* handle;
};

TEST(ExportPlugin, DescriptionsAndIcons) {
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << ::dlerror();
    auto describe = lib.get<decltype(&NdmExportDesctiption)>("NdmExportDesctiption");
    char name[64];
    const char* const* icon = nullptr;
    // 1 confirms index 0 is a valid entry.
    ASSERT_EQ(describe(0, name, nullptr, &icon), 1);
    EXPECT_EQ(platform::cp932ToUtf8(name), "NDM→かな分かち書き変換");
    // "NDM" is 3 single bytes, the arrow and the nine kana and kanji are 10 double-byte
    // characters, plus the NUL: 3 + 20 + 1 = 24.
    EXPECT_EQ(std::strlen(name) + 1, 24u);  // the longer name, in Windows-31J with its NUL
    ASSERT_NE(icon, nullptr);
    const char* const* kanaIcon = icon;
    ASSERT_EQ(describe(1, name, nullptr, &icon), 1);
    EXPECT_EQ(platform::cp932ToUtf8(name), "HiraNDM→点字文書変換");
    // The two entries must hand out different pictures.
    EXPECT_NE(icon, kanaIcon);

    // Both pictures are 16 x 16 in at most 16 colours, every row as wide as the picture.
    for (const char* const* picture : {kanaIcon, icon}) {
        int width = 0, height = 0, colours = 0, chars = 0;
        // An XPM picture's first string is "width height colours chars-per-pixel"; the colour
        // lines follow, so pixel row r is string 1 + colours + r.
        ASSERT_EQ(std::sscanf(picture[0], "%d %d %d %d", &width, &height, &colours, &chars), 4);
        EXPECT_EQ(width, 16);
        EXPECT_EQ(height, 16);
        EXPECT_LE(colours, 16);
        // Sixteen characters per row holds for one character per pixel.
        for (int row = 0; row < height; ++row) EXPECT_EQ(std::strlen(picture[1 + colours + row]), 16u) << row;
    }

    // Any other entry writes nothing.
    std::memset(name, 'x', sizeof name);
    const char* const* untouched = kanaIcon;
    // Both an index past the last entry and a negative one are refused.
    EXPECT_EQ(describe(2, name, nullptr, &untouched), 0);
    EXPECT_EQ(describe(-1, name, nullptr, &untouched), 0);
    EXPECT_EQ(name[0], 'x');
    EXPECT_EQ(untouched, kanaIcon);
}

TEST(ExportPlugin, Options) {
    Library lib;
    ASSERT_NE(lib.handle, nullptr) << ::dlerror();
    auto option = lib.get<decltype(&NdmExportOptionInt)>("NdmExportOptionInt");
    struct Case {
        int index;
        const char* name;
        int expected;
    };
    // The default 7 differs from 1, so each case shows whether the match is exact: case, trailing
    // characters, a null name and other entries all fall back to the default.
    for (const Case& c : {Case{1, "SaveAfter", 1}, Case{0, "SaveAfter", 7}, Case{1, "saveafter", 7},
                          Case{1, "SaveAfterX", 7}, Case{1, nullptr, 7}, Case{2, "SaveAfter", 7}})
        EXPECT_EQ(option(c.index, c.name, 7), c.expected) << c.index << " " << (c.name ? c.name : "(null)");
}

// A scratch installation: the editor stand-in and the plug-in copied into a root whose name holds a
// space, and a PlugIn folder with the programs a test puts there.
class Installation : public ::testing::Test {
protected:
    void SetUp() override {
        // The name is unique per process and test and contains spaces, so each path argument must
        // reach the programs as one argument.
        root = fs::temp_directory_path() / ("plugin test " + std::to_string(::getpid()) + " " +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what an earlier run with the same process number may have left.
        fs::remove_all(root);
        fs::create_directories(root / "PlugIn");
        // The copied editor's own folder is root, so the plug-in looks for its programs in
        // root/PlugIn.
        fs::copy_file(kRoot / "NolixEditor", root / "NolixEditor");
        fs::copy_file(kLibrary, root / "libNolixEditorPlugin.so");
        documents = root / "my documents";
        fs::create_directories(documents);
        recordFile = root / "record.txt";
    }
    void TearDown() override { fs::remove_all(root); }

    // A program of the tools folder that records its arguments and working folder, then ends with
    // the status given.
    void standIn(const std::string& name, int status = 0, const std::string& extra = "") {
        const fs::path file = root / "PlugIn" / name;
        // The script appends "NAME cwd DIR args ARGS" to the record file; extra is shell text run
        // before it exits.
        std::ofstream(file) << "#!/bin/sh\n"
                            << "echo \"" << name << " cwd $(pwd) args $*\" >> '" << recordFile.string() << "'\n"
                            << extra << "exit " << status << "\n";
        // Replaces the mode with read, write and execute for the owner only, which makes the
        // script runnable.
        fs::permissions(file, fs::perms::owner_all);
    }
    // A real program of the build, linked in: it finds its data beside its real self.
    void realProgram(const std::string& name) {
        fs::create_symlink(fs::path(NDM_PLUGIN_DIR) / name, root / "PlugIn" / name);
    }

    // Runs the editor stand-in in `cwd`; its standard error goes to `err`.
    int editor(const std::vector<std::string>& args, std::string* err = nullptr) {
        const std::string program = (root / "NolixEditor").string();
        const std::string errFile = (root / "stderr.txt").string();
        // The test's record file comes first and any inherited NOLIX_TEST_RECORD is dropped, so
        // every start writes to this test's file.
        std::vector<std::string> env = {"NOLIX_TEST_RECORD=" + recordFile.string()};
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "NOLIX_TEST_RECORD=", 18) != 0) env.emplace_back(*e);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard error goes to a file truncated on each run, so err holds this run's output
        // only.
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Starting in the documents folder lets the export line's cwd show that the plug-in left
        // the editor's working folder as it was.
        posix_spawn_file_actions_addchdir_np(&actions, documents.c_str());
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        // -1 cannot be confused with an exit status, which lies in 0 to 255.
        if (rc != 0) return -1;
        int status = 0;
        // A wait interrupted by a signal is retried.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (err) *err = platform::readFile(errFile);
        // An editor ended by a signal counts as -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::vector<std::string> recorded(std::size_t atLeast = 0) const {
        // The restarted editor is not waited for: give it a moment to write its line.
        for (int i = 0; i < 400; ++i) {
            if (fs::exists(recordFile) && platform::readLines(recordFile).size() >= atLeast) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        // No record file gives an empty list.
        return fs::exists(recordFile) ? platform::readLines(recordFile) : std::vector<std::string>{};
    }

    fs::path root;
    fs::path documents;
    fs::path recordFile;
};

TEST_F(Installation, BrailleEntryRunsTheConverterOnAKanaDocument) {
    standIn("NDMtoBrailleGUI");
    const fs::path doc = documents / "a.hira.ndm";
    std::ofstream(doc) << "x";
    EXPECT_EQ(editor({"export", "1", doc.string()}), 1);
    const auto lines = recorded();
    ASSERT_EQ(lines.size(), 2u);
    // The converter runs in the tools folder and gets the document's absolute path.
    EXPECT_EQ(lines[0], "NDMtoBrailleGUI cwd " + (root / "PlugIn").string() + " args " + doc.string());
    // The editor's own working folder is what it was.
    EXPECT_EQ(lines[1], "export 1 result 1 cwd " + documents.string());
}

TEST_F(Installation, BrailleEntryFlattensAKanaNdmxDocumentWithTheRealNdmx) {
    realProgram("NDMX");
    standIn("NDMtoBrailleGUI");
    const fs::path doc = documents / "a.hira.ndmx";
    // Encoded in Windows-31J to match the shift_jis declaration that the real NDMX reads.
    platform::writeFileAtomic(doc, platform::utf8ToCp932(
        "<?xml version=\"1.0\" encoding=\"shift_jis\"?>\n<NolixDocument version=\"3.2\"><body><section><contents>"
        "<p style=\"Header0\">だい1しょー</p>\n<p>かな</p>\n</contents></section></body></NolixDocument>\n"));
    EXPECT_EQ(editor({"export", "1", doc.string()}), 1);
    // The real NDMX wrote the flattened document beside the NDMX one, and that is the path handed
    // to the converter.
    EXPECT_TRUE(fs::exists(documents / "a.hira.ndm"));
    const auto lines = recorded();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "NDMtoBrailleGUI cwd " + (root / "PlugIn").string() + " args " +
                            (documents / "a.hira.ndm").string());
}

TEST_F(Installation, BrailleEntryFailures) {
    struct Case {
        const char* what;
        const char* document;
        int converterStatus;  // -1: no converter
        int ndmxStatus;       // -1: no NDMX
        const char* message;
    };
    // ".NDMX" is not ".ndmx", so the ".hira.ndm" suffix is required and fails before NDMX runs; a
    // failing NDMX reports the cannot-start text, not an exit code.
    const Case cases[] = {
        {"no kana document", "a.ndm", 0, -1, "選択中のファイルは、かな分かち書き変換したNDMファイルではありません。"},
        {"upper-case kana suffix", "a.hira.NDMX", 0, 0, "選択中のファイルは、かな分かち書き変換したNDMファイルではありません。"},
        {"kana suffix not at the end", "a.hira.ndm.txt", 0, -1, "選択中のファイルは、かな分かち書き変換したNDMファイルではありません。"},
        {"converter missing", "a.hira.ndm", -1, -1, "かな分かち書きNDMファイルの点字変換処理を起動できません。"},
        {"NDMX fails", "a.hira.ndmx", 0, 4, "かな分かち書きNDMファイルの点字変換処理を起動できません。"},
        {"converter fails", "a.hira.ndm", 1, -1, "かな分かち書きNDMファイルの点字変換処理が失敗しました（終了コード 1）。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty tools folder and no record file, so nothing from an
        // earlier case is seen.
        fs::remove_all(root / "PlugIn");
        fs::create_directories(root / "PlugIn");
        fs::remove(recordFile);
        if (c.converterStatus >= 0) standIn("NDMtoBrailleGUI", c.converterStatus);
        if (c.ndmxStatus >= 0) standIn("NDMX", c.ndmxStatus);
        std::string err;
        EXPECT_EQ(editor({"export", "1", (documents / c.document).string()}, &err), 0);
        // The error output must be exactly the caption, a colon and the one message.
        EXPECT_EQ(err, std::string("エクスポート: ") + c.message + "\n");
        // Only a converter that failed on its own has been started.
        for (const std::string& line : recorded()) {
            // Status 0 cases stop before the converter runs and -1 installs none; only the status
            // 1 converter records a line.
            if (c.converterStatus <= 0) {
                EXPECT_EQ(line.find("NDMtoBrailleGUI"), std::string::npos) << line;
            }
        }
        EXPECT_EQ(recorded().back(), "export 1 result 0 cwd " + documents.string());
    }
}

TEST_F(Installation, KanaEntryRunsYomikitAndOpensTheKanaDocument) {
    standIn("Yomikit");
    const fs::path doc = documents / "a.ndm";
    std::ofstream(doc) << "x";
    EXPECT_EQ(editor({"export", "0", doc.string()}), 1);
    // The restarted editor runs on by itself: its line may come before or after the export's.
    auto lines = recorded(3);
    ASSERT_EQ(lines.size(), 3u);
    // Yomikit is waited for, so its line comes first.
    EXPECT_EQ(lines[0], "Yomikit cwd " + (root / "PlugIn").string() + " args -i " + doc.string() + " -makeHiraNDM");
    // Sorting puts "export ..." before "open ...", whatever order the two processes wrote them in.
    std::sort(lines.begin() + 1, lines.end());
    EXPECT_EQ(lines[1], "export 0 result 1 cwd " + documents.string());
    EXPECT_EQ(lines[2], "open " + (documents / "a.hira.ndm").string());
}

TEST_F(Installation, KanaEntryNamesTheKanaDocumentAsYomikitDoes) {
    standIn("Yomikit");
    // The kana name lower-cases the extension ("c.NDM" gives "c.hira.ndm") and drops "_noRuby"
    // from the stem.
    const std::pair<const char*, const char*> cases[] = {
        {"b.ndmx", "b.hira.ndmx"}, {"c.NDM", "c.hira.ndm"}, {"d_noRuby.ndmx", "d.hira.ndmx"},
    };
    std::size_t expectedLines = 0;
    for (const auto& [input, kana] : cases) {
        EXPECT_EQ(editor({"export", "0", (documents / input).string()}), 1);
        // Each run adds three lines: Yomikit's, the export's and the restarted editor's "open".
        expectedLines += 3;
        const auto lines = recorded(expectedLines);
        ASSERT_EQ(lines.size(), expectedLines);
        const std::string open = "open " + (documents / kana).string();
        // The "open" line races the export line, so it is either the last or the one before.
        EXPECT_TRUE(lines[expectedLines - 1] == open || lines[expectedLines - 2] == open) << open;
    }
}

TEST_F(Installation, KanaEntryOpensNothingWhenYomikitFails) {
    // A stand-in that fails, and the real Yomikit on a document that does not exist.
    struct Case {
        const char* what;
        bool real;
        const char* message;
    };
    const Case cases[] = {
        {"stand-in ending with 1", false, "エクスポート: NDMファイル→かな分かち書き変換処理が失敗しました（終了コード 1）。\n"},
        {"real Yomikit, missing document", true, "エクスポート: NDMファイル→かな分かち書き変換処理が失敗しました（終了コード 255）。\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "PlugIn");
        fs::create_directories(root / "PlugIn");
        fs::remove(recordFile);
        if (c.real) {
            // Without a built Yomikit this case is passed over without a failure.
            if (!fs::exists(fs::path(NDM_PLUGIN_DIR) / "Yomikit")) continue;
            realProgram("Yomikit");
        } else {
            standIn("Yomikit", 1);
        }
        std::string err;
        EXPECT_EQ(editor({"export", "0", (documents / "missing.ndm").string()}, &err), 0);
        // A substring search, so other text the real Yomikit writes to the inherited standard
        // error does not fail the case.
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // No editor is started: the only line of the editor stand-in is the export's own.
        std::vector<std::string> lines = recorded();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "export 0 result 0 cwd " + documents.string());
        // rfind with position 0 tests only whether the line starts with "open ".
        for (const std::string& line : lines) EXPECT_NE(line.rfind("open ", 0), 0u) << line;
    }
}

TEST_F(Installation, KanaEntryWithoutYomikit) {
    std::string err;
    // The tools folder is empty, so the cannot-start message is expected.
    EXPECT_EQ(editor({"export", "0", (documents / "a.ndm").string()}, &err), 0);
    EXPECT_EQ(err, "エクスポート: NDMファイル→かな分かち書き変換処理の起動ができません。\n");
    const auto lines = recorded();
    // No program ran and no editor was started: the export's line is the only one.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "export 0 result 0 cwd " + documents.string());
}

TEST_F(Installation, KanaEntryWithTheRealYomikit) {
    // Skipped unless Yomikit, its dictionary and MeCab's system dictionary are in the build's
    // plug-in folder.
    if (!fs::exists(fs::path(NDM_PLUGIN_DIR) / "Yomikit") || !fs::exists(fs::path(NDM_PLUGIN_DIR) / "dictionary.txt") ||
        !fs::exists(fs::path(NDM_PLUGIN_DIR) / "MeCab" / "dic" / "ipadic" / "sys.dic"))
        GTEST_SKIP() << "Yomikit, its dictionaries or MeCab's dictionary are not built";
    realProgram("Yomikit");
    // A non-ASCII file name must reach Yomikit and the restarted editor unchanged.
    const fs::path doc = documents / "東京.ndm";
    platform::writeFileAtomic(doc, platform::utf8ToCp932(
        "<?xml version=\"1.0\" encoding=\"shift_jis\"?>\n<NolixDocument version=\"2.5\"><body>"
        "<p>東京へ行きます。</p>\n</body></NolixDocument>\n"));
    EXPECT_EQ(editor({"export", "0", doc.string()}), 1);
    const fs::path kana = documents / "東京.hira.ndm";
    EXPECT_TRUE(fs::exists(kana));
    // The real Yomikit records nothing, so the two lines are the export's and "open"; sorting puts
    // "open" second.
    auto lines = recorded(2);
    ASSERT_EQ(lines.size(), 2u);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines[1], "open " + kana.string());
}

}  // namespace
