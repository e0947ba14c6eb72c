// MeCab driving (not built yet).
#include "annotator/app/mecab_driver.h"

#include <stdexcept>

namespace yomi {

bool MecabResults::open(const std::filesystem::path&) { throw std::logic_error("not built yet: MecabResults::open"); }
void MecabResults::open_text(std::string) { throw std::logic_error("not built yet: MecabResults::open_text"); }
void MecabResults::close() { throw std::logic_error("not built yet: MecabResults::close"); }
bool MecabResults::next_line(std::string&) { throw std::logic_error("not built yet: MecabResults::next_line"); }
void find_mecab(MecabContext&, const std::filesystem::path&) { throw std::logic_error("not built yet: find_mecab"); }
std::filesystem::path mecab_dictionary_dir(const std::filesystem::path&) { throw std::logic_error("not built yet: mecab_dictionary_dir"); }
bool run_and_wait(const std::filesystem::path&, const std::vector<std::string>&) { throw std::logic_error("not built yet: run_and_wait"); }
bool run_mecab(const MecabContext&, const std::filesystem::path&, const std::filesystem::path&) { throw std::logic_error("not built yet: run_mecab"); }
bool parse_mecab_results(MecabResults&, std::string_view, YomiArray&, int&) { throw std::logic_error("not built yet: parse_mecab_results"); }
void run_mecab_on_text(MecabContext&, std::string_view, YomiArray&, int&) { throw std::logic_error("not built yet: run_mecab_on_text"); }
std::string missing_mecab_message(const MecabMessageSettings&) { throw std::logic_error("not built yet: missing_mecab_message"); }
bool show_missing_mecab_warning(const MecabMessageSettings&) { throw std::logic_error("not built yet: show_missing_mecab_warning"); }
std::filesystem::path temporary_folder() { throw std::logic_error("not built yet: temporary_folder"); }
void readings_for_line(MecabContext&, std::string_view, YomiArray&, int&) { throw std::logic_error("not built yet: readings_for_line"); }
int reading_of_span(MecabContext&, std::string_view, std::size_t, std::size_t, std::string&) { throw std::logic_error("not built yet: reading_of_span"); }

}  // namespace yomi
