// The reading dictionaries: each text (key TAB value lines, CP932) is searched through a key-sorted
// offset table kept in an ".index" file and a NUL-separated copy of the text kept in a ".text" file.
// Also the loading of the six dictionaries and the correction dictionary, and the lookups on them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "annotator/reading/dictionary_image.h"
#include "annotator/reading/yomi_data.h"

namespace yomi {

// An index holds at most this many entries; a bigger text is refused.
inline constexpr int kMaxDictionaryEntries = 1500000;
// A key or value this long or longer is reported by check_dictionary_file and not used by the
// lookups.
inline constexpr std::size_t kMaxDictionaryFieldBytes = 100;

class DictIndex {
public:
    // Writes path + ".index" and path + ".text" from the dictionary text at path, prints the entry
    // count, and keeps the built index in memory. False (with error() set) when the text cannot be
    // read, holds too many entries, or the index files cannot be written; in the last case the
    // index is still usable in memory.
    bool build(const std::filesystem::path& path);
    // Sorts the entries lo..hi (inclusive) of the offset table by key.
    void sort(int lo, int hi);
    // Reads the two index files of path; returns the entry count (0 when they cannot be used, with
    // error() saying why). The files are checked: an ".index" size that is not a multiple of 4, an
    // offset outside the text, or more than the entry limit make the load fail.
    int load(const std::filesystem::path& path);
    // Builds the index in memory from dictionary text (also used when the index files cannot be
    // written, and by tests for small dictionaries); returns the entry count (0 and error() set when
    // the text holds more than the entry limit).
    int load_text(std::string text);
    // Answers from dictionary number slot of a shared image (the dictionaries loaded together)
    // instead of an image of its own; the text and offsets read or built before are let go.
    void use_image(std::shared_ptr<const DictionaryImage> image, int slot);
    // The text and offsets read or built, for an image shared with other dictionaries (empty once
    // use_image was called).
    ImageSource source() const;

    // The value of key, or none. A key present with no value gives an empty view. Keys and values of
    // kMaxDictionaryFieldBytes or more are not used.
    std::optional<std::string_view> find(std::string_view key) const { return image().find(slot_, key); }
    bool has_pair(std::string_view key, std::string_view value) const { return image().has_pair(slot_, key, value); }
    int count() const { return image_ ? image_->count(slot_) : static_cast<int>(offsets_.size()); }

    // How many leading characters of text (at most max_chars) some key begins with after head:
    // 0 when no key begins with head and the first character of text, -1 when none begins with
    // head. Every key counts, also one that find does not use.
    int prefix_chars(std::string_view text, int max_chars, std::string_view head = {}) const {
        return image().prefix_chars(slot_, text, max_chars, head);
    }
    // The image that answers for this dictionary, and the dictionary's number in it: dictionaries
    // loaded together share one, so that a walk of it answers for all of them.
    const DictionaryImage& lookup_image() const { return image(); }
    // The same image, held: while it is held it stays as it is, so that answers worked out from it
    // may be kept for it.
    std::shared_ptr<const DictionaryImage> image_handle() const {
        image();
        return image_;
    }
    int image_slot() const { return image_ ? slot_ : 0; }
    // Characters of the longest key.
    int max_key_chars() const { return image().max_key_chars(slot_); }
    // The character ch (one whole character) occurs in some key.
    bool key_has_char(std::string_view ch) const { return image().key_has_char(slot_, ch); }
    // Some key holds the digit mark ＮＵＭ, which stands for a run of digits.
    bool has_digit_mark_key() const { return image().has_digit_mark_key(slot_); }

    // True when the index can be searched (loaded, or built even if not saved).
    bool ready() const { return ready_; }
    // Why the last build or load failed, empty after a success.
    const std::string& error() const { return error_; }

    void clear();

private:
    std::string_view key_at(std::uint32_t offset) const;
    bool index_text(std::string text);
    // The lookup structures: the shared image, or one of its own built from the text on first use.
    const DictionaryImage& image() const;

    std::vector<std::uint32_t> offsets_;
    std::string text_;  // followed by a NUL
    mutable std::shared_ptr<const DictionaryImage> image_;
    int slot_ = 0;
    std::string error_;
    bool ready_ = false;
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
    // The paths given to load_dictionaries, in its argument order.
    std::vector<std::filesystem::path> paths;
    // Why the last load_dictionaries failed, empty after a success.
    std::string load_error;

    void reset();
};

ReadingDictionaries& dictionaries();

// Loads the six dictionaries beside the program, from their saved image when it is up to date,
// else each through open_dictionary and then into a new image; bad lines of rebuilt texts go to
// error_file, which is created anew. False when one of unit_table, gobi,
// onyomi, kunyomi, bunmyakuizon is missing or cannot be loaded, or when dictionary.txt is missing
// together with its index files; dictionaries().load_error says which.
bool load_dictionaries(const std::filesystem::path& dictionary, const std::filesystem::path& gobi,
                       const std::filesystem::path& onyomi, const std::filesystem::path& kunyomi,
                       const std::filesystem::path& bunmyakuizon, const std::filesystem::path& unit_table,
                       const std::filesystem::path& error_file);

// The saved image of the six dictionaries' lookup structures, beside the main dictionary. It is
// used while it was built from the dictionary texts as they are and their index files are there;
// otherwise the dictionaries are loaded through their index files and the image is built anew.
std::filesystem::path dictionary_image_path(const std::filesystem::path& dictionary);

// Loads the correction dictionary (always rebuilt from its text); returns and stores its entry count.
int load_correction_dictionary(const std::filesystem::path& path);

// Releases nothing: the dictionaries stay loaded until the process ends. Returns true.
bool release_dictionaries();

// Entries of the loaded correction dictionary, 0 before it is loaded.
int correction_entry_count();

// Rebuilds the index files of path when they are missing, stale (text newer or of another size),
// damaged, or path is a "tempDictionary.txt", then loads them into index. A text that cannot be
// rebuilt on disk (read-only folder) is indexed in memory. Returns the entry count.
int open_dictionary(const std::filesystem::path& path, DictIndex& index, std::ostream* error_file);

// Writes each line with an empty key or value (or one of kMaxDictionaryFieldBytes or more) to
// error_file when given; returns the number of good lines. Changes nothing.
int check_dictionary_file(const std::filesystem::path& path, std::ostream* error_file);

// Rewrites one line of the user's correction dictionary (kanji word TAB reading) in place into
// the segmented reading form; false when the line is not used. changed tells whether it was
// rewritten beyond the blank normalisation.
bool normalize_correction_entry(std::string& line, bool& changed);

// Splits a hiragana reading over the characters of word (align_kana_to_text with the process-wide
// onyomi, kunyomi, bunmyakuizon and unit_table indexes, word_shares passed on); returns the number of
// records, 0 when it cannot be aligned.
int align_reading(std::string_view reading, std::string_view word, YomiArray& out, bool word_shares = false);

// The segmented reading of one whole word from the process-wide dictionaries (the word matcher
// in its single-word form); returns its length in bytes, 0 when none is found.
int lookup_word_reading(std::string_view word, std::string& reading);

// The user's correction for key; returns its length, 0 (and an empty value) when there is none or
// the correction dictionary is empty.
int lookup_correction_reading(std::string_view key, std::string& value);

}  // namespace yomi
