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
    platform::AtomicFileWriter blocked(d.path / "dir.txt");
    blocked.write("a");
    EXPECT_THROW(blocked.commit(), platform::FileError);
}

}  // namespace
