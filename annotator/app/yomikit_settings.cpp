// The settings file and the correction dictionary of the input folder. The correction dictionary
// is the user's own list of readings; every run turns it into the temporary dictionary that the
// reading engine indexes and consults before its own dictionaries.
#include "annotator/app/yomikit_settings.h"

#include <system_error>

#include "annotator/reading/dictionaries.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/messages.h"

namespace yomi {
namespace fs = std::filesystem;

const char* const kSettingsFileName = "Yomikit_setting.ini";
const char* const kCorrectionDictionaryName = reinterpret_cast<const char*>(u8"Yomikit補正辞書.txt");
const char* const kTempDictionaryName = "tempDictionary.txt";

YomikitSettings parse_settings(std::string_view text) {
    YomikitSettings settings;
    for (const std::string& raw : platform::splitLines(text)) {
        const std::string_view line = std::string_view(raw).substr(0, raw.find_first_of(";."));
        if (line == "Set original ruby level 0") settings.original_ruby_level0 = true;
        else if (line == "Enable word segmentation") settings.word_segmentation = true;
        else if (line == "OutputLog=true") settings.output_log = true;
    }
    return settings;
}

void apply_settings_file(AnnotationRun& run) {
    if (run.mode == AnnotationMode::HIRAGANA) return;
    const fs::path path = run.input_folder / kSettingsFileName;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return;
    try {
        run.settings = parse_settings(platform::readFile(path));
    } catch (const platform::FileError&) {
        return;
    }
    if (run.settings.word_segmentation) run.mode = AnnotationMode::WORD_SEGMENTATION;
}

std::string correction_dictionary_template() {
    static const char* const kLines[] = {
        "; Yomikit 用の補正辞書",
        "; \";\" で始まる行はコメントです",
        "; 漢字の文字列に続いて TAB, その後に読みを平仮名で書いてください。",
        "; 例えば",
        "旭川\tあさひかわ",
        "; と書けば、旭川のルビが正しく入るようになります。",
        "; 小学校などで、「じ石」（磁石）には、",
        "じ石\tじしゃく",
        "電じ石\tでんじしゃく",
        "; というように書けば、「電」に「でん」、「石」に「しゃく」と",
        "; ルビが付きます。",
        "; 分かち書きを指定したい場合は、読みの方に \" \" を入れます。",
        "; 例",
        "直角三角形\tちょっかく さんかくけい",
        "; こうすると、「直角」と「三角形」の間に分かち書きの空白が挿入されます。",
    };
    std::string text;
    for (const char* line : kLines) {
        text += line;
        text += '\n';
    }
    return text;
}

namespace {

const char* u8c(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A line with nothing but white space (blanks, TAB, full-width spaces) says nothing.
bool is_empty_line(std::string_view line) {
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
        } else if (line.compare(i, 2, "\x81\x40") == 0) {
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string refused_correction_message(std::string_view file_name, int line_number, std::string_view line) {
    return std::string(u8c(u8"補正辞書のこの行は使えないため読み飛ばしました（漢字の語、TAB、平仮名の読みの順に書いてください）： ")) +
           std::string(file_name) + " " + std::to_string(line_number) + u8c(u8" 行目「") + platform::cp932ToUtf8(line) +
           u8c(u8"」");
}

int prepare_correction_dictionary(const fs::path& folder, const fs::path& temp_dictionary) {
    const fs::path path = folder / kCorrectionDictionaryName;
    std::string text;
    std::error_code ec;
    // A dangling link counts as missing, and the template is never written through it.
    if (!fs::exists(path, ec)) {
        text = correction_dictionary_template();
        try {
            platform::writeFileAtomic(path, text, platform::AtLink::Refuse);
        } catch (const platform::FileError&) {
            // A folder the user cannot write to: the template's entries still apply to this run.
        }
    } else {
        try {
            text = platform::readFile(path);
        } catch (const platform::FileError&) {
            text.clear();
        }
    }

    std::string entries;
    int count = 0;
    int line_number = 0;
    for (std::string& line : platform::splitLines(text)) {
        ++line_number;
        if (line.starts_with(";") || is_empty_line(line)) continue;
        const std::string as_written = line;
        bool changed = false;
        if (!normalize_correction_entry(line, changed)) {
            // A line that cannot be read is said, never turned into a reading of its own.
            platform::showMessage(u8c(u8"確認"), refused_correction_message(kCorrectionDictionaryName, line_number, as_written));
            continue;
        }
        entries += line;
        entries += '\n';
        ++count;
    }
    try {
        platform::writeFileAtomic(temp_dictionary, entries, platform::AtLink::Refuse);
    } catch (const platform::FileError&) {
        return -1;
    }
    return count;
}

}  // namespace yomi
