// The settings file and the correction dictionary of the input folder.
#include "annotator/app/yomikit_settings.h"

#include <stdexcept>

namespace yomi {

const char* const kSettingsFileName = "Yomikit_setting.ini";
const char* const kCorrectionDictionaryName = reinterpret_cast<const char*>(u8"Yomikit補正辞書.txt");
const char* const kTempDictionaryName = "tempDictionary.txt";

YomikitSettings parse_settings(std::string_view) { throw std::logic_error("not built yet: parse_settings"); }
void apply_settings_file(AnnotationRun&) { throw std::logic_error("not built yet: apply_settings_file"); }
std::string correction_dictionary_template() {
    throw std::logic_error("not built yet: correction_dictionary_template");
}
int prepare_correction_dictionary(const std::filesystem::path&, const std::filesystem::path&) {
    throw std::logic_error("not built yet: prepare_correction_dictionary");
}

}  // namespace yomi
