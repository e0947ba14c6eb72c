// Files: whole-file reading, line splitting, and writing through a temporary file and a rename so
// that a failed write never leaves a half-written file in place of a good one.
#include "platform/files.h"

#include "platform/atomic_file_writer.h"
#include "platform/signal_cleanup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace platform {
namespace fs = std::filesystem;

namespace {

std::string reason(int err) { return std::strerror(err); }

FileError fileError(const std::string& what, const fs::path& path, int err) {
    return FileError(what + " \"" + path.string() + "\": " + reason(err));
}

void writeAll(int fd, std::string_view data, const fs::path& path) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw fileError("cannot write", path, errno);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

std::string readFile(const fs::path& path, AtLink at_link) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (at_link == AtLink::Refuse ? O_NOFOLLOW : 0));
    if (fd < 0) throw fileError("cannot open", path, errno);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw fileError("cannot read", path, EISDIR);
    }
    std::string data;
    if (st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            throw fileError("cannot read", path, err);
        }
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n' || c == '\r') {
            lines.emplace_back(text.substr(start, i - start));
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::vector<std::string> readLines(const fs::path& path) { return splitLines(readFile(path)); }

std::string_view stripUtf8Bom(std::string_view text) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

void writeFileAtomic(const fs::path& path, std::string_view data, AtLink at_link) {
    AtomicFileWriter writer(path, at_link);
    writer.write(data);
    writer.commit();
}

namespace {

// The log kept open for a run: its appends are gathered in a buffer and written when it fills, at
// the close and at exit, instead of an open, a write and a close for every append. The part of the
// buffer that makes whole units of work (up to the last commitKeptLog) is written by the signal
// handler when a signal stops the run or a crash ends it, so the log then holds every unit the run
// finished and none half; the buffer's bytes below that mark change only with the signals blocked.
struct KeptLog {
    static constexpr std::size_t kCapacity = 64 * 1024;

    fs::path path;
    int fd = -1;
    std::unique_ptr<char[]> buffer;
    std::size_t used = 0;
    std::atomic<std::size_t> complete{0};
    SignalFlush on_signal;
    std::string failure;  // the first write that failed since the log was opened

    void write_out(std::string_view data) {
        try {
            writeAll(fd, data, path);
        } catch (const FileError& e) {
            // The appends of a log that cannot be written are left out.
            if (failure.empty()) failure = e.what();
        }
    }
    void append(std::string_view data) {
        if (used + data.size() > kCapacity) {
            // The whole units go out, and the unit being gathered moves to the front.
            // The mark drops first: a crash, which no block holds back, then writes nothing twice.
            const SignalBlock block;
            const std::size_t whole = complete.exchange(0);
            write_out({buffer.get(), whole});
            std::memmove(buffer.get(), buffer.get() + whole, used - whole);
            used -= whole;
            if (used + data.size() > kCapacity) {
                // A unit larger than the buffer is written as it comes.
                write_out({buffer.get(), used});
                write_out(data);
                used = 0;
                return;
            }
        }
        std::memcpy(buffer.get() + used, data.data(), data.size());
        used += data.size();
    }
    void commit() { complete.store(used); }
    void flush() {
        if (fd < 0 || used == 0) return;
        const SignalBlock block;
        complete.store(0);
        write_out({buffer.get(), used});
        used = 0;
    }
    std::string close() {
        flush();
        on_signal.release();
        if (fd >= 0 && ::close(fd) != 0 && failure.empty()) {
            failure = "cannot close \"" + path.string() + "\": " + std::strerror(errno);
        }
        fd = -1;
        path.clear();
        buffer.reset();
        return std::exchange(failure, {});
    }
    ~KeptLog() { close(); }
};

KeptLog& keptLog() {
    static KeptLog log;
    return log;
}

int openForAppend(const fs::path& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == ELOOP) throw FileError("cannot write \"" + path.string() + "\": it is a symbolic link");
    if (fd < 0) throw fileError("cannot open", path, errno);
    return fd;
}

}  // namespace

void appendFile(const fs::path& path, std::string_view data) {
    KeptLog& kept = keptLog();
    if (kept.fd >= 0 && path == kept.path) {
        kept.append(data);
        return;
    }
    int fd = openForAppend(path);
    try {
        writeAll(fd, data, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) throw fileError("cannot close", path, errno);
}

void appendFile(const std::string& path, std::string_view data) {
    KeptLog& kept = keptLog();
    if (kept.fd >= 0 && kept.path.native() == path) {
        kept.append(data);
        return;
    }
    appendFile(fs::path(path), data);
}

void appendFile(const char* path, std::string_view data) { appendFile(fs::path(path), data); }

bool keepLogOpen(const fs::path& path) {
    KeptLog& kept = keptLog();
    kept.close();
    try {
        kept.fd = openForAppend(path);
    } catch (const FileError&) {
        return false;
    }
    kept.path = path;
    kept.buffer = std::make_unique<char[]>(KeptLog::kCapacity);
    kept.on_signal = SignalFlush(kept.fd, kept.buffer.get(), &kept.complete);
    static const bool flush_at_exit = [] { return std::atexit([] { keptLog().flush(); }) == 0; }();
    (void)flush_at_exit;
    return true;
}

void commitKeptLog() { keptLog().commit(); }

std::string closeKeptLog() { return keptLog().close(); }

bool samePath(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) {
        bool eq = fs::equivalent(a, b, ec);
        if (!ec) return eq;
    }
    // A path that cannot be resolved (a folder that cannot be searched) is compared as written;
    // two failed resolutions never make two paths the same.
    const auto resolved = [](const fs::path& p) {
        std::error_code err;
        const fs::path absolute = fs::absolute(p, err);
        fs::path canonical = fs::weakly_canonical(absolute, err);
        return err ? absolute.lexically_normal() : canonical;
    };
    return resolved(a) == resolved(b);
}

fs::path programDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path();
    return exe.parent_path();
}

}  // namespace platform
