// Locating the braille editor.
#include "braille_editor.h"

#include <cstdlib>
#include <filesystem>

namespace shell {

// An environment value that is set and not empty replaces the fixed locations entirely, so those
// are not searched as a fallback.
std::vector<std::string> tenjivaLocations() {
    const char* chosen = std::getenv("TENJIVA_PATH");
    if (chosen && *chosen) return {chosen};
    return {"/opt/Pellivane/Tenjiva/Tenjiva", "/usr/local/bin/Tenjiva"};
}

// A filesystem error while checking a location is caught in ec, counts as not found, and the
// search goes on to the next location.
std::optional<std::string> findTenjiva() {
    for (const std::string& location : tenjivaLocations()) {
        std::error_code ec;
        if (std::filesystem::exists(location, ec)) return location;
    }
    return std::nullopt;
}

}  // namespace shell
