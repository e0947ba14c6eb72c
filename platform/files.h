// Whole-file reading, line splitting and safe writing (temporary file and rename).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file_writer.h"

namespace platform {

// A file that cannot be read, written or closed. what() names the file and the system's reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole file as bytes. Throws FileError when it is missing or unreadable, and with
// AtLink::Refuse when a symbolic link stands at its name.
std::string readFile(const std::filesystem::path& path, AtLink at_link = AtLink::Follow);

// Splits text at LF, CR LF or a lone CR; the line ends are removed. A final line end adds no empty
// line; text without any line end is one line; empty text has no lines.
std::vector<std::string> splitLines(std::string_view text);

// readFile followed by splitLines.
std::vector<std::string> readLines(const std::filesystem::path& path);

// Removes a leading UTF-8 byte-order mark.
std::string_view stripUtf8Bom(std::string_view text);

// Writes data to a temporary file in the target's folder, flushes and closes it, then renames it over
// the target. On any failure the temporary file is removed, the old target stays as it was, and
// FileError is thrown. A symbolic link at the name is followed, or refused with AtLink::Refuse.
void writeFileAtomic(const std::filesystem::path& path, std::string_view data, AtLink at_link = AtLink::Follow);

// Appends data to a file (created when missing). Appends go to logs, so a symbolic link at the name
// is never followed: it is refused. Throws FileError on that, and on a write or close failure.
void appendFile(const std::filesystem::path& path, std::string_view data);
// The same for a path held as text: an append to the kept log (keepLogOpen) is recognised by its
// text, without making a path of it for every record of a run.
void appendFile(const std::string& path, std::string_view data);
void appendFile(const char* path, std::string_view data);

// Keeps the log at path open for the appends of a run: appendFile to that path then gathers the
// text in a buffer, written when the buffer fills, at closeKeptLog and at exit. Callers commit after
// each unit of work: when SIGINT, SIGTERM or SIGHUP stops the run or a crash ends it (with
// installSignalCleanup), the log holds every unit committed and nothing of the unit being gathered. Appends to a kept log never
// throw: a write that fails is left out, as callers do with a failed append to a log, and told at
// the close. False when the log cannot be opened (appendFile then opens it for every append as
// before).
bool keepLogOpen(const std::filesystem::path& path);
// What was appended to the kept log so far makes whole units of work.
void commitKeptLog();
// Writes what was gathered and closes the log. Returns what went wrong with the log's writes since
// keepLogOpen (the first failure, naming the file), or empty when every write succeeded.
std::string closeKeptLog();

// True when both paths name the same file: the same inode when both exist, else the same normalised
// absolute path.
bool samePath(const std::filesystem::path& a, const std::filesystem::path& b);

// Folder of the running program, from /proc/self/exe.
std::filesystem::path programDir();

}  // namespace platform
