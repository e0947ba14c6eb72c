// Work folders: made with mkdtemp, so that no other process or earlier run can own the name.
#include "platform/work_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/files.h"

namespace platform {

namespace fs = std::filesystem;

fs::path temporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return (tmp && *tmp) ? fs::path(tmp) : fs::path("/tmp");
}

WorkFolder::WorkFolder(std::string_view prefix) {
    const fs::path temp = temporaryFolder();
    std::string pattern = (temp / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw FileError("cannot create a work folder in \"" + temp.string() + "\": " + std::strerror(errno));
    }
    path_ = pattern;
    cleanup_ = SignalCleanup(path_, SignalCleanup::Kind::Folder);
}

WorkFolder::~WorkFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace platform
