// Piecewise atomic writing: the target changes only on commit, and an abandoned writer leaves no
// temporary file behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/atomic_file_writer.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

struct Dir {
    fs::path path = fs::temp_directory_path() / ("atomic_writer_" + std::to_string(::getpid()));
    Dir() { fs::create_directories(path); }
    ~Dir() { fs::remove_all(path); }
};

TEST(AtomicFileWriter, ReplacesTheTargetOnCommitOnly) {
    Dir d;
    const fs::path target = d.path / "out.txt";
    platform::writeFileAtomic(target, "old");
    {
        platform::AtomicFileWriter w(target);
        w.write("new ");
        w.write("text");
        EXPECT_EQ(platform::readFile(target), "old");
        w.commit();
    }
    EXPECT_EQ(platform::readFile(target), "new text");
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path), fs::directory_iterator()), 1);
}

TEST(AtomicFileWriter, LargeFileWrittenInManyPiecesArrivesWhole) {
    // Several megabytes in uneven pieces: the write-back started along the way loses nothing.
    Dir d;
    const fs::path target = d.path / "big.txt";
    std::string expected;
    {
        platform::AtomicFileWriter w(target);
        for (int i = 0; i < 40; ++i) {
            const std::string piece(300000 + i * 1001, static_cast<char>('a' + i % 26));
            w.write(piece);
            expected += piece;
        }
        w.commit();
    }
    EXPECT_EQ(platform::readFile(target), expected);
}

TEST(AtomicFileWriter, AbandonedWriterLeavesTheOldFileAndNoTemporary) {
    Dir d;
    const fs::path target = d.path / "out.txt";
    platform::writeFileAtomic(target, "old");
    {
        platform::AtomicFileWriter w(target);
        w.write("half");
    }
    EXPECT_EQ(platform::readFile(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path), fs::directory_iterator()), 1);
}

TEST(AtomicFileWriter, MissingFolderIsAFileError) {
    Dir d;
    EXPECT_THROW(platform::AtomicFileWriter(d.path / "none" / "out.txt"), platform::FileError);
    platform::AtomicFileWriter w(d.path / "x.txt");
    w.write("a");
    fs::create_directories(d.path / "dir.txt" / "inside");
    EXPECT_THROW(platform::AtomicFileWriter(d.path / "dir.txt"), platform::FileError);
    EXPECT_TRUE(fs::exists(d.path / "dir.txt" / "inside"));
}

}  // namespace

namespace {

// What may stand in the output's place: a regular file is replaced, a link's target is replaced
// and the link kept, anything else is refused with the old thing left as it was.
TEST(AtomicFileWriter, OnlyRegularFilesAreReplaced) {
    Dir d;
    const fs::path target = d.path / "target.txt";
    platform::writeFileAtomic(target, "old");
    fs::create_symlink("target.txt", d.path / "link.txt");
    platform::writeFileAtomic(d.path / "link.txt", "through the link");
    EXPECT_TRUE(fs::is_symlink(d.path / "link.txt"));
    EXPECT_EQ(platform::readFile(target), "through the link");

    // A link to a file not yet there creates it.
    fs::create_symlink("later.txt", d.path / "dangling.txt");
    platform::writeFileAtomic(d.path / "dangling.txt", "new");
    EXPECT_TRUE(fs::is_symlink(d.path / "dangling.txt"));
    EXPECT_EQ(platform::readFile(d.path / "later.txt"), "new");

    // A pipe, a device, a folder: refused.
    const fs::path fifo = d.path / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(platform::writeFileAtomic(fifo, "x"), platform::FileError);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_THROW(platform::writeFileAtomic("/dev/null", "x"), platform::FileError);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    fs::create_directories(d.path / "folder");
    EXPECT_THROW(platform::writeFileAtomic(d.path / "folder", "x"), platform::FileError);

    // A read-only file is refused, also when the process could rename over it (root).
    const fs::path readOnly = d.path / "read-only.txt";
    platform::writeFileAtomic(readOnly, "keep");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_THROW(platform::writeFileAtomic(readOnly, "x"), platform::FileError);
    EXPECT_EQ(platform::readFile(readOnly), "keep");

    // No temporary file is left behind by any refusal.
    for (const auto& e : fs::directory_iterator(d.path))
        EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
}

// Work files and logs never write through a link at their name: the writer refuses it, appending
// refuses it, and the link and its target stay as they were (a hard link loses only its name).
TEST(AtomicFileWriter, WorkFilesAndLogsRefuseALinkAtTheirName) {
    Dir d;
    const fs::path victim = d.path / "a.ndm";
    platform::writeFileAtomic(victim, "document");
    fs::create_symlink("a.ndm", d.path / "link.txt");
    fs::create_symlink("later.txt", d.path / "dangling.txt");
    struct Case {
        const char* name;
        void (*write)(const fs::path&);
    } cases[] = {
        {"link.txt", [](const fs::path& p) { platform::writeFileAtomic(p, "log", platform::AtLink::Refuse); }},
        {"link.txt", [](const fs::path& p) { platform::appendFile(p, "log"); }},
        {"dangling.txt", [](const fs::path& p) { platform::writeFileAtomic(p, "log", platform::AtLink::Refuse); }},
        {"dangling.txt", [](const fs::path& p) { platform::appendFile(p, "log"); }},
    };
    for (const auto& c : cases) {
        try {
            c.write(d.path / c.name);
            ADD_FAILURE() << c.name << " written";
        } catch (const platform::FileError& e) {
            EXPECT_NE(std::string(e.what()).find("symbolic link"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(fs::is_symlink(d.path / c.name)) << c.name;
    }
    EXPECT_EQ(platform::readFile(victim), "document");
    EXPECT_FALSE(fs::exists(d.path / "later.txt"));

    fs::create_hard_link(victim, d.path / "hard.txt");
    platform::writeFileAtomic(d.path / "hard.txt", "log", platform::AtLink::Refuse);
    EXPECT_EQ(platform::readFile(d.path / "hard.txt"), "log");
    EXPECT_EQ(platform::readFile(victim), "document");
}

TEST(AtomicFileWriter, LongestFileNamesCanBeWritten) {
    Dir d;
    for (const std::size_t length : {248u, 255u}) {
        const fs::path target = d.path / std::string(length, 'a');
        platform::writeFileAtomic(target, "x");
        EXPECT_EQ(platform::readFile(target), "x");
    }
}

TEST(AtomicFileWriter, CompletedFilesReplaceTheirTargetsOnlyOnCommit) {
    Dir d;
    platform::writeFileAtomic(d.path / "a", "old a");
    platform::writeFileAtomic(d.path / "b", "old b");
    {
        platform::AtomicFileWriter a(d.path / "a");
        a.write("new a");
        a.complete();
        // The second file fails: the first, complete but not committed, never replaces its target.
        EXPECT_THROW(platform::AtomicFileWriter(d.path / "missing" / "b"), platform::FileError);
    }
    EXPECT_EQ(platform::readFile(d.path / "a"), "old a");
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path), fs::directory_iterator()), 2);
}

}  // namespace
