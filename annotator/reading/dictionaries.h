// The reading dictionaries: each text (key TAB value lines, CP932) is searched through a key-sorted
// offset table kept in an ".index" file and a NUL-separated copy of the text kept in a ".text" file.
// Also the loading of the six dictionaries and the correction dictionary, and the lookups on them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

    // The value of key, or none. A key present with no value gives an empty view. Keys and values of
    // kMaxDictionaryFieldBytes or more are not used.
    std::optional<std::string_view> find(std::string_view key) const;
    bool has_pair(std::string_view key, std::string_view value) const;
    int count() const { return static_cast<int>(offsets_.size()); }

    // How many leading characters of text (at most max_chars) some key begins with after head:
    // 0 when no key begins with head and the first character of text, -1 when none begins with
    // head. Every key counts, also one that find does not use. A rare false match of the
    // fingerprints can only make the answer longer.
    int prefix_chars(std::string_view text, int max_chars, std::string_view head = {}) const;
    // Characters of the longest key.
    int max_key_chars() const { return max_key_chars_; }
    // The character ch (one whole character) occurs in some key.
    bool key_has_char(std::string_view ch) const;
    // Some key holds the digit mark ＮＵＭ, which stands for a run of digits.
    bool has_digit_mark_key() const { return digit_mark_key_; }

    // True when the index can be searched (loaded, or built even if not saved).
    bool ready() const { return ready_; }
    // Why the last build or load failed, empty after a success.
    const std::string& error() const { return error_; }

    void clear();

private:
    std::string_view key_at(std::uint32_t offset) const;
    // Key and value of the k-th entry in key order, from the stored key lengths.
    std::string_view key_of(int k) const;
    std::string_view value_of(int k) const;
    // Index of an entry with this key found by binary search, or -1.
    int search(std::string_view key) const;
    // The same entry through the prefix table.
    int lookup(std::string_view key) const;
    bool index_text(std::string text);
    bool is_entry_start(std::size_t pos) const;
    void mark_entry_starts();
    // The fingerprints of every key's prefixes at its character boundaries, and its characters.
    void index_key_prefixes();
    // Some key's prefix has the (unfinished) FNV-1a hash h.
    bool has_prefix_hash(std::uint64_t h) const;
    // The same for a prefix of depth characters that ends in last_char, the first two from the
    // small tables (the second may answer yes by a rare false match).
    bool has_short_prefix(std::uint64_t h, int depth, std::string_view last_char) const;

    std::vector<std::uint32_t> offsets_;
    std::string text_;  // followed by a NUL
    // One bit per byte of text_: set where a line starts, so that a line without a TAB has no value.
    std::vector<std::uint64_t> entry_starts_;
    std::vector<std::uint32_t> key_prefixes_;  // the first bytes of each entry's key, in key order
    std::vector<std::uint32_t> key_lengths_;   // the byte length of each entry's key, in key order
    // Open addressing over the key prefixes: per slot a nonzero 32-bit fingerprint in the high half
    // and, where the prefix is a whole key, its entry number + 1 in the low half (the entry that
    // the binary search finds among equal keys); 0 for an empty slot.
    std::vector<std::uint64_t> prefix_slots_;
    std::vector<std::uint64_t> key_chars_;  // one bit per character code (two-byte codes, then bytes)
    // The first characters of the keys, by code, and a filter of their first two characters by
    // fingerprint: the short prefixes are probed for every position of a text run, and these
    // small tables answer them without touching the large one.
    std::vector<std::uint64_t> first_chars_;
    std::vector<std::uint64_t> single_char_keys_;  // the keys of one character, by code
    std::vector<std::uint64_t> pair_bits_;
    // A filter of the whole keys (two bits each), small enough to stay in the caches: most
    // lookups are of words that are not keys, and it turns them away without the large table.
    std::vector<std::uint64_t> key_bits_;
    bool may_be_key(std::uint64_t mixed) const;
    bool digit_mark_key_ = false;
    int max_key_chars_ = 0;
    std::size_t max_key_bytes_ = 0;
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

// Loads the six dictionaries beside the program (each through open_dictionary); bad lines of
// rebuilt texts go to error_file, which is created anew. False when one of unit_table, gobi,
// onyomi, kunyomi, bunmyakuizon is missing or cannot be loaded, or when dictionary.txt is missing
// together with its index files; dictionaries().load_error says which.
bool load_dictionaries(const std::filesystem::path& dictionary, const std::filesystem::path& gobi,
                       const std::filesystem::path& onyomi, const std::filesystem::path& kunyomi,
                       const std::filesystem::path& bunmyakuizon, const std::filesystem::path& unit_table,
                       const std::filesystem::path& error_file);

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
