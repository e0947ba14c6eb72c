// Starting outside programs, detached or waited for, and switching the current directory for a call.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// A program that could not be started. what() names the program and the system's reason.
class ProcessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Starts `program` (a path, not looked up in PATH) with the arguments, each handed over as it is:
// no shell, no quoting. The program runs on by itself: the caller does not wait for it, and no
// zombie is left when it ends, since it is started from a short-lived intermediate process whose
// end is reaped at once. Throws ProcessError when the program cannot be executed.
// When workDir is not empty the program starts in that folder (the caller's stays as it is).
void spawnDetached(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const std::filesystem::path& workDir = {});

// runAndWait's result for a program that was still running when its time limit passed.
inline constexpr int kTimedOut = -2;

// Starts `program` with the arguments (no shell, no quoting), standard input from /dev/null, in the
// working folder `workDir` when it is not empty (set by the spawn action, so the caller's current
// directory never changes), and waits for it to end. Returns its exit status, 128 + the signal number
// when a signal ended it, or -1 when it could not be started. While it runs, a signal that the
// caller's cleanup handler takes (signal_cleanup.h) is passed on to it. With a time limit above zero
// (in milliseconds), a program still running when it has passed is killed and kTimedOut returned.
// (A plain number: <chrono> cannot be compiled into the CP932 sources that include this.)
int runAndWait(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::filesystem::path& workDir = {},
               long timeLimitMs = 0);

// Switches the current directory to folder for the object's life and back on every way out (an
// exception too). The caller's directory is held by an open descriptor, so that the way back does
// not depend on its path. switched() is false when either the descriptor or the switch failed; the
// current directory is then the caller's.
class CurrentDirectorySwitch {
public:
    explicit CurrentDirectorySwitch(const std::filesystem::path& folder);
    ~CurrentDirectorySwitch();
    CurrentDirectorySwitch(const CurrentDirectorySwitch&) = delete;
    CurrentDirectorySwitch& operator=(const CurrentDirectorySwitch&) = delete;
    bool switched() const { return saved_ >= 0; }

private:
    int saved_ = -1;
};

}  // namespace platform
