// A file written piece by piece and put in place whole: the pieces go to a temporary file in the
// target's folder, and commit() flushes, closes and renames it over the target. Until commit()
// succeeds the old target stays as it was; a writer destroyed without commit() removes its
// temporary file, and so does a signal that stops the process (signal_cleanup.h). A symbolic link
// is followed and its target replaced, unless the writer is told to refuse links (work files and
// logs: a link planted at their name must never redirect the writing); an output that exists but is
// not a regular file (a device, a pipe) or has no write permission is refused. Every failure is a
// FileError (files.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/signal_cleanup.h"

namespace platform {

// What a writer does with a symbolic link at the target's name.
enum class AtLink { Follow, Refuse };

class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::filesystem::path& path, AtLink at_link = AtLink::Follow);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void write(std::string_view data);
    // Flushes and closes the temporary file without putting it in place yet, so that several files
    // can all be complete before any of them replaces its target.
    void complete();
    // complete() when not done yet, then the rename over the target.
    void commit();

private:
    std::filesystem::path path_;
    std::filesystem::path tmp_;
    int fd_ = -1;
    SignalCleanup tmp_cleanup_;
    // Bytes written so far, and how many of them have been handed to write-back.
    std::uint64_t written_ = 0;
    std::uint64_t flushed_ = 0;
    bool completed_ = false;
    bool committed_ = false;
};

}  // namespace platform
