// The NDMX program's command line, checks and settings. Every check runs before a document is read;
// a document is only ever written whole, through a temporary file, so a failure leaves the old
// output as it was.
#include "ndmx_command_line.h"

#include <ostream>
#include <system_error>

#include "document_transforms.h"
#include "ndm_documents.h"
#include "platform/ascii_case.h"
#include "platform/files.h"
#include "platform/xml.h"

namespace ndmx {

namespace fs = std::filesystem;

namespace {

// The rule printed above and below each checking error's message.
constexpr std::string_view kErrorLine = "-----------------------------------------------------------";

using platform::equalsIgnoreAsciiCase;
using platform::toLowerAscii;

// Strips one leading "-" or "/", then requires exactly one character equal to the letter in any
// case: "-I" and "i" match 'i', while "--i" leaves "-i", two characters, and does not match.
bool isOption(std::string_view arg, char letter) {
    if (!arg.empty() && (arg.front() == '-' || arg.front() == '/')) arg.remove_prefix(1);
    return arg.size() == 1 && toLowerAscii(arg.front()) == letter;
}

// On Linux an absolute path begins with "/": only the exact forms "/i", "/o" and "/v" are options.
bool isValue(std::string_view arg) {
    // An argument that begins with "-" is never taken as a value, so a file name cannot begin with
    // "-".
    if (!arg.empty() && arg.front() == '-') return false;
    if (arg.size() == 2 && arg.front() == '/') {
        const char c = toLowerAscii(arg[1]);
        return c != 'i' && c != 'o' && c != 'v';
    }
    return true;
}

// Looks at each argument together with the next one; the first occurrence of the option that is
// followed by a value wins. For {"-i","-v","-i","b.ndm"}, the first "-i" is passed over because
// "-v" is no value, and the second gives "b.ndm". An option in last place has no next argument and
// is skipped.
std::optional<std::string> optionValue(const std::vector<std::string>& args, char letter) {
    for (std::size_t j = 0; j + 1 < args.size(); ++j) {
        if (isOption(args[j], letter) && isValue(args[j + 1])) return args[j + 1];
    }
    return std::nullopt;
}

// Returns an empty view when every character of s belongs to the set; otherwise returns the span
// from the first to the last character outside it.
std::string_view trim(std::string_view s, std::string_view set) {
    const std::size_t b = s.find_first_not_of(set);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(set) - b + 1);
}

// The error_code form makes a path that cannot be examined count as missing instead of throwing.
bool fileExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

// With no help text the block ends in two line feeds after the second rule. Returning the status
// lets each check fail in a single return statement.
int printError(std::ostream& err, const Settings& settings, std::string_view english, int status) {
    err << kErrorLine << '\n'
        << settings.message(english) << '\n'
        << kErrorLine << '\n'
        << settings.helpText() << '\n'
        << '\n';
    return status;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    cl.input = optionValue(args, 'i');
    cl.output = optionValue(args, 'o');
    // Any argument equal to the option v turns overwriting on, even one that is also taken as
    // another option's value.
    for (const std::string& arg : args) cl.overwrite = cl.overwrite || isOption(arg, 'v');
    return cl;
}

std::string extensionOf(std::string_view path) {
    // Only a dot after the last slash counts: for "dir.d/file" the dot (3) lies before the slash
    // (5), giving "", while "dir/.ndm" gives ".ndm".
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return std::string(path.substr(dot));
}

std::string replaceExtension(std::string_view path, std::string_view extension) {
    const std::string current = extensionOf(path);
    // Cuts the current extension's length from the end, so "doc.NDM" with ".ndmx" gives
    // "doc.ndmx"; a path with no extension just gets the new one appended.
    return std::string(path.substr(0, path.size() - current.size())) + std::string(extension);
}

std::vector<std::string> parseHeadingTable(const std::vector<std::string>& lines) {
    std::string joined;
    // A comma after every line makes line breaks separate pieces as commas do, and it closes the
    // last piece; an empty line therefore adds one empty piece, while no lines at all give an
    // empty table.
    for (const std::string& line : lines) joined += line + ",";
    std::vector<std::string> table;
    std::size_t start = 0;
    for (std::size_t i = 0; i < joined.size(); ++i) {
        if (joined[i] != ',' && joined[i] != '\t') continue;
        // Two separators in a row yield an empty piece, which is kept: "A,,B" gives "A", "", "B".
        table.emplace_back(trim(std::string_view(joined).substr(start, i - start), " \""));
        start = i + 1;
    }
    return table;
}

Settings Settings::load(const fs::path& path) {
    Settings settings;
    // Without a file, ini_ stays empty and every accessor falls back to its default; a file that
    // exists but cannot be read makes load throw.
    if (fileExists(path)) settings.ini_ = platform::IniFile::readCp932(path);
    return settings;
}

std::vector<std::string> Settings::headingTable() const {
    std::vector<std::string> table;
    if (ini_) table = parseHeadingTable(ini_->sectionLines("HeadingTable"));
    // Falls back to the built-in table only when parsing gives no piece at all; a table of empty
    // pieces is used as it is.
    return table.empty() ? builtInHeadingTable() : table;
}

std::string Settings::message(std::string_view english) const {
    if (ini_) {
        std::optional<std::string> text = ini_->value("Message", english);
        // An empty replacement, such as "File Not Found=", keeps the English text.
        if (text && !text->empty()) return *text;
    }
    return std::string(english);
}

std::string Settings::helpText() const {
    if (!ini_) return {};
    std::string text;
    // Raw lines keep their inner indentation; only blanks and line breaks at the two ends of the
    // whole text are trimmed.
    for (const std::string& line : ini_->rawSectionLines("HelpText")) text += line + "\n";
    return std::string(trim(text, " \t\r\n"));
}

int runNdmx(const std::vector<std::string>& args, const Settings& settings, std::ostream& err) {
    const CommandLine cl = parseCommandLine(args);
    // The checks run in a fixed order (input given, input exists, input extension, output
    // extension, same file, existing output), and the first one that fails decides the status;
    // none of them reads the document.
    if (!cl.input) return printError(err, settings, "Parameter Error!", EXIT_PARAMETER_ERROR);
    const std::string& input = *cl.input;
    if (!fileExists(input)) return printError(err, settings, "File Not Found", EXIT_FILE_NOT_FOUND);

    const std::string inputExtension = extensionOf(input);
    // The comparison ignores letter case, so ".NDM" is accepted, and the input's extension alone
    // chooses the direction.
    const bool fromNdmx = equalsIgnoreAsciiCase(inputExtension, ".ndmx");
    if (!fromNdmx && !equalsIgnoreAsciiCase(inputExtension, ".ndm")) {
        return printError(err, settings, "Parameter Error", EXIT_PARAMETER_ERROR);
    }
    // The default output changes only the extension: "a.hira.ndmx" becomes "a.hira.ndm".
    const std::string output = cl.output ? *cl.output : replaceExtension(input, fromNdmx ? ".ndm" : ".ndmx");
    // An output with the input's own extension is refused even when -o names it ("doc.ndm" to
    // "doc2.NDM" ends with 3); any other extension, such as ".txt", is accepted.
    if (equalsIgnoreAsciiCase(extensionOf(output), inputExtension)) {
        return printError(err, settings, "Output File Type Error", EXIT_OUTPUT_TYPE_ERROR);
    }
    // Another name of the input (a link) must not be overwritten either.
    if (platform::samePath(input, output)) {
        return printError(err, settings, "Output File Is The Input File", EXIT_OUTPUT_TYPE_ERROR);
    }
    // Without -v, an existing output ends the run with status 5 before the input is parsed.
    if (!cl.overwrite && fileExists(output)) {
        return printError(err, settings, "Output File Exists", EXIT_OUTPUT_EXISTS);
    }

    platform::XmlDocPtr source;
    try {
        // A parse failure prints only the error text, with no rules and no help text.
        source = platform::parseXmlFile(input);
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return EXIT_FAILED;
    }

    platform::XmlDocPtr converted;
    try {
        // The settings' heading table is consulted only when the input is NDMX.
        converted = fromNdmx ? ConvertNdmxToNdm(source.get(), settings.headingTable())
                             : ConvertNdmToNdmx(source.get());
    } catch (const ConvertError& e) {
        // Prints the Message section's replacement for "Convert Error", when there is one,
        // followed by the detail.
        err << settings.message("Convert Error") << '\n' << e.what() << '\n';
        return EXIT_FAILED;
    }

    try {
        // A save failure, such as a folder that does not exist, also ends with status 4.
        platform::saveDeclared(converted.get(), output);
    } catch (const std::exception& e) {
        err << e.what() << '\n';
        return EXIT_FAILED;
    }
    return EXIT_CONVERTED;
}

}  // namespace ndmx
