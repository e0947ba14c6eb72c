// The conversion's messages as the shell reports them: the message log beside the output, the
// window's closing text and the command line's completion text.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "conversion_messages.h"

namespace shell {

// How a message line names its place: the window gives page, line in the page and total line, the
// command line only the line in the page.
enum class MessageLineStyle { Window, CommandLine };

// One line per message, without its line end.
std::string messageLine(const Message& message, MessageLineStyle style);

// The log's text (UTF-8, "\n" line ends): for each list its summary, its message lines and an empty
// line.
std::string messageLogText(const std::vector<MessageList>& lists, MessageLineStyle style);

// Writes the log in Windows-31J with CR LF, replacing an old one whole. Throws platform::FileError.
void writeMessageLog(const std::filesystem::path& log, const std::vector<MessageList>& lists,
                     MessageLineStyle style);

// The window's closing dialog text: the completion line, an empty line, each summary followed by
// an empty line, and the question whether to open the TVX file.
std::string windowClosingText(const std::vector<MessageList>& lists);

// The command line's completion text: the completion line and, when there are messages, an empty
// line and for each list its summary, its message lines and an empty line.
std::string commandLineCompletionText(const std::vector<MessageList>& lists);

}  // namespace shell
