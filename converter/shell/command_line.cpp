// The command-line front end: argument parsing, the usage block, the run and its reports.
#include "command_line.h"

#include <algorithm>
#include <climits>
#include <ostream>
#include <string_view>

#include "decimal_number.h"
#include "error_log.h"
#include "message_log.h"
#include "ndm_to_braille_converter.h"
#include "output_names.h"
#include "platform/files.h"
#include "version_info.h"

namespace shell {
namespace {

// What an option expects after it: None takes no value, Number and StartPosition store an int
// through the spec's number member, and MathType and EqPosition are words handled by their own
// branches.
enum class Value { None, Number, StartPosition, MathType, EqPosition };

// Only one member pointer is used per kind: flag for None, number for Number and StartPosition;
// both stay null for MathType and EqPosition, which set their fields directly. A start position
// and its indent option write the same member, so the later one on the line wins.
struct OptionSpec {
    const char* longName;
    const char* shortName;
    Value value;
    bool CommandLineOptions::*flag = nullptr;  // set by an option without a value
    int CommandLineOptions::*number = nullptr;  // set by a number or a start position
};

using O = CommandLineOptions;

// In the order the names are compared.
constexpr OptionSpec optionSpecs[] = {
    {"-bseFile", "-b", Value::None, &O::bseFile},
    {"-lineCharNum", "-l", Value::Number, nullptr, &O::lineCharNum},
    {"-bigIndent", "-i1", Value::Number, nullptr, &O::indent1},
    {"-middleIndent", "-i2", Value::Number, nullptr, &O::indent2},
    {"-smallIndent", "-i3", Value::Number, nullptr, &O::indent3},
    {"-bigStartPosition", "-sp1", Value::StartPosition, nullptr, &O::indent1},
    {"-middleStartPosition", "-sp2", Value::StartPosition, nullptr, &O::indent2},
    {"-smallStartPosition", "-sp3", Value::StartPosition, nullptr, &O::indent3},
    {"-mathConverterType", "-m", Value::MathType},
    {"-equationNumPosType", "-eq", Value::EqPosition},
    {"-useRyakujiInShisu", "-r", Value::None, &O::useRyakujiInShisu},
    {"-useSagariNumber", "-s", Value::None, &O::useSagariNumber},
    {"-useNumPositionPoint", "-np", Value::None, &O::useNumPositionPoint},
    {"-useDoubleCapitalInMath", "-dc", Value::None, &O::useDoubleCapitalInMath},
};

// Only ASCII a-z are raised, so "hs" or "after" match their upper-case forms; any other byte is
// kept unchanged.
std::string upperCase(std::string_view s) {
    std::string upper(s);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// Returns parsed itself so that a parse step can end with return usageError(...).
ParsedCommandLine& usageError(ParsedCommandLine& parsed, std::string message) {
    parsed.action = CommandLineAction::UsageError;
    parsed.error = std::move(message);
    return parsed;
}

void printErrorLines(std::ostream& err, const char* message) {
    err << "エラーが発生しました。\n" << message << "\n";
}

}  // namespace

void help(std::ostream& out) {
    const std::string pad(21, ' ');
    out << "version : " << VersionInfo::VERSION_NUM << "\n"
        << "usage : NDMtoBraille inputFileName [outputFileName] [parmaters]\n"
        << "paramaters(option) : -bseFile (-b)\n"
        << pad << "-lineCharNum (-l) 32\n"
        << pad << "-bigIndent (-i1) 8\n"
        << pad << "-middleIndent (-i2) 6\n"
        << pad << "-smallIndent (-i3) 4\n"
        << pad << "-bigStartPosition (-sp1) 9\n"
        << pad << "-middleStartPosition (-sp2) 7\n"
        << pad << "-smallStartPosition (-sp3) 5\n"
        << pad << "-mathConverterType (-m) U|HS\n"
        << pad << "-equationNumPosType (-eq) AFTER|UPPER\n"
        << pad << "-useRyakujiInShisu (-r)\n"
        << pad << "-useSagariNumber (-s)\n"
        << pad << "-useNumPositionPoint (-np)\n"
        << pad << "-useDoubleCapitalInMath (-dc)\n";
}

void error(std::ostream& out, const std::string& message) {
    out << "エラーが発生しました。\n" << message << "\n";
    help(out);
}

// An empty list, or "help" alone, returns the result as default-constructed, without filling in
// options or changing the action.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
    ParsedCommandLine parsed;
    if (args.empty() || (args.size() == 1 && args[0] == "help")) return parsed;

    CommandLineOptions& o = parsed.options;
    o.input = args[0];
    std::size_t i = 1;
    // The second argument is the output name only when it does not begin with "-"; otherwise the
    // name is derived from the input and may come back empty, which CMDMain rejects.
    if (args.size() > 1 && !args[1].starts_with("-")) {
        o.output = args[1];
        i = 2;
    } else {
        o.output = commandLineOutputName(o.input);
    }

    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A valued option in the last position matches no spec, so it falls through to the
        // known-name check and is reported as missing its value rather than as unknown.
        const bool hasValue = i + 1 < args.size();
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& s : optionSpecs) {
            if ((arg == s.longName || arg == s.shortName) && (s.value == Value::None || hasValue)) {
                spec = &s;
                break;
            }
        }
        if (!spec) {
            const bool known = std::any_of(std::begin(optionSpecs), std::end(optionSpecs), [&](const OptionSpec& s) {
                return arg == s.longName || arg == s.shortName;
            });
            return usageError(parsed, known ? "オプションの値がありません: " + arg : "不明なオプションです: " + arg);
        }

