// The counter-reading conversion of -temporaryWork: a table of counter words and their readings after
// each numeral turned into dictionary lines.
#pragma once

#include <filesystem>

namespace yomi {

// The counter table of -temporaryWork: $YOMIKIT_COUNTER_TABLE when set and not empty, else
// "CounterReadings.csv" in the program's folder.
std::filesystem::path counter_table_path(const std::filesystem::path& program_dir);

// Turns the counter table (CSV, first line skipped: counter, its reading after ＮＵＭ, then the
// readings after 一 二 三 四 五 六 七 八 九 十 百 千 万 何) into dictionary lines in the same path with
// the extension ".txt". False, after a message, when the table is missing or the output cannot be
// written.
bool convert_counter_readings(const std::filesystem::path& table_path);

}  // namespace yomi
