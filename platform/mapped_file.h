// A whole file mapped read-only into memory, for data that a program reads at every start and
// never changes (prebuilt lookup tables): the pages come from the page cache, shared between runs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    ~MappedFile();

    // Maps path; false (with why set) when it cannot be opened, is no regular file, or cannot be
    // mapped. An empty file maps to an empty view.
    bool open(const std::filesystem::path& path, std::string& why);
    void close();

    const unsigned char* data() const { return static_cast<const unsigned char*>(data_); }
    std::size_t size() const { return size_; }
    bool is_open() const { return open_; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
    bool open_ = false;
};

}  // namespace platform
