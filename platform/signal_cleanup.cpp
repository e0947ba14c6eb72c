// Removal of registered work files and folders when SIGINT, SIGTERM or SIGHUP stops the process, or
// a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) ends it.
// Registrations live in fixed tables of atomic slots; a path is stored as a ready C string whose
// first byte tells a file ('f') from a folder ('d'), so that the handler needs no allocation, no lock
// and no library call that is unsafe in a signal handler: only write, unlinkat, openat, getdents64,
// kill, sigaction, sigprocmask and raise.
#include "platform/signal_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace platform {
namespace {

constexpr int kPathSlots = 64;
constexpr int kChildSlots = 16;
constexpr int kFlushSlots = 4;
// Folders are emptied to this depth; the work folders hold plain files.
constexpr int kFolderDepth = 8;

std::atomic<char*> pathSlots[kPathSlots];
std::atomic<pid_t> childSlots[kChildSlots];

struct FlushEntry {
    int fd;
    const char* buffer;
    const std::atomic<std::size_t>* complete;
};
std::atomic<FlushEntry*> flushSlots[kFlushSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
// A crash runs the same handler; the children are then stopped with SIGTERM.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

bool isCrash(int signal_number) {
    for (int s : kCrashSignals) {
        if (s == signal_number) return true;
    }
    return false;
}

// Removes name (relative to the folder parent) and, when it is a folder, everything in it.
void removeTree(int parent, const char* name, int depth) {
    if (::unlinkat(parent, name, 0) == 0 || errno == ENOENT) return;
    if (depth == 0) return;
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    // Entries are removed while the folder is read, so it is read again from its start until a
    // reading removes nothing more.
    for (int round = 0; round < 64; ++round) {
        if (::lseek(fd, 0, SEEK_SET) != 0) break;
        bool removed = false;
        alignas(8) char buffer[4096];
        for (;;) {
            const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t offset = 0; offset < n;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
                offset += entry->d_reclen;
                const char* entry_name = entry->d_name;
                if (std::strcmp(entry_name, ".") == 0 || std::strcmp(entry_name, "..") == 0) continue;
                removeTree(fd, entry_name, depth - 1);
                removed = true;
            }
        }
        if (!removed) break;
    }
    ::close(fd);
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

void writeComplete(const FlushEntry& entry) {
    const char* p = entry.buffer;
    std::size_t left = entry.complete->load();
    while (left > 0) {
        const ssize_t n = ::write(entry.fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Stores value in the first empty slot of the table: its index, or -1 when every slot is taken.
template <typename T, std::size_t N>
int claimSlot(std::atomic<T> (&slots)[N], T value) {
    for (std::size_t i = 0; i < N; ++i) {
        T expected{};
        if (slots[i].compare_exchange_strong(expected, value)) return static_cast<int>(i);
    }
    return -1;
}

extern "C" void onCleanupSignal(int signal_number) {
    for (auto& slot : flushSlots) {
        const FlushEntry* entry = slot.load();
        if (entry != nullptr) writeComplete(*entry);
    }
    for (auto& slot : childSlots) {
        const pid_t child = slot.load();
        if (child > 0) ::kill(child, isCrash(signal_number) ? SIGTERM : signal_number);
    }
    for (auto& slot : pathSlots) {
        const char* entry = slot.load();
        if (entry == nullptr) continue;
        if (entry[0] == 'd') {
            removeTree(AT_FDCWD, entry + 1, kFolderDepth);
        } else {
            ::unlinkat(AT_FDCWD, entry + 1, 0);
        }
    }
    // The signal ends the process as it would have without the handler (a fault raised by an
    // instruction is raised here again, with the default action).
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal_number, &default_action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal_number);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal_number);
    ::_exit(128 + signal_number);
}

}  // namespace

void installSignalCleanup() {
    struct sigaction action {};
    action.sa_handler = onCleanupSignal;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) sigaddset(&action.sa_mask, s);
    auto take_over = [&action](int s) {
        struct sigaction current {};
        if (::sigaction(s, nullptr, &current) != 0) return;
        const bool is_default = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
        if (is_default || current.sa_handler == onCleanupSignal) ::sigaction(s, &action, nullptr);
    };
    for (int s : kSignals) take_over(s);
    for (int s : kCrashSignals) take_over(s);
}

SignalCleanup::SignalCleanup(const std::filesystem::path& path, Kind kind) {
    // Absolute, so that a change of the current folder does not move it.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) absolute = path;
    const std::string text = absolute.string();
    char* entry = new char[text.size() + 2];
    entry[0] = kind == Kind::Folder ? 'd' : 'f';
    std::memcpy(entry + 1, text.c_str(), text.size() + 1);
    slot_ = claimSlot(pathSlots, entry);
    if (slot_ < 0) delete[] entry;
}

SignalCleanup::~SignalCleanup() { release(); }

SignalCleanup::SignalCleanup(SignalCleanup&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }

SignalCleanup& SignalCleanup::operator=(SignalCleanup&& other) noexcept {
    if (this != &other) {
        release();
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

void SignalCleanup::release() {
    if (slot_ < 0) return;
    delete[] pathSlots[slot_].exchange(nullptr);
    slot_ = -1;
}

SignalForwarding::SignalForwarding(pid_t child) {
    if (child > 0) slot_ = claimSlot(childSlots, child);
}

SignalForwarding::~SignalForwarding() {
    if (slot_ >= 0) childSlots[slot_].store(0);
}

SignalFlush::SignalFlush(int fd, const char* buffer, const std::atomic<std::size_t>* complete) {
    auto* entry = new FlushEntry{fd, buffer, complete};
    slot_ = claimSlot(flushSlots, entry);
    if (slot_ < 0) delete entry;
}

SignalFlush::~SignalFlush() { release(); }

SignalFlush::SignalFlush(SignalFlush&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }

SignalFlush& SignalFlush::operator=(SignalFlush&& other) noexcept {
    if (this != &other) {
        release();
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

void SignalFlush::release() {
    if (slot_ < 0) return;
    delete flushSlots[slot_].exchange(nullptr);
    slot_ = -1;
}

SignalBlock::SignalBlock() {
    sigset_t block;
    sigemptyset(&block);
    for (int s : kSignals) sigaddset(&block, s);
    ::sigprocmask(SIG_BLOCK, &block, &previous_);
}

SignalBlock::~SignalBlock() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace platform
