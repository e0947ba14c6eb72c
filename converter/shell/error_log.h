// The error log "NDMtoBrailleError.log" and the trace text of a failure, shared by the window and
// the command line.
#pragma once

#include <ctime>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace shell {

inline constexpr const char* ERROR_LOG_NAME = "NDMtoBrailleError.log";

// The message of a failure (what()); "" for a failure that is no std::exception.
std::string failureMessage(const std::exception_ptr& failure);

// The trace of a failure: "kind: message" on the first line, then one "\tat step" line per entry of
// `calls` (innermost first), then a "Caused by: kind: message" line for each failure that caused it.
// Every line ends with "\n".
std::string failureTrace(const std::exception_ptr& failure, const std::vector<std::string>& calls);

// The date line of an entry, in the C locale whatever the process's locale, as
// "Mon Jan 05 14:03:27 JST 2015" (local time).
std::string errorLogDateLine(std::time_t when);

// Appends an entry (date line, trace, empty line) in Windows-31J with CR LF line ends.
// Throws platform::FileError when the log cannot be opened or written.
void appendErrorLog(const std::filesystem::path& log, const std::string& trace,
                    std::time_t when = std::time(nullptr));

// The text shown when the error log itself could not be written: both causes, a missing message
// given as "null".
std::string unloggedErrorText(const std::string& failureMessage,
                              const std::string& logFailureMessage);

// Converts "\n", "\r\n" and "\r" line ends to CR LF and the text to Windows-31J: the form of every
// text file the converter's shell writes.
std::string toCp932CrLf(const std::string& utf8Text);

}  // namespace shell
