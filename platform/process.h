// Starting outside programs that the caller does not wait for.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

// A program that could not be started. what() names the program and the system's reason.
class ProcessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Starts `program` (a path, not looked up in PATH) with the arguments, each handed over as it is:
// no shell, no quoting. The program runs on by itself: the caller does not wait for it, and no
// zombie is left when it ends, since it is started from a short-lived intermediate process whose
// end is reaped at once. Throws ProcessError when the program cannot be executed.
void spawnDetached(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace platform
