// Loading the reading dictionaries with their index files (rebuilt when stale or damaged), the check
// of dictionary lines, the correction dictionary and the lookups on the process-wide dictionaries.
#include "annotator/reading/dictionaries.h"

#include <fstream>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include "annotator/reading/kana_alignment.h"
#include "platform/encoding.h"

namespace yomi {

namespace {

namespace fs = std::filesystem;

std::string utf8(const char* cp932_text) { return platform::cp932ToUtf8(cp932_text); }

fs::path with_suffix(const fs::path& path, const char* suffix) {
    fs::path p = path;
    p += suffix;
    return p;
}

bool exists_file(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool readable(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return static_cast<bool>(in);
}

// The index files need rebuilding: missing, their text is newer, or the sizes disagree.
bool index_stale(const fs::path& path) {
    const auto index_path = with_suffix(path, ".index");
    const auto text_copy = with_suffix(path, ".text");
    if (!readable(index_path)) return true;
    if (!exists_file(path)) return false;
    std::error_code ec1, ec2, ec3;
    const auto text_time = fs::last_write_time(path, ec1);
    const auto index_time = fs::last_write_time(index_path, ec2);
    if (!ec1 && !ec2 && text_time > index_time) return true;
    const auto text_size = fs::file_size(path, ec1);
    const auto copy_size = fs::file_size(text_copy, ec3);
    return ec3 || (!ec1 && text_size != copy_size);
}

// Rebuild: report bad lines, then index the text (saved beside it when the folder allows).
int rebuild(const fs::path& path, DictIndex& index, std::ostream* error_file) {
    check_dictionary_file(path, error_file);
    index.build(path);
    return index.ready() ? index.count() : 0;
}

int open_dictionary_impl(const fs::path& path, DictIndex& index, std::ostream* error_file, bool force_rebuild) {
    const bool have_text = readable(path);
    if (have_text && (force_rebuild || index_stale(path))) return rebuild(path, index, error_file);
    const int n = index.load(path);
    if (index.ready()) return n;
    // Damaged or unreadable index files: rebuild them from the text when there is one.
    if (have_text) return rebuild(path, index, error_file);
    return 0;
}

bool split_line(std::string_view line, std::string_view& key, std::string_view& value) {
    const auto tab = line.find('\t');
    key = line.substr(0, tab);
    if (tab == std::string_view::npos) {
        value = {};
        return false;
    }
    value = line.substr(tab + 1);
    value = value.substr(0, value.find('\t'));
    return true;
}

}  // namespace

void ReadingDictionaries::reset() { *this = ReadingDictionaries{}; }

ReadingDictionaries& dictionaries() {
    static ReadingDictionaries instance;
    return instance;
}

int open_dictionary(const fs::path& path, DictIndex& index, std::ostream* error_file) {
    return open_dictionary_impl(path, index, error_file, path.filename() == "tempDictionary.txt");
}

int check_dictionary_file(const fs::path& path, std::ostream* error_file) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    int good = 0;
    std::string line;
    while (std::getline(in, line)) {
        const bool had_lf = !in.eof();
        // A piece of at most two bytes, its line feed counted, is not a dictionary line.
        if (line.size() + (had_lf ? 1 : 0) <= 2) continue;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string_view key, value;
        split_line(line, key, value);
        if (key.empty() || value.empty() || key.size() >= kMaxDictionaryFieldBytes ||
            value.size() >= kMaxDictionaryFieldBytes) {
            if (error_file) *error_file << line << '\n';
            continue;
        }
        ++good;
    }
    if (error_file) error_file->flush();
    return good;
}

bool load_dictionaries(const fs::path& dictionary, const fs::path& gobi, const fs::path& onyomi,
                       const fs::path& kunyomi, const fs::path& bunmyakuizon, const fs::path& unit_table,
                       const fs::path& error_file) {
    auto& d = dictionaries();
    d.paths = {dictionary, gobi, onyomi, kunyomi, bunmyakuizon, unit_table, error_file};
    d.dictionaries_loaded = true;
    d.load_error.clear();
    std::ofstream errors(error_file, std::ios::binary | std::ios::trunc);
    std::ostream* err = errors ? &errors : nullptr;

    auto failed = [&](const fs::path& p, const std::string& why) {
        d.load_error = p.string() + ": " + why;
        return false;
    };

    // The main dictionary may come as index files alone.
    if (!readable(dictionary) && !readable(with_suffix(dictionary, ".index"))) {
        return failed(dictionary, utf8("辞書ファイルがありません"));
    }
    open_dictionary(dictionary, d.dictionary_index, err);
    if (!d.dictionary_index.ready()) return failed(dictionary, d.dictionary_index.error());

    const std::pair<const fs::path*, DictIndex*> rest[] = {
        {&unit_table, &d.unit_table_index}, {&gobi, &d.gobi_index},       {&onyomi, &d.onyomi_index},
        {&kunyomi, &d.kunyomi_index},       {&bunmyakuizon, &d.bunmyakuizon_index},
    };
    for (const auto& [path, index] : rest) {
        if (!readable(*path)) return failed(*path, utf8("辞書ファイルを開けません"));
        open_dictionary(*path, *index, err);
        if (!index->ready()) return failed(*path, index->error());
    }
    return true;
}

int load_correction_dictionary(const fs::path& path) {
    auto& d = dictionaries();
    d.correction_entries = open_dictionary_impl(path, d.temp_dictionary_index, nullptr, true);
    return d.correction_entries;
}

bool release_dictionaries() { return true; }

int correction_entry_count() { return dictionaries().correction_entries; }

int lookup_correction_reading(std::string_view key, std::string& value) {
    value.clear();
    const auto& d = dictionaries();
    if (d.correction_entries <= 0) return 0;
    const auto v = d.temp_dictionary_index.find(key);
    if (!v) return 0;
    value.assign(*v);
    return static_cast<int>(value.size());
}

bool normalize_correction_entry(std::string&, bool&) {
    throw std::logic_error("not built yet: normalize_correction_entry");
}

int align_reading(std::string_view reading, std::string_view word, YomiArray& out) {
    const auto& d = dictionaries();
    return align_kana_to_text(reading, word, out, d.onyomi_index, d.kunyomi_index, d.bunmyakuizon_index,
                              d.unit_table_index);
}

int lookup_word_reading(std::string_view, std::string&) {
    throw std::logic_error("not built yet: lookup_word_reading");
}

}  // namespace yomi
