// A file written piece by piece and put in place whole: the pieces go to a temporary file in the
// target's folder, and commit() flushes, closes and renames it over the target. Until commit()
// succeeds the old target stays as it was; a writer destroyed without commit() removes its
// temporary file. Every failure is a FileError (files.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace platform {

class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::filesystem::path& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void write(std::string_view data);
    void commit();

private:
    std::filesystem::path path_;
    std::filesystem::path tmp_;
    int fd_ = -1;
    // Bytes written so far, and how many of them have been handed to write-back.
    std::uint64_t written_ = 0;
    std::uint64_t flushed_ = 0;
    bool committed_ = false;
};

}  // namespace platform
