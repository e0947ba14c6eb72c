// The command-line front end: one conversion from the arguments, without settings files or the
// braille editor.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "conversion_messages.h"

namespace shell {

// The options of one run, with the defaults of the window.
struct CommandLineOptions {
    std::string input;
    std::string output;  // empty when it could not be derived from the input
    bool bseFile = false;
    int lineCharNum = 32;
    int indent1 = 8;
    int indent2 = 6;
    int indent3 = 4;
    int mathConverterType = 2;  // 1 university, 2 high school
    bool upperEq = false;       // equation number above the formula, else after it
    bool useRyakujiInShisu = false;
    bool useSagariNumber = false;
    bool useNumPositionPoint = false;
    bool useDoubleCapitalInMath = false;

    bool operator==(const CommandLineOptions&) const = default;
};

// Usage: no argument or "help"; UsageError: arguments that cannot be used (the run converts
// nothing and ends with status 2); Convert: a run with the options.
enum class CommandLineAction { Usage, UsageError, Convert };

struct ParsedCommandLine {
    CommandLineAction action = CommandLineAction::Usage;
    CommandLineOptions options;
    // What is wrong with the arguments of a UsageError.
    std::string error;
};

// The exit status of a usage error.
inline constexpr int USAGE_ERROR_STATUS = 2;

// Reads the arguments (without the program name).
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);

// The usage block, one line at a time.
void help(std::ostream& out);

// An error in the arguments: "エラーが発生しました。", the message and the usage block, each on
// lines of their own.
void error(std::ostream& out, const std::string& message);

// Creates the converter, applies the options and runs it; returns its messages. Throws what the
// engine or the platform throws.
std::vector<MessageList> runConversion(const CommandLineOptions& options);

// The entry: returns the process's exit status, 0 for usage and success, 1 for a failed run, 2 for
// a usage error (nothing converted).
// `out` gets the usage, the argument errors with it, the completion text and the text of a failure
// that the error log could not take; `err` gets the failure and refusal notes of a run that ends
// with status 1.
int CMDMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace shell
