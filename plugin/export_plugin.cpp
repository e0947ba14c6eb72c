// The editor's two export entries. Entry 0 runs Yomikit on the open document to make its kana
// document and starts the editor again with it; entry 1 flattens a kana NDMX document with NDMX and
// runs the braille converter on the kana NDM document. The programs lie in the folder "PlugIn"
// beside the editor's program; each is started by argument vector and waited for.
#include "plugin/nolix_export.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/output_naming.h"
#include "platform/process.h"
#include "plugin/plugin_icons.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCaption = "エクスポート";
constexpr std::string_view kKanaEntryName = "NDM→かな分かち書き変換";
constexpr std::string_view kBrailleEntryName = "HiraNDM→点字文書変換";
constexpr std::string_view kYomikitFailed = "NDMファイル→かな分かち書き変換処理の起動ができません。";
constexpr std::string_view kNotKanaDocument =
    "選択中のファイルは、かな分かち書き変換したNDMファイルではありません。";
constexpr std::string_view kConverterFailed = "かな分かち書きNDMファイルの点字変換処理を起動できません。";
// A program that was started but ended with another status than 0.
constexpr std::string_view kYomikitEndedBadly = "NDMファイル→かな分かち書き変換処理が失敗しました（終了コード ";
constexpr std::string_view kConverterEndedBadly = "かな分かち書きNDMファイルの点字変換処理が失敗しました（終了コード ";
constexpr std::string_view kStatusEnd = "）。";

// A document path longer than a path can be is refused.
constexpr std::size_t kMaxPathBytes = 4095;

void report(std::string_view text) { platform::showMessage(kCaption, text); }

// The outcome of a program run: true when it ended with 0; otherwise the message for a program
// that could not be started, or the one for a failure with its exit status, and false.
bool ranWell(int status, std::string_view notStarted, std::string_view endedBadly) {
    if (status == 0) return true;
    if (status < 0) {
        report(notStarted);
    } else {
        report(std::string(endedBadly) + std::to_string(status) + std::string(kStatusEnd));
    }
    return false;
}

// The editor's program (the program of this process) and its folder.
struct Host {
    fs::path program;
    fs::path folder;
    fs::path tools() const { return folder / "PlugIn"; }
};

Host host() {
    std::error_code ec;
    Host h;
    h.program = fs::read_symlink("/proc/self/exe", ec);
    h.folder = h.program.parent_path();
    return h;
}

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The document as an absolute path: the programs run in their own folder, where a relative path
// would name another file.
bool documentArgument(const char* documentPath, std::string& path) {
    if (documentPath == nullptr || *documentPath == '\0') return false;
    const std::string_view given(documentPath, ::strnlen(documentPath, kMaxPathBytes + 1));
    if (given.size() > kMaxPathBytes) return false;
    std::error_code ec;
    const fs::path absolute = fs::absolute(fs::path(given), ec);
    if (ec) return false;
    path = absolute.string();
    return true;
}

int exportKanaDocument(const char* documentPath) {
    std::string document;
    if (!documentArgument(documentPath, document)) return 0;
    const Host h = host();
    const fs::path yomikit = h.tools() / "Yomikit";
    // Only a kana document that Yomikit has written is opened: after a failure, the file of that
    // name is missing or an older one.
    const int status = platform::runAndWait(yomikit, {"-i", document, "-makeHiraNDM"}, yomikit.parent_path());
    if (!ranWell(status, kYomikitFailed, kYomikitEndedBadly)) return 0;
    // The editor opens the kana document in a new window, named as Yomikit names it. Whether the
    // editor could be started is not looked at.
    const std::string kana = platform::annotatedOutputName(document, true);
    try {
        platform::spawnDetached(h.program, {kana}, h.folder);
    } catch (const platform::ProcessError&) {
    }
    return 1;
}

int exportBraille(const char* documentPath) {
    std::string document;
    if (!documentArgument(documentPath, document)) return 0;
    const long e = platform::extensionPosition(document);
    const bool ndmx = e >= 0 && std::string_view(document).substr(static_cast<std::size_t>(e)) == ".ndmx";
    if (!endsWith(document, ndmx ? ".hira.ndmx" : ".hira.ndm")) {
        report(kNotKanaDocument);
        return 0;
    }
    const Host h = host();
    const fs::path tools = h.tools();
    if (ndmx) {
        // NDMX writes X.hira.ndm beside X.hira.ndmx; when it fails, that file would be stale.
        if (platform::runAndWait(tools / "NDMX", {"-i", document, "-v"}, tools) != 0) {
            report(kConverterFailed);
            return 0;
        }
        document = document.substr(0, static_cast<std::size_t>(e)) + ".ndm";
    }
    // The converter reads its tables and settings from its working folder, the tools folder; the
    // editor's own current directory is never changed.
    const int status = platform::runAndWait(tools / "NDMtoBrailleGUI", {document}, tools);
    return ranWell(status, kConverterFailed, kConverterEndedBadly) ? 1 : 0;
}

template <typename F>
int guarded(F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        return 0;
    }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int NdmExport2(void*, void*, const char* documentPath) {
    return guarded([&] { return exportBraille(documentPath); });
}

__attribute__((visibility("default"))) int NdmExport(void*, void*, const char* documentPath) {
    return guarded([&] { return exportKanaDocument(documentPath); });
}

__attribute__((visibility("default"))) int NdmExportDesctiption(int index, char* name, void*,
                                                                 const char* const** icon) {
    return guarded([&] {
        if (index != 0 && index != 1) return 0;
        const std::string text = platform::utf8ToCp932(index == 0 ? kKanaEntryName : kBrailleEntryName);
        if (name != nullptr) std::memcpy(name, text.c_str(), text.size() + 1);
        if (icon != nullptr) *icon = index == 0 ? plugin::kKanaIcon : plugin::kBrailleIcon;
        return 1;
    });
}

__attribute__((visibility("default"))) int NdmExportOptionInt(int index, const char* optionName, int defaultValue) {
    if (index == 1 && optionName != nullptr && std::strcmp(optionName, "SaveAfter") == 0) return 1;
    return defaultValue;
}

}  // extern "C"
