#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/signal_cleanup.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {
fs::path freshDir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("ndm_files_test_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}
}  // namespace

TEST(Files, SplitLinesAcceptsEveryLineEnd) {
    using V = std::vector<std::string>;
    EXPECT_EQ(splitLines("a\nb\r\nc\rd"), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines("a\n"), (V{"a"}));
    EXPECT_EQ(splitLines("a\n\nb"), (V{"a", "", "b"}));
    EXPECT_EQ(splitLines("\r\n"), (V{""}));
    EXPECT_EQ(splitLines(""), V{});
    EXPECT_EQ(stripUtf8Bom("\xEF\xBB\xBFkey"), "key");
    EXPECT_EQ(stripUtf8Bom("key"), "key");
}

TEST(Files, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
    fs::path d = freshDir("atomic");
    fs::path f = d / "out.txt";
    writeFileAtomic(f, "first");
    writeFileAtomic(f, "second\r\n");
    EXPECT_EQ(readFile(f), "second\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(d), fs::directory_iterator()), 1);
    fs::remove_all(d);
}

TEST(Files, FailuresAreReportedAndKeepTheOldFile) {
    fs::path d = freshDir("fail");
    EXPECT_THROW(readFile(d / "missing.txt"), FileError);
    EXPECT_THROW(readFile(d), FileError);
    EXPECT_THROW(writeFileAtomic(d / "no" / "such" / "dir.txt", "x"), FileError);
    if (::geteuid() != 0) {  // root ignores permissions
        fs::path f = d / "keep.txt";
        writeFileAtomic(f, "good");
        ::chmod(d.c_str(), 0555);
        EXPECT_THROW(writeFileAtomic(f, "bad"), FileError);
        ::chmod(d.c_str(), 0755);
        EXPECT_EQ(readFile(f), "good");
    }
    // /dev/full accepts the open and fails the write.
    if (fs::exists("/dev/full")) {
        EXPECT_THROW(appendFile("/dev/full", "x"), FileError);
    }
    fs::remove_all(d);
}

TEST(Files, KeptLogIsGatheredUntilItFillsOrCloses) {
    fs::path d = freshDir("kept");
    fs::path log = d / "run_log.txt";
    fs::path other = d / "other.txt";
    appendFile(log, "before\n");
    ASSERT_TRUE(keepLogOpen(log));
    appendFile(log, "run 1\n");
    appendFile(other, "x");  // another file is appended at once, as always
    EXPECT_EQ(readFile(other), "x");
    commitKeptLog();
    appendFile(log, "run 2\n");
    EXPECT_EQ(readFile(log), "before\n");  // gathered
    EXPECT_EQ(closeKeptLog(), "");
    EXPECT_EQ(readFile(log), "before\nrun 1\nrun 2\n");
    appendFile(log, "after\n");  // no longer kept: written at once
    EXPECT_EQ(readFile(log), "before\nrun 1\nrun 2\nafter\n");

    // Many units: while the run goes on the file holds whole units only; at the close, all of them.
    // The units are of every size up to past the buffer's, so that some fill it exactly, some
    // straddle its end and one does not fit in it at all.
    fs::remove(log);
    ASSERT_TRUE(keepLogOpen(log));
    std::string expected;
    std::vector<std::size_t> unit_ends;
    for (std::size_t i = 0; i < 60; ++i) {
        const std::size_t size = i == 40 ? 100000 : 1 + i * 97 % 4093;
        const std::string unit = std::string(size - 1, static_cast<char>('a' + i % 26)) + "\n";
        appendFile(log, unit.substr(0, size / 2));
        appendFile(log, unit.substr(size / 2));
        commitKeptLog();
        expected += unit;
        unit_ends.push_back(expected.size());
        const std::string now = readFile(log);
        EXPECT_EQ(now, expected.substr(0, now.size())) << i;
        EXPECT_TRUE(now.empty() || std::count(unit_ends.begin(), unit_ends.end(), now.size()) == 1) << i;
    }
    EXPECT_FALSE(readFile(log).empty());  // written as the buffer filled
    EXPECT_EQ(closeKeptLog(), "");
    EXPECT_EQ(readFile(log), expected);

    // A link is refused as by appendFile, and appends go on without keeping it.
    fs::create_symlink(log, d / "link.txt");
    EXPECT_FALSE(keepLogOpen(d / "link.txt"));
    EXPECT_THROW(appendFile(d / "link.txt", "x"), FileError);
    fs::remove_all(d);
}

// A run stopped by a signal leaves in its log every unit it committed and nothing of the unit it was
// gathering, also when the buffer was written out before.
TEST(Files, ASignalLeavesTheKeptLogsWholeUnits) {
    fs::path d = freshDir("kept_signal");
    fs::path log = d / "run_log.txt";
    const std::string big_unit = std::string(3000, 'u') + "\n";
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        for (const int units : {1, 100}) {
            fs::remove(log);
            const pid_t pid = ::fork();
            if (pid == 0) {
                installSignalCleanup();
                if (!keepLogOpen(log)) ::_exit(2);
                for (int i = 0; i < units; ++i) {
                    appendFile(log, big_unit);
                    commitKeptLog();
                }
                appendFile(log, "half a unit");
                ::raise(signal_number);
                ::_exit(3);  // not reached
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(status)) << signal_number << " " << units;
            EXPECT_EQ(WTERMSIG(status), signal_number);
            std::string expected;
            for (int i = 0; i < units; ++i) expected += big_unit;
            EXPECT_EQ(readFile(log), expected) << signal_number << " " << units;
        }
    }
    fs::remove_all(d);
}

