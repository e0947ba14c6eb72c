// Starting outside programs. Waited for: posix_spawn, then waitpid, within a time limit when one
// is given (the program is killed when it has passed). Detached: fork an intermediate process that
// forks the program and ends at once, and reap the intermediate. The program is then a child of
// init, which reaps it.
// Between fork and exec only async-signal-safe calls are made, so this is safe in a process that
// runs other threads (a window toolkit does). A close-on-exec pipe carries the errno of a failed
// exec back to the caller.
#include "platform/process.h"

#include "platform/signal_cleanup.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

void spawnDetached(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const std::filesystem::path& workDir) {
    const std::string path = program.string();
    const std::string dir = workDir.string();
    // Everything the children need is built before the fork: they must not allocate.
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    auto fail = [&](const char* what, int err) {
        return ProcessError("cannot start \"" + path + "\": " + what + ": " + std::strerror(err));
    };

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) throw fail("pipe", errno);

    const pid_t middle = ::fork();
    if (middle < 0) {
        const int err = errno;
        ::close(report[0]);
        ::close(report[1]);
        throw fail("fork", err);
    }
    if (middle == 0) {
        ::close(report[0]);
        const pid_t child = ::fork();
        if (child == 0) {
            ::setsid();
            if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
                const int err = errno;
                [[maybe_unused]] ssize_t n = ::write(report[1], &err, sizeof err);
                ::_exit(127);
            }
            ::execve(path.c_str(), argv.data(), environ);
            const int err = errno;
            [[maybe_unused]] ssize_t n = ::write(report[1], &err, sizeof err);
            ::_exit(127);
        }
        if (child < 0) {
            const int err = errno;
            [[maybe_unused]] ssize_t n = ::write(report[1], &err, sizeof err);
        }
        ::_exit(0);
    }

    ::close(report[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe's write end closes when the program has been executed (close-on-exec) or has ended:
    // nothing to read means it started.
    int err = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof err)) throw fail("exec", err);
}

namespace {

// Waits until the child has ended or the time limit has passed; true when it has ended (it is not
// reaped yet). A pidfd wakes the wait at once; where the kernel has none, the child is polled.
bool endsWithin(pid_t pid, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limit;
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    bool ended = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (fd >= 0) {
            pollfd p{fd, POLLIN, 0};
            const int rc = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
            if (rc > 0) {
                ended = true;
                break;
            }
            if (rc == 0 || errno != EINTR) break;
        } else {
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
                ended = true;
                break;
            }
            if (left.count() <= 0) break;
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
        }
    }
    if (fd >= 0) ::close(fd);
    return ended;
}

}  // namespace

int runAndWait(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::filesystem::path& workDir, long timeLimitMs) {
    const std::string path = program.string();
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) return -1;
    bool ready = ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0;
    const std::string dir = workDir.string();
    if (ready && !dir.empty()) ready = ::posix_spawn_file_actions_addchdir_np(&actions, dir.c_str()) == 0;
    pid_t pid = -1;
    const int rc = ready ? ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) : -1;
    ::posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;

    // A signal that stops the caller stops the program too.
    const SignalForwarding forwarding(pid);
    int status = 0;
    bool reaped = false;
    bool timedOut = false;
    if (timeLimitMs > 0 && !endsWithin(pid, std::chrono::milliseconds(timeLimitMs))) {
        reaped = ::waitpid(pid, &status, WNOHANG) == pid;  // it may have ended just now
        if (!reaped) {
            ::kill(pid, SIGKILL);
            timedOut = true;
        }
    }
    while (!reaped && ::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (timedOut) return kTimedOut;
    // glibc's posix_spawn reports a failed chdir or exec as its own result, so a started child that
    // ended normally is the program's own exit.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

CurrentDirectorySwitch::CurrentDirectorySwitch(const std::filesystem::path& folder) {
    saved_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (saved_ < 0) return;
    if (::chdir(folder.c_str()) != 0) {
        ::close(saved_);
        saved_ = -1;
    }
}

CurrentDirectorySwitch::~CurrentDirectorySwitch() {
    if (saved_ < 0) return;
    // Nothing better can be done when the way back fails: the descriptor still goes.
    [[maybe_unused]] const int rc = ::fchdir(saved_);
    ::close(saved_);
}

}  // namespace platform
