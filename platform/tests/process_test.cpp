// Detached program start: arguments arrive whole, the caller does not wait, no zombie is left, and a
// program that cannot be executed is an error.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch(const std::string& name) {
    fs::path dir = fs::current_path() / ("process_test_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

fs::path script(const fs::path& dir, const std::string& body) {
    const fs::path file = dir / "stand-in";
    std::ofstream(file) << "#!/bin/sh\n" << body;
    fs::permissions(file, fs::perms::owner_all);
    return file;
}

bool waitFor(const fs::path& file) {
    for (int i = 0; i < 200 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return fs::exists(file);
}

TEST(SpawnDetached, ArgumentsArriveWholeAndNoChildIsLeft) {
    const fs::path dir = scratch("args");
    const fs::path out = dir / "args.txt";
    const fs::path program = script(dir, "printf '%s\\n' \"$@\" > \"" + out.string() + ".tmp\"\nmv \"" +
                                             out.string() + ".tmp\" \"" + out.string() + "\"\n");
    platform::spawnDetached(program, {"/tmp/a b/文書.tvx", "$(echo no)", ""});
    ASSERT_TRUE(waitFor(out));
    EXPECT_EQ(platform::readFile(out), "/tmp/a b/文書.tvx\n$(echo no)\n\n");
    // The program is not our child: nothing is left for us to wait for, so no zombie can remain.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(SpawnDetached, CallerDoesNotWait) {
    // The program waits for a file that the test creates only after the start has returned: a
    // start that waited for the program would see it give up.
    const fs::path dir = scratch("nowait");
    const std::string go = (dir / "go").string(), result = (dir / "result").string();
    const fs::path program = script(
        dir, "i=0\nwhile [ ! -e \"" + go + "\" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
             "if [ -e \"" + go + "\" ]; then r=started; else r=waited; fi\n"
             "echo $r > \"" + result + ".tmp\"; mv \"" + result + ".tmp\" \"" + result + "\"\n");
    platform::spawnDetached(program, {});
    std::ofstream(dir / "go") << "";
    ASSERT_TRUE(waitFor(dir / "result"));
    EXPECT_EQ(platform::readFile(dir / "result"), "started\n");
}

TEST(SpawnDetached, ProgramThatCannotRunIsAnError) {
    const fs::path dir = scratch("missing");
    EXPECT_THROW(platform::spawnDetached(dir / "no-such-program", {}), platform::ProcessError);
    std::ofstream(dir / "not-executable") << "data";
    EXPECT_THROW(platform::spawnDetached(dir / "not-executable", {}), platform::ProcessError);
}

}  // namespace

namespace {

TEST(RunAndWait, StatusWorkingFolderAndStdin) {
    const fs::path dir = scratch("wait");
    const fs::path work = dir / "work folder";
    fs::create_directories(work);
    const fs::path program = script(dir, "pwd > \"$1\"; cat > \"$1.in\"; exit 3\n");
    const fs::path before = fs::current_path();
    EXPECT_EQ(platform::runAndWait(program, {(dir / "out").string()}, work), 3);
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_EQ(platform::readFile(dir / "out"), work.string() + "\n");
    EXPECT_EQ(platform::readFile(dir / "out.in"), "");  // standard input is /dev/null
}

TEST(RunAndWait, TimeLimit) {
    const fs::path dir = scratch("wait_limit");
    // A program that never ends is killed when its time is up; one that ends in time gives its status.
    EXPECT_EQ(platform::runAndWait(script(dir, "exec sleep 600\n"), {}, {}, 200), platform::kTimedOut);
    EXPECT_EQ(platform::runAndWait(script(dir, "exit 4\n"), {}, {}, 60000), 4);
}

TEST(RunAndWait, ProgramThatCannotStart) {
    const fs::path dir = scratch("wait_missing");
    EXPECT_EQ(platform::runAndWait(dir / "no-such-program", {}), -1);
    const fs::path program = script(dir, "exit 0\n");
    EXPECT_EQ(platform::runAndWait(program, {}, dir / "no-such-folder"), -1);
    EXPECT_EQ(platform::runAndWait(program, {}), 0);
}

}  // namespace

namespace {

TEST(SpawnDetached, StartsInTheWorkingFolderGiven) {
    const fs::path dir = scratch("detached_folder");
    const fs::path work = dir / "work folder";
    fs::create_directories(work);
    const fs::path program = script(dir, "pwd > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"\n");
    const fs::path before = fs::current_path();
    platform::spawnDetached(program, {(dir / "out").string()}, work);
    EXPECT_EQ(fs::current_path(), before);
    ASSERT_TRUE(waitFor(dir / "out"));
    EXPECT_EQ(platform::readFile(dir / "out"), work.string() + "\n");
    EXPECT_THROW(platform::spawnDetached(program, {}, dir / "no-such-folder"), platform::ProcessError);
}

TEST(CurrentDirectorySwitch, BackOnEveryWayOut) {
    const fs::path before = fs::current_path();
    const fs::path folder = fs::temp_directory_path();
    {
        const platform::CurrentDirectorySwitch in_folder(folder);
        EXPECT_TRUE(in_folder.switched());
        EXPECT_EQ(fs::current_path(), fs::canonical(folder));
    }
    EXPECT_EQ(fs::current_path(), before);
    try {
        const platform::CurrentDirectorySwitch in_folder(folder);
        throw std::runtime_error("out");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(fs::current_path(), before);
    const platform::CurrentDirectorySwitch missing("/nonexistent/folder");
    EXPECT_FALSE(missing.switched());
    EXPECT_EQ(fs::current_path(), before);
}

}  // namespace
