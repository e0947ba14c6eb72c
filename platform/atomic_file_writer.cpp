// Piecewise writing into a temporary file that replaces the target on commit.
#include "platform/atomic_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

FileError failure(const char* what, const fs::path& path, int err) {
    return FileError(std::string(what) + " " + path.string() + ": " + std::strerror(err));
}

}  // namespace

namespace {

// The file that writing to `path` replaces: a symbolic link is followed to its target (also one
// that does not exist yet), so the link stays and its target gets the new contents.
fs::path replacedFile(const fs::path& path) {
    fs::path target = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(target, ec))) return target;
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) return target;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    throw failure("cannot write", path, ELOOP);
}

// The name itself when links are refused: the rename then replaces whatever stands at the name,
// never a file elsewhere.
fs::path writtenFile(const fs::path& path, AtLink at_link) {
    if (at_link == AtLink::Follow) return replacedFile(path);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        throw FileError("cannot write " + path.string() + ": it is a symbolic link");
    }
    return path;
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const fs::path& path, AtLink at_link) : path_(writtenFile(path, at_link)) {
    // Only a regular file is replaced: a device, a pipe or a folder in the output's place is
    // refused, and so is a file without write permission (also for root, who could rename over it).
    struct stat st {};
    const bool exists = ::stat(path_.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) throw FileError("cannot write " + path.string() + ": not a regular file");
    if (exists && ((st.st_mode & 0222) == 0 || ::access(path_.c_str(), W_OK) != 0))
        throw failure("cannot write", path, EACCES);

    fs::path dir = path_.parent_path();
    if (dir.empty()) dir = ".";
    // A short name of its own, so that it fits wherever the output's name fits.
    std::string tmpl = (dir / ".ndm-XXXXXX").string();
    fd_ = ::mkstemp(tmpl.data());
    if (fd_ < 0) throw failure("cannot create a temporary file for", path, errno);
    tmp_ = tmpl;
    tmp_cleanup_ = SignalCleanup(tmp_, SignalCleanup::Kind::File);
    // Keep the permissions of the file being replaced; new files get the usual 0666 & ~umask.
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd_, mode);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (committed_) return;
    if (fd_ >= 0) ::close(fd_);
    ::unlink(tmp_.c_str());
}

void AtomicFileWriter::write(std::string_view data) {
    if (fd_ < 0) throw failure("cannot write", path_, EBADF);
    while (!data.empty()) {
        const ssize_t n = ::write(fd_, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw failure("cannot write", path_, errno);
        }
        data.remove_prefix(static_cast<std::size_t>(n));
        written_ += static_cast<std::uint64_t>(n);
    }
    // Start writing back what is complete, so that the fsync of commit() finds little left to do
    // for a large file. Only a hint: a failure here shows again at the fsync.
    constexpr std::uint64_t WRITE_BACK_STEP = 4 << 20;
    if (written_ - flushed_ >= WRITE_BACK_STEP) {
        ::sync_file_range(fd_, static_cast<off_t>(flushed_), static_cast<off_t>(written_ - flushed_),
                          SYNC_FILE_RANGE_WRITE);
        flushed_ = written_;
    }
}

void AtomicFileWriter::complete() {
    if (completed_) return;
    if (fd_ < 0) throw failure("cannot write", path_, EBADF);
    if (::fsync(fd_) != 0 && errno != EINVAL) throw failure("cannot write", path_, errno);
    const int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) throw failure("cannot close", path_, errno);
    completed_ = true;
}

void AtomicFileWriter::commit() {
    complete();
    if (::rename(tmp_.c_str(), path_.c_str()) != 0) throw failure("cannot replace", path_, errno);
    committed_ = true;
    tmp_cleanup_.release();
}

}  // namespace platform
