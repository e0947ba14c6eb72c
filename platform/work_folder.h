// A folder for the work files of a run, unique to the process, in the temporary folder.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/signal_cleanup.h"

namespace platform {

// The temporary folder: $TMPDIR when set and not empty, else /tmp.
std::filesystem::path temporaryFolder();

// A new folder named prefix-XXXXXX in the temporary folder, removed with everything in it when the
// object goes, or when a signal stops the process. Throws FileError when it cannot be created.
class WorkFolder {
public:
    explicit WorkFolder(std::string_view prefix);
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    SignalCleanup cleanup_;
};

}  // namespace platform
