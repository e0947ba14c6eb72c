// The reading dictionaries: each text (key TAB value lines, CP932) is searched through a key-sorted
// offset table kept in an ".index" file and a NUL-separated copy of the text kept in a ".text" file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yomi {

class DictIndex {
public:
    // Writes path + ".index" and path + ".text" from the dictionary text at path.
    bool build(const std::filesystem::path& path);
    // Reads the two index files of path; returns the entry count (0 when they cannot be used).
    int load(const std::filesystem::path& path);
    // Builds the index in memory from dictionary text (also used when the index files cannot be
    // written, and by tests for small dictionaries); returns the entry count.
    int load_text(std::string text);

    // The value of key, or none. A key present with no value gives an empty view.
    std::optional<std::string_view> find(std::string_view key) const;
    bool has_pair(std::string_view key, std::string_view value) const;
    int count() const { return static_cast<int>(offsets_.size()); }

    void clear();

private:
    std::vector<std::uint32_t> offsets_;
    std::string text_;  // followed by a NUL
};

// The seven process-wide dictionaries. Tests set them up through open_dictionary and reset them.
struct ReadingDictionaries {
    DictIndex dictionary_index;
    DictIndex unit_table_index;
    DictIndex gobi_index;
    DictIndex onyomi_index;
    DictIndex kunyomi_index;
    DictIndex bunmyakuizon_index;
    DictIndex temp_dictionary_index;
    bool dictionaries_loaded = false;
    int correction_entries = 0;

    void reset();
};

ReadingDictionaries& dictionaries();

}  // namespace yomi
