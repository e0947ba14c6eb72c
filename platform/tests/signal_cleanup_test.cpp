// Removal of registered work files on SIGINT, SIGTERM and SIGHUP: each case runs in a forked child
// that registers its paths and is stopped by the signal; the parent checks what is left.
#include "platform/signal_cleanup.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/tests/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs body in a child process and returns its wait status.
template <typename Body>
int inChild(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

void touch(const fs::path& p) { std::ofstream(p) << "x"; }

TEST(SignalCleanup, RegisteredPathsAreRemovedAndTheSignalEndsTheProcess) {
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        testing_support::ScratchFolder scratch("signal_cleanup");
        const fs::path dir = scratch.path();
        const int status = inChild([&] {
            platform::installSignalCleanup();
            touch(dir / "work.tmp");
            fs::create_directories(dir / "work" / "inner");
            touch(dir / "work" / "a.txt");
            touch(dir / "work" / "inner" / "b.txt");
            touch(dir / "kept.txt");
            touch(dir / "released.tmp");
            const platform::SignalCleanup file(dir / "work.tmp", platform::SignalCleanup::Kind::File);
            const platform::SignalCleanup folder(dir / "work", platform::SignalCleanup::Kind::Folder);
            const platform::SignalCleanup missing(dir / "never-made.tmp", platform::SignalCleanup::Kind::File);
            platform::SignalCleanup released(dir / "released.tmp", platform::SignalCleanup::Kind::File);
            released.release();
            {
                const platform::SignalCleanup ended(dir / "kept.txt", platform::SignalCleanup::Kind::File);
            }
            ::raise(signal_number);
            ::_exit(3);  // not reached
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << signal_number;
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_FALSE(fs::exists(dir / "work.tmp")) << signal_number;
        EXPECT_FALSE(fs::exists(dir / "work")) << signal_number;
        EXPECT_TRUE(fs::exists(dir / "kept.txt")) << signal_number;
        EXPECT_TRUE(fs::exists(dir / "released.tmp")) << signal_number;
    }
}

TEST(SignalCleanup, AnIgnoredSignalStaysIgnored) {
    testing_support::ScratchFolder scratch("signal_cleanup");
    const fs::path file = scratch.path() / "work.tmp";
    const int status = inChild([&] {
        ::signal(SIGTERM, SIG_IGN);
        platform::installSignalCleanup();
        touch(file);
        const platform::SignalCleanup cleanup(file, platform::SignalCleanup::Kind::File);
        ::raise(SIGTERM);
        ::_exit(7);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_TRUE(fs::exists(file));
}

TEST(SignalCleanup, ARegisteredChildGetsTheSignal) {
    testing_support::ScratchFolder scratch("signal_cleanup");
    const fs::path result = scratch.path() / "child.txt";
    // The child of the stopped process reports how its own child ended.
    const int status = inChild([&] {
        const pid_t worker = ::fork();
        if (worker == 0) {
            ::pause();
            ::_exit(0);
        }
        const pid_t stopped = ::fork();
        if (stopped == 0) {
            platform::installSignalCleanup();
            const platform::SignalForwarding forwarding(worker);
            ::raise(SIGTERM);
            ::_exit(3);
        }
        int s = 0;
        ::waitpid(stopped, &s, 0);
        // The worker is not the stopped process's child: it ends through the forwarded signal.
        ::waitpid(worker, &s, 0);
        std::ofstream(result) << (WIFSIGNALED(s) ? WTERMSIG(s) : -1);
        ::_exit(0);
    });
    ASSERT_TRUE(WIFEXITED(status));
    std::ifstream in(result);
    int worker_signal = 0;
    in >> worker_signal;
    EXPECT_EQ(worker_signal, SIGTERM);
}

}  // namespace
