/*
 * MappedFile owns a read-only private mapping of one whole regular file. open drops any earlier
 * mapping, checks the file with fstat, maps it and closes the descriptor, since the mapping stays
 * valid without it. A move hands the mapping over and leaves the source empty. close and the
 * destructor unmap it.
 */
#include "platform/mapped_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      open_(std::exchange(other.open_, false)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        // The target's own mapping is released first; overwriting data_ would otherwise leave it
        // mapped for good.
        close();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        open_ = std::exchange(other.open_, false);
    }
    return *this;
}

MappedFile::~MappedFile() { close(); }

void MappedFile::close() {
    // An empty file never got a mapping, so data_ is null and nothing is unmapped.
    if (data_ != nullptr) ::munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
    open_ = false;
}

bool MappedFile::open(const std::filesystem::path& path, std::string& why) {
    close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = path.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = path.string() + ": not a regular file";
        ::close(fd);
        return false;
    }
    size_ = static_cast<std::size_t>(st.st_size);
    // mmap rejects a zero length, so an empty file stays unmapped: data() is null, size() is 0 and
    // is_open() is true.
    if (size_ > 0) {
        // The pages are read in at once: the tables are walked all over from the first lookup.
        void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (p == MAP_FAILED) {
            why = path.string() + ": " + std::strerror(errno);
            // size_ is reset so a failed open leaves the object closed.
            size_ = 0;
            ::close(fd);
            return false;
        }
        data_ = p;
    }
    ::close(fd);
    open_ = true;
    return true;
}

}  // namespace platform
