// The outside braille editor Tenjiva, which the window offers to open the braille output in.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace shell {

// Where Tenjiva is looked for, in order: the path in the environment variable TENJIVA_PATH when it
// is set and not empty, else the fixed install locations.
std::vector<std::string> tenjivaLocations();

// The first location that exists, or nullopt when Tenjiva is not installed.
std::optional<std::string> findTenjiva();

}  // namespace shell