        const Value kind = spec->value;
        if (kind == Value::None) {
            o.*(spec->flag) = true;
            continue;
        }
        // The next argument is taken as the value whatever it looks like, so "-l -b" tries to read
        // "-b" as the number.
        const std::string& value = args[++i];
        if (kind == Value::MathType) {
            const std::string word = upperCase(value);
            if (word != "U" && word != "HS")
                return usageError(parsed, "数式の変換方式は U か HS で指定してください: " + value);
            // The mode is stored as a number: U becomes 1 and HS becomes 2.
            o.mathConverterType = word == "U" ? 1 : 2;
        } else if (kind == Value::EqPosition) {
            const std::string word = upperCase(value);
            if (word != "AFTER" && word != "UPPER")
                return usageError(parsed, "数式番号の位置は AFTER か UPPER で指定してください: " + value);
            o.upperEq = word == "UPPER";
        } else {
            std::optional<int> number = parseDecimalInt(value);
            // A start position is one more than its indent; the smallest int has no indent.
            if (number && kind == Value::StartPosition) {
                number = *number == INT_MIN ? std::nullopt : std::optional<int>(*number - 1);
            }
            if (!number) return usageError(parsed, "数字の指定方法が正しくありません。");
            // Only the line width is range-checked here; indent values are stored as parsed.
            if (spec->number == &O::lineCharNum && (*number < NDMtoBrailleConverter::MIN_LINE_CHAR_NUM ||
                                                    *number > NDMtoBrailleConverter::MAX_LINE_CHAR_NUM))
                return usageError(parsed, "1行のマス数は1から1000の間で指定してください。");
            o.*(spec->number) = *number;
        }
    }
    parsed.action = CommandLineAction::Convert;
    return parsed;
}

// The lists are copied out because execute() hands back a reference, and the converter that holds
// it is destroyed when this function returns.
std::vector<MessageList> runConversion(const CommandLineOptions& o) {
    NDMtoBrailleConverter converter(o.input, o.output);
    converter.setBseFileOutput(o.bseFile);
    converter.setLineCharNum(o.lineCharNum);
    converter.setIndent1(o.indent1);
    converter.setIndent2(o.indent2);
    converter.setIndent3(o.indent3);
    converter.setMathConverterType(o.mathConverterType, o.useRyakujiInShisu, o.useSagariNumber);
    converter.setEquationNumPosition(o.upperEq ? NDMtoBrailleConverter::EqNumPosition::UPPER
                                               : NDMtoBrailleConverter::EqNumPosition::AFTER);
    converter.setUseNumPositionPoint(o.useNumPositionPoint);
    converter.setUseDoubleCapitalInMath(o.useDoubleCapitalInMath);
    const auto& lists = converter.execute();
    return std::vector<MessageList>(lists.begin(), lists.end());
}

// Returns 0 for usage text or a finished run, USAGE_ERROR_STATUS for a bad command line (message
// plus usage on out), and 1 for any other failure.
int CMDMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const ParsedCommandLine parsed = parseCommandLine(args);
    if (parsed.action == CommandLineAction::Usage) {
        help(out);
        return 0;
    }
    if (parsed.action == CommandLineAction::UsageError) {
        error(out, parsed.error);
        return USAGE_ERROR_STATUS;
    }

    const CommandLineOptions& o = parsed.options;
    if (o.output.empty()) {
        printErrorLines(err, "入力ファイルの名前から出力ファイルの名前を作れません。出力ファイル名を指定してください。");
        return 1;
    }
    // The run never writes over its input: neither the braille output nor the message log may
    // name it.
    if (platform::samePath(o.output, o.input)) {
        printErrorLines(err, "出力ファイルが入力ファイルと同じです。");
        return 1;
    }
    // The log sits beside the output and is checked separately, since a different output name can
    // still yield a log name equal to the input.
    const std::string log = sideFileName(o.output, ".log");
    if (platform::samePath(log, o.input)) {
        printErrorLines(err, "メッセージログのファイル名が入力ファイルと同じです。");
        return 1;
    }

    // Names the stage for the failure trace; it is moved to writeMessageLog just before the log is
    // written, so a failure there is traced to that step.
    const char* step = "NDMtoBrailleConverter::execute";
    try {
        const std::vector<MessageList> lists = runConversion(o);
        // The message log is written only when the run produced message lists.
        if (!lists.empty()) {
            step = "writeMessageLog";
            writeMessageLog(log, lists, MessageLineStyle::CommandLine);
        }
        out << commandLineCompletionText(lists) << "\n";
        return 0;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        const std::string trace = failureTrace(failure, {step, "CMDMain"});
        // If the error log itself cannot be appended, the inner catch prints both the original
        // failure and the logging failure on out, since current_exception there is the logging
        // error.
        try {
            appendErrorLog(ERROR_LOG_NAME, trace);
            err << "エラーが発生しました。詳細はエラーログを参照ください。\n";
        } catch (...) {
            out << unloggedErrorText(failureMessage(failure), failureMessage(std::current_exception()))
                << "\n";
        }
        return 1;
    }
}

}  // namespace shell
