// The speech library's kanji-to-kana reading: the library is looked for beside the program (then in
// the folder above), loaded once at run time, and asked for the kana of a text run with the current
// directory switched to its folder; its katakana answer becomes a clean hiragana reading. Without
// the library every request gives an empty reading and the annotator works on its own.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace yomi {

struct AnnotationRun;

// The dictionary folder handed to the library's session start; YOMIKIT_AITALK_DBS replaces it.
inline constexpr std::string_view kDefaultAitalkDictionaryFolder = "C:/AI/AITalk3/dbs";
std::string aitalk_dictionary_folder();

// File names looked for, in this order, in the program folder and then in the folder above.
inline constexpr std::string_view kAitalkLibraryNames[] = {"aitalk_s.so", "_italk.so", "aitalk.so"};

// A kana text longer than this is not fetched: the reading is empty.
inline constexpr int kMaxAitalkKanaBytes = 64 * 1024;

// A segment of this many bytes or more gets no reference reading.
inline constexpr std::size_t kMaxAitalkSegmentBytes = 250;

// One loaded speech library. The process has one (aitalk()); tests make their own.
class AitalkLibrary {
public:
    AitalkLibrary() = default;
    AitalkLibrary(const AitalkLibrary&) = delete;
    AitalkLibrary& operator=(const AitalkLibrary&) = delete;
    // The library stays loaded until the process ends: nothing is unloaded here.
    ~AitalkLibrary() = default;

    // Loads the library once. 0 when it was loaded before or no library file exists; -1 when the
    // file cannot be loaded (or the current directory cannot be switched to its folder); otherwise
    // the session start's result (-1 when the library lacks that entry point).
    int load(std::string_view dictionary_folder, const std::filesystem::path& program_folder);

    bool loaded() const { return module_ != nullptr; }
    // The folder of the library file that was found ("<program folder>/.." for the folder above);
    // empty while none was found.
    const std::string& folder() const { return folder_; }

    // The two calls into the library, made with the current directory switched to folder() and
    // restored on every way out. -1 when the entry point is missing or the switch fails.
    int call_kanji_to_kana(const std::string& text, int& length) const;
    int call_get_kana_data(char* buffer, int length) const;

    // The reading of text (CP932) as UTF-8; empty when the text is empty, the library is missing,
    // a call fails or the kana text is longer than kMaxAitalkKanaBytes.
    std::string kanji_to_kana(std::string_view text, bool to_hiragana, bool drop) const;

private:
    using SessionInit = int (*)(const char*);
    using KanjiToKana = int (*)(const char*, int*);
    using GetKanaData = int (*)(char*, int);

    void* module_ = nullptr;
    std::string folder_;
    SessionInit session_init_ = nullptr;
    KanjiToKana kanji_to_kana_ = nullptr;
    GetKanaData get_kana_data_ = nullptr;
};

// The process-wide library.
AitalkLibrary& aitalk();

// The operations on the process-wide library.
int load_aitalk(std::string_view dictionary_folder, const std::filesystem::path& program_folder);
int call_kanji_to_kana(const std::string& text, int& length);
int call_get_kana_data(char* buffer, int length);
std::string aitalk_kanji_to_kana(std::string_view text, bool to_hiragana, bool drop);

// Clean-up of the library's kana (UTF-8 in and out). Both turn carriage returns and line feeds into
// "。"; the first turns katakana ァ-ヶ into hiragana, the second drops every other character below
// U+0100 (the single-byte accent and pause marks).
std::string aitalk_kana_to_hiragana(std::string_view kana);
std::string drop_single_byte_characters(std::string_view kana);

// The reference reading of the segment being annotated (run.annotation_text), in CP932 hiragana:
// empty unless the library load has been tried (run.aitalk_loaded) and the segment is shorter than
// kMaxAitalkSegmentBytes.
std::string aitalk_reference_reading(const AnnotationRun& run, std::string_view segment);

}  // namespace yomi
