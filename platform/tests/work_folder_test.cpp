// Work folders: unique, removed with their files, and a failure that says where.
#include "platform/work_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

TEST(WorkFolder, UniqueAndRemovedWithItsFiles) {
    fs::path kept;
    {
        platform::WorkFolder a("yomikit");
        platform::WorkFolder b("yomikit");
        EXPECT_NE(a.path(), b.path());
        EXPECT_TRUE(fs::is_directory(a.path()));
        EXPECT_TRUE(a.path().filename().string().starts_with("yomikit-"));
        std::ofstream(a.path() / "tempDictionary.txt") << "x";
        kept = a.path();
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(WorkFolder, AMissingTemporaryFolderIsAFileError) {
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    setenv("TMPDIR", "/nonexistent/folder", 1);
    EXPECT_EQ(platform::temporaryFolder(), fs::path("/nonexistent/folder"));
    try {
        platform::WorkFolder folder("yomikit");
        ADD_FAILURE() << "made " << folder.path();
    } catch (const platform::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/folder"), std::string::npos) << e.what();
    }
    setenv("TMPDIR", "", 1);
    EXPECT_EQ(platform::temporaryFolder(), fs::path("/tmp"));
    if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
}

}  // namespace
