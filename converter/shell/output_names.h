// Names derived from the input document: the braille output, and the message log and settings file
// beside the output. Every replacement works on the last path component only, so a folder called
// "a.ndm" keeps its name.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// The path with every occurrence of `from` in its last component replaced by `to`.
std::string replaceInFileName(std::string_view path, std::string_view from, std::string_view to);

// Output of a start-up document: ".hira.ndm" -> ".tvx" when the file name holds ".hira.ndm",
// else ".ndm" -> ".tvx". Empty when that would name the input itself.
std::string startupOutputName(std::string_view input);

// Output of a document chosen in the open dialog: the same, but ".hira.ndm" is replaced only when
// the name ends with it. Empty when that would name the input itself.
std::string browseOutputName(std::string_view input);

// Output of the command line: ".hira.ndm" -> ".tvx" when the file name holds "hira.ndm", else
// ".ndm" -> ".tvx". Empty when that would name the input itself.
std::string commandLineOutputName(std::string_view input);

// A file beside the output named like it: every ".tvx" of the file name replaced by `extension`
// (".log", ".ini"); a name without ".tvx" gets the extension appended, so the side file never
// names the output itself.
std::string sideFileName(std::string_view output, std::string_view extension);

}  // namespace shell
