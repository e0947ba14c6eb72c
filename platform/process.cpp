// Detached start of an outside program: fork an intermediate process that forks the program and
// ends at once, and reap the intermediate. The program is then a child of init, which reaps it.
// Between fork and exec only async-signal-safe calls are made, so this is safe in a process that
// runs other threads (a window toolkit does). A close-on-exec pipe carries the errno of a failed
// exec back to the caller.
#include "platform/process.h"

#include "platform/signal_cleanup.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

int runAndWait(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::filesystem::path& workDir) {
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
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // glibc's posix_spawn reports a failed chdir or exec as its own result, so a started child that
    // ended normally is the program's own exit.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace platform
