// Work files and folders that must not outlive the process when it is stopped by SIGINT, SIGTERM or
// SIGHUP, or ends by a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT). A registration names a file
// or a folder (and a folder's contents); while it lives, the signal handler writes the registered
// buffers' complete parts to their files, removes that path, ends the registered child processes
// with the same signal (SIGTERM after a crash) and then lets the signal end the process with its
// default action. The handler only reads storage prepared at registration, so it does nothing that
// is unsafe inside a signal handler.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <filesystem>

namespace platform {

// Installs the handler for SIGINT, SIGTERM, SIGHUP and the crash signals, for each signal whose
// action is still the default one (a signal the caller ignores or handles itself, as a sanitizer
// does with SIGSEGV, is left alone). Safe to call again.
void installSignalCleanup();

// One path removed on those signals while the object lives; nothing happens to it at the object's
// end (the owner removes its files as usual). When every slot is taken the path is not registered.
class SignalCleanup {
public:
    enum class Kind { File, Folder };

    SignalCleanup() = default;
    SignalCleanup(const std::filesystem::path& path, Kind kind);
    ~SignalCleanup();
    SignalCleanup(SignalCleanup&& other) noexcept;
    SignalCleanup& operator=(SignalCleanup&& other) noexcept;
    SignalCleanup(const SignalCleanup&) = delete;
    SignalCleanup& operator=(const SignalCleanup&) = delete;

    // Forgets the path (after it was renamed into place, for instance).
    void release();

private:
    int slot_ = -1;
};

// A child process that gets the same signal before the handler ends the process.
class SignalForwarding {
public:
    explicit SignalForwarding(pid_t child);
    ~SignalForwarding();
    SignalForwarding(const SignalForwarding&) = delete;
    SignalForwarding& operator=(const SignalForwarding&) = delete;

private:
    int slot_ = -1;
};

// A buffer of text for the file open at fd whose first `complete` bytes the handler writes to it
// before the process ends: a log gathered in memory still holds every unit of work that the run
// finished. The owner changes those bytes only while a SignalBlock lives; bytes past `complete` it
// may change at any time, and it raises `complete` when they make a whole unit. When every slot is
// taken the buffer is not registered.
class SignalFlush {
public:
    SignalFlush() = default;
    SignalFlush(int fd, const char* buffer, const std::atomic<std::size_t>* complete);
    ~SignalFlush();
    SignalFlush(SignalFlush&& other) noexcept;
    SignalFlush& operator=(SignalFlush&& other) noexcept;
    SignalFlush(const SignalFlush&) = delete;
    SignalFlush& operator=(const SignalFlush&) = delete;

    void release();

private:
    int slot_ = -1;
};

// SIGINT, SIGTERM and SIGHUP wait while the object lives and are handled at its end.
class SignalBlock {
public:
    SignalBlock();
    ~SignalBlock();
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    sigset_t previous_{};
};

}  // namespace platform