// A crash (an abort, and a fault where no sanitizer handles it) also leaves the committed units.
TEST(Files, ACrashLeavesTheKeptLogsWholeUnits) {
    fs::path d = freshDir("kept_crash");
    fs::path log = d / "run_log.txt";
    for (const int signal_number : {SIGABRT, SIGSEGV}) {
        fs::remove(log);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // A sanitizer that handles the signal keeps it; the cleanup leaves it there.
            struct sigaction before {};
            ::sigaction(signal_number, nullptr, &before);
            if ((before.sa_flags & SA_SIGINFO) != 0 || before.sa_handler != SIG_DFL) ::_exit(4);
            installSignalCleanup();
            if (!keepLogOpen(log)) ::_exit(2);
            appendFile(log, "unit 1\n");
            commitKeptLog();
            appendFile(log, "half a unit");
            if (signal_number == SIGABRT) std::abort();
            ::raise(signal_number);
            ::_exit(3);  // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 4) continue;
        ASSERT_TRUE(WIFSIGNALED(status)) << signal_number;
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_EQ(readFile(log), "unit 1\n") << signal_number;
    }
    fs::remove_all(d);
}

TEST(Files, AKeptLogThatCannotBeWrittenSaysSoAtClose) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(keepLogOpen("/dev/full"));
    appendFile("/dev/full", "lost\n");  // never throws: the failure is kept for the close
    commitKeptLog();
    appendFile("/dev/full", std::string(200000, 'x'));  // written at once, and fails
    appendFile("/dev/full", "lost too\n");
    const std::string failure = closeKeptLog();
    EXPECT_NE(failure.find("/dev/full"), std::string::npos) << failure;
    EXPECT_EQ(closeKeptLog(), "");  // reported once
}

TEST(Files, AppendAndSamePath) {
    fs::path d = freshDir("append");
    fs::path f = d / "log.txt";
    appendFile(f, "a");
    appendFile(f, "b");
    EXPECT_EQ(readFile(f), "ab");
    EXPECT_TRUE(samePath(f, d / "." / "log.txt"));
    EXPECT_TRUE(samePath(d / "x.tvx", d / "sub" / ".." / "x.tvx"));
    EXPECT_FALSE(samePath(f, d / "other.txt"));
    fs::create_symlink(f, d / "link.txt");
    EXPECT_TRUE(samePath(f, d / "link.txt"));
    EXPECT_TRUE(fs::exists(programDir()));
    // Paths under a folder that cannot be searched are not the same for want of resolving them.
    fs::create_directories(d / "closed");
    fs::permissions(d / "closed", fs::perms::none);
    if (::access((d / "closed" / ".").c_str(), X_OK) != 0) {  // root can search any folder
        EXPECT_FALSE(samePath(d / "closed" / "a.ndm", d / "closed" / "a.tvx"));
    }
    EXPECT_FALSE(samePath(d / "missing" / "a.ndm", d / "missing" / "a.tvx"));
    fs::permissions(d / "closed", fs::perms::owner_all);
    fs::remove_all(d);
}
