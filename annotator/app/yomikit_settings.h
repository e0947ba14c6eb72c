// The user's files in the input document's folder: the settings file "Yomikit_setting.ini" and the
// correction dictionary "Yomikit補正辞書.txt" (created from its template when missing), whose
// entries become the temporary dictionary that the reading engine consults first.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "annotator/app/annotation_run.h"

namespace yomi {

// File names (UTF-8, as Linux names are).
extern const char* const kSettingsFileName;
extern const char* const kCorrectionDictionaryName;
extern const char* const kTempDictionaryName;

// The settings lines of a settings file's text (CP932): each line is cut at its first ";", "." or
// line end and compared exactly.
YomikitSettings parse_settings(std::string_view text);

// In modes 0 and 1, reads the settings file of run.input_folder when it exists: run.settings is set
// from it and "Enable word segmentation" turns mode 0 into mode 1. Mode 2 reads nothing. Applying
// it twice gives the same run.
void apply_settings_file(AnnotationRun& run);

// The template of a new correction dictionary (CP932, LF).
std::string correction_dictionary_template();

// Creates the correction dictionary of folder from the template when it is missing, then writes
// every accepted entry line (comments and empty lines skipped, lines normalised by the reading
// engine: quotation marks taken out, runs of blanks made one) to temp_dictionary, one per line. A
// line that cannot be used is said on standard error, naming the file and the line. Returns the
// number of entries written; -1 when the temporary dictionary cannot be written (the corrections
// are then skipped).
int prepare_correction_dictionary(const std::filesystem::path& folder, const std::filesystem::path& temp_dictionary);

// The message (UTF-8) for a correction line that is not used: file name, line number and the line.
std::string refused_correction_message(std::string_view file_name, int line_number, std::string_view line);

}  // namespace yomi
