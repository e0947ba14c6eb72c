// The speech library's kanji-to-kana reading: finding and loading the library, the calls into it with
// the current directory switched to its folder, and the clean-up of its kana into hiragana.
#include "annotator/app/aitalk_driver.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <system_error>

#include "annotator/app/annotation_run.h"
#include "platform/encoding.h"
#include "platform/process.h"

namespace yomi {
namespace fs = std::filesystem;
namespace {

// Carriage return and line feed count separately, so a CRLF pair in the library's kana becomes two
// "。" in either clean-up function.
bool is_line_end(char32_t c) { return c == U'\r' || c == U'\n'; }

constexpr char32_t kIdeographicFullStop = U'\u3002';

}  // namespace

// An empty value counts as unset, so exporting YOMIKIT_AITALK_DBS with nothing in it still gives
// the default folder.
std::string aitalk_dictionary_folder() {
    const char* value = std::getenv("YOMIKIT_AITALK_DBS");
    return (value && *value) ? std::string(value) : std::string(kDefaultAitalkDictionaryFolder);
}

// Only a non-null module_ stops a new search: after a search that found no file, a later call
// searches again, but once dlopen has succeeded every later call returns 0, even when the session
// start failed.
int AitalkLibrary::load(std::string_view dictionary_folder, const fs::path& program_folder) {
    if (module_) return 0;
    std::error_code ec;
    const fs::path program = fs::absolute(program_folder, ec);
    fs::path found;
    // The first folder holding any of the names wins, and within a folder the order of
    // kAitalkLibraryNames decides; filesystem errors are swallowed into ec and count as "not
    // there".
    for (const fs::path& folder : {program, program / ".."}) {
        for (std::string_view name : kAitalkLibraryNames) {
            if (fs::is_regular_file(folder / name, ec)) {
                found = folder / name;
                folder_ = folder.string();
                break;
            }
        }
        if (!found.empty()) break;
    }
    if (found.empty()) return 0;

    // The switch covers both dlopen and the session start, since the library is loaded and started
    // from its own folder; it ends when in_folder goes out of scope.
    const platform::CurrentDirectorySwitch in_folder(folder_);
    if (!in_folder.switched()) return -1;
    void* module = ::dlopen(found.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return -1;
    // module_ is set before the entry points are looked up, so a library without
    // AITalk_SessionInit still counts as loaded and makes load return -1 only this once.
    module_ = module;
    session_init_ = reinterpret_cast<SessionInit>(::dlsym(module, "AITalk_SessionInit"));
    kanji_to_kana_ = reinterpret_cast<KanjiToKana>(::dlsym(module, "AITalk_KanjiToKana"));
    get_kana_data_ = reinterpret_cast<GetKanaData>(::dlsym(module, "AITalk_GetKanaData"));
    if (!session_init_) return -1;
    const std::string dictionaries(dictionary_folder);
    return session_init_(dictionaries.c_str());
}

int AitalkLibrary::call_kanji_to_kana(const std::string& text, int& length) const {
    if (!kanji_to_kana_) return -1;
    const platform::CurrentDirectorySwitch in_folder(folder_);
    if (!in_folder.switched()) return -1;
    return kanji_to_kana_(text.c_str(), &length);
}

int AitalkLibrary::call_get_kana_data(char* buffer, int length) const {
    if (!get_kana_data_) return -1;
    const platform::CurrentDirectorySwitch in_folder(folder_);
    if (!in_folder.switched()) return -1;
    return get_kana_data_(buffer, length);
}

// The reading is two calls: the first gives the kana length, the second copies that many bytes
// into a buffer sized here; the CP932 result is then turned into UTF-8 and cleaned.
std::string AitalkLibrary::kanji_to_kana(std::string_view text, bool to_hiragana, bool drop) const {
    if (text.empty() || !module_) return {};
    // The library reads a NUL-terminated text: one with a NUL inside would be cut there.
    const std::string request(text.substr(0, text.find('\0')));
    int length = 0;
    // A length of 0 or less, or more than 64 KiB, gives an empty reading without the second call.
    if (call_kanji_to_kana(request, length) != 0 || length <= 0 || length > kMaxAitalkKanaBytes) return {};
    // One byte more than length leaves room for a terminator that the library may not write.
    std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
    if (call_get_kana_data(buffer.data(), length) != 0) return {};
    buffer[static_cast<std::size_t>(length)] = '\0';
    // Cuts at the first NUL: with length 10 and a NUL written after 6 bytes, the text keeps 6
    // bytes.
    buffer.resize(std::strlen(buffer.c_str()));

    std::string kana = platform::cp932ToUtf8(buffer);
    // Katakana are turned into hiragana before the single-byte marks are dropped; both steps work
    // on UTF-8, hence the conversion just above.
    if (to_hiragana) kana = aitalk_kana_to_hiragana(kana);
    if (drop) kana = drop_single_byte_characters(kana);
    return kana;
}

std::string aitalk_kana_to_hiragana(std::string_view kana) {
    std::u32string text = platform::utf8ToU32(kana);
    for (char32_t& c : text) {
        if (is_line_end(c)) c = kIdeographicFullStop;
        else if (c >= U'\u30A1' && c <= U'\u30F6') c -= 0x60;
    }
    return platform::u32ToUtf8(text);
}

std::string drop_single_byte_characters(std::string_view kana) {
    std::u32string kept;
    for (char32_t c : platform::utf8ToU32(kana)) {
        if (is_line_end(c)) kept += kIdeographicFullStop;
        else if (c >= 0x100) kept += c;
    }
    return platform::u32ToUtf8(kept);
}

AitalkLibrary& aitalk() {
    // A function-local static: built on the first call, once, and kept until the process ends.
    static AitalkLibrary library;
    return library;
}

int load_aitalk(std::string_view dictionary_folder, const fs::path& program_folder) {
    return aitalk().load(dictionary_folder, program_folder);
}

int call_kanji_to_kana(const std::string& text, int& length) { return aitalk().call_kanji_to_kana(text, length); }

int call_get_kana_data(char* buffer, int length) { return aitalk().call_get_kana_data(buffer, length); }

std::string aitalk_kanji_to_kana(std::string_view text, bool to_hiragana, bool drop) {
    return aitalk().kanji_to_kana(text, to_hiragana, drop);
}

std::string aitalk_reference_reading(const AnnotationRun& run, std::string_view segment) {
    if (!run.aitalk_loaded || segment.size() >= kMaxAitalkSegmentBytes) return {};
    // Only the segment's size is checked; the reading is that of run.annotation_text, always as
    // hiragana with single-byte marks dropped, converted back to CP932.
    return platform::utf8ToCp932(aitalk_kanji_to_kana(run.annotation_text, true, true));
}

}  // namespace yomi
