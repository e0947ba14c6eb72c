// The counter-reading conversion of -temporaryWork: each row of the counter table (CSV) becomes the
// dictionary lines of the counter after ＮＵＭ and after each numeral.
#include "annotator/app/counter_readings.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "annotator/app/cleanup_passes.h"
#include "annotator/app/text_helpers.h"
#include "annotator/reading/dictionaries.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/output_naming.h"

namespace yomi {
using platform::u8c;
namespace fs = std::filesystem;

// Reads the counter table (an environment variable, when set and not empty, overrides the file in
// the program folder) and turns each data row into dictionary lines: first the counter after ＮＵＭ,
// then the counter after each numeral with that numeral's reading, in table order. Each line
// passes normalize_correction_entry before it is kept, and the result is written beside the table
// as .txt.
fs::path counter_table_path(const fs::path& program_dir) {
    if (const char* set = std::getenv("YOMIKIT_COUNTER_TABLE"); set != nullptr && *set != '\0') return set;
    return program_dir / "CounterReadings.csv";
}

bool convert_counter_readings(const fs::path& table_path) {
    std::string text;
    try {
        text = platform::readFile(table_path);
    } catch (const platform::FileError&) {
        platform::showMessage("Error", std::string(u8c(u8"ファイルが見つかりません： ")) + table_path.string());
        return false;
    }
    static constexpr std::string_view kNumerals = "一二三四五六七八九十百千万何";
    // A line that normalize_correction_entry refuses is dropped.
    auto add = [](std::string line, std::string& out) {
        bool changed = false;
        if (normalize_correction_entry(line, changed)) out += line + "\n";
    };
    std::string out;
    const std::vector<std::string> lines = platform::splitLines(text);
    // Starting at 1 skips the header row.
    for (std::size_t l = 1; l < lines.size(); ++l) {
        const std::string& line = lines[l];
        std::size_t pos = 0;
        std::string counter;
        std::string reading;
        // A row lacking either the counter or its ＮＵＭ reading gives no lines at all.
        if (!next_token(line, pos, counter, 10) || !next_token(line, pos, reading, 40)) continue;
        add("ＮＵＭ" + counter + "\tＮＵＭ" + reading, out);
        for (std::size_t n = 0; n < kNumerals.size(); n += 2) {
            std::string numeral_reading;
            // The first missing reading ends the row; later numerals get no lines.
            if (!next_token(line, pos, numeral_reading, 40)) break;
            add(std::string(kNumerals.substr(n, 2)) + counter + "\t" + numeral_reading, out);
        }
    }
    // Example: CounterReadings.csv is written out as CounterReadings.txt.
    return write_pass_output(table_path.string(), platform::replaceExtension(table_path.string(), ".txt"), out);
}

}  // namespace yomi
