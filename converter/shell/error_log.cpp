// Traces of failures and the appended error log.
#include "error_log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <iomanip>
#include <locale>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "engine_exceptions.h"
#include "platform/encoding.h"
#include "platform/files.h"

namespace shell {
namespace {

// Returns the readable form of a mangled type name. The buffer from __cxa_demangle is malloc'd, so
// the unique_ptr frees it with std::free. If demangling fails (status not 0, or a null result),
// the raw name is returned instead.
std::string demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

// One step of a failure chain: the demangled type of the failure, its what() text, and the failure
// that caused it. The cause is null at the end of the chain.
struct Link {
    std::string kind;
    std::string message;
    std::exception_ptr cause;
};

// Rethrows the failure so that its dynamic type can be caught. ApplicationException is tried
// before std::exception, so its own getCause() is used. Any other std::exception takes its cause
// from a std::nested_exception, if it has one. Anything else becomes "unknown failure" with no
// message and no cause.
Link describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApplicationException& e) {
        return {demangle(typeid(e).name()), e.what(), e.getCause()};
    } catch (const std::exception& e) {
        Link link{demangle(typeid(e).name()), e.what(), nullptr};
        try {
            std::rethrow_if_nested(e);
        } catch (...) {
            link.cause = std::current_exception();
        }
        return link;
    } catch (...) {
        return {"unknown failure", "", nullptr};
    }
}

// A failure with an empty message shows only its kind, without a trailing ": ".
std::string headLine(const Link& link) {
    return link.message.empty() ? link.kind : link.kind + ": " + link.message;
}

}  // namespace

// A null failure is answered here, because std::rethrow_exception must not be given a null
// pointer.
std::string failureMessage(const std::exception_ptr& failure) {
    return failure ? describe(failure).message : std::string();
}

std::string failureTrace(const std::exception_ptr& failure, const std::vector<std::string>& calls) {
    if (!failure) return {};
    Link link = describe(failure);
    std::string trace = headLine(link) + "\n";
    for (const std::string& call : calls) trace += "\tat " + call + "\n";
    // A cause chain that loops back on itself is not followed forever.
    for (int depth = 0; link.cause && depth < 32; ++depth) {
        // Each step replaces link, so the next round follows the cause of the cause. This gives at
        // most 32 "Caused by" lines after the call lines.
        link = describe(link.cause);
        trace += "Caused by: " + headLine(link) + "\n";
    }
    return trace;
}

std::string errorLogDateLine(std::time_t when) {
    std::tm local{};
    // localtime_r fills the caller's own struct, so no static buffer is shared between threads.
    localtime_r(&when, &local);
    std::ostringstream line;
    // The classic locale keeps %a and %b as English day and month abbreviations. %Z gives the
    // local zone's abbreviation.
    line.imbue(std::locale::classic());
    line << std::put_time(&local, "%a %b %d %H:%M:%S %Z %Y");
    return line.str();
}

void appendErrorLog(const std::filesystem::path& log, const std::string& trace, std::time_t when) {
    std::string entry = errorLogDateLine(when) + "\n" + trace;
    // A trace that lacks a final line end gets one here. The added '\n' then always makes a blank
    // line between entries, even when the trace is empty.
    if (!entry.empty() && entry.back() != '\n') entry += '\n';
    entry += '\n';
    platform::appendFile(log, toCp932CrLf(entry));
}

std::string unloggedErrorText(const std::string& failureMessage,
                              const std::string& logFailureMessage) {
    // An empty message is shown as "null". Note that no line end is put between the first cause
    // and the second label.
    auto shown = [](const std::string& m) { return m.empty() ? std::string("null") : m; };
    return "エラーが発生しましたが、エラーログは書き込まれませんでした。\nアプリケーションエラー原因 : " +
           shown(failureMessage) + "ログ出力エラー原因 : " + shown(logFailureMessage);
}

// A "\r\n" pair is consumed as one line end, so it does not become two. A lone "\r" also becomes
// CR LF. Line ends are fixed in UTF-8 first, and only then is the whole text converted.
std::string toCp932CrLf(const std::string& utf8Text) {
    std::string crlf;
    crlf.reserve(utf8Text.size() + utf8Text.size() / 16);
    for (std::size_t i = 0; i < utf8Text.size(); ++i) {
        const char c = utf8Text[i];
        if (c == '\r') {
            if (i + 1 < utf8Text.size() && utf8Text[i + 1] == '\n') ++i;
            crlf += "\r\n";
        } else if (c == '\n') {
            crlf += "\r\n";
        } else {
            crlf += c;
        }
    }
    return platform::utf8ToCp932(crlf);
}

}  // namespace shell
