// The lookup structures of one or more reading dictionaries in one block of memory that can be
// saved to a file and mapped back at start-up: one byte-wise double-array trie over the keys of all
// of them (each key marking which dictionaries hold it), and per dictionary the values of its
// entries in key order and the characters of its keys.
//
// A key's node answers an exact lookup; the trie walked from a position of a text answers, for every
// dictionary at once, how far some key goes along the text. Nothing is allocated per lookup.
//
// The file starts with a header (magic, version, sizes) and a checksum of the rest; every section
// is checked to lie inside the file, every value inside its text, and every index read from the
// tables is checked before use, so that a damaged file is refused or, past the checks, can only
// answer wrongly, never read outside the block.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "annotator/reading/yomi_data.h"

namespace yomi {

// Which version of a dictionary text an image was built from: its size and last-write time.
struct SourceStamp {
    std::int64_t size = -1;
    std::int64_t time_ns = 0;
    bool operator==(const SourceStamp&) const = default;
};

// One dictionary as the builder takes it: the text with its separators turned into NULs (one NUL
// after the end) and the offsets of its entries in key order.
struct ImageSource {
    std::string_view text;
    std::span<const std::uint32_t> offsets;
    SourceStamp stamp;
};

class DictionaryImage {
public:
    // At most this many dictionaries share one image (a byte of marks per trie node).
    static constexpr int kMaxDictionaries = 8;

    // Builds the image of the sources (each entry's key is the text up to its NUL; the entries are
    // sorted by key as unsigned bytes).
    static std::shared_ptr<const DictionaryImage> build(std::span<const ImageSource> sources);
    // Checks bytes as read from a file and takes them over; none (and why) when they are no image.
    static std::shared_ptr<const DictionaryImage> from_bytes(std::vector<std::uint64_t> words, std::size_t size,
                                                             std::string& why);
    // Maps a saved image; none (and why) when it is missing, truncated or damaged.
    static std::shared_ptr<const DictionaryImage> map_file(const std::filesystem::path& path, std::string& why);

    // Writes the image (a temporary file renamed over path); false and why when it cannot.
    bool save(const std::filesystem::path& path, std::string& why) const;

    int dictionaries() const { return dictionary_count_; }
    int count(int d) const;
    SourceStamp stamp(int d) const;

    // The value of the entry that a binary search of key meets first; none when no entry has the key.
    std::optional<std::string_view> find(int d, std::string_view key) const;
    // Some entry of key has this value.
    bool has_pair(int d, std::string_view key, std::string_view value) const;
    // How many leading characters of text (at most max_chars) some key of d begins with after head:
    // -1 when no key begins with head (given), else 0 when none goes on with text's first character.
    int prefix_chars(int d, std::string_view text, int max_chars, std::string_view head = {}) const;
    // prefix_chars of text for every dictionary of the image in one walk: chars[d] for d below
    // dictionaries().
    void prefix_chars_all(std::string_view text, int max_chars, int* chars) const {
        prefix_chars_and_key_ends(text, max_chars, chars, [](std::size_t, unsigned) {});
    }
    // The same walk also reports every key that text begins with and that ends at a character
    // boundary within max_chars characters, shortest first: found(length in bytes, marks), where bit
    // d of marks says that dictionary d holds the key.
    template <typename Found>
    void prefix_chars_and_key_ends(std::string_view text, int max_chars, int* chars, Found&& found) const;
    bool key_has_char(int d, std::string_view ch) const;
    // Every key of one byte or more that text begins with, shortest first, in one walk:
    // found(length in bytes, marks), where bit d of marks says that dictionary d holds the key.
    template <typename Found>
    void key_ends(std::string_view text, Found&& found) const;
    int max_key_chars(int d) const;
    bool has_digit_mark_key(int d) const;

    // The checksum that an image's header holds: of its bytes from offset 32 to the end.
    static std::uint64_t checksum(std::span<const unsigned char> image);

    // The bytes of the image, as saved.
    std::span<const unsigned char> bytes() const { return {base_, size_}; }

    ~DictionaryImage();
    DictionaryImage(const DictionaryImage&) = delete;
    DictionaryImage& operator=(const DictionaryImage&) = delete;

private:
    struct Storage;
    DictionaryImage() = default;
    // Checks the block and sets the views; false and why when it is no image.
    bool attach(std::string& why);

    struct Dictionary {
        std::string_view values;
        const unsigned char* starts = nullptr;  // per entry and one more: where its value starts
        std::uint32_t entry_count = 0;
        const unsigned char* key_chars = nullptr;  // one bit per character code
        int max_key_chars = 0;
        bool digit_mark = false;
        SourceStamp stamp;
    };
    // The entries of key that d holds: the one a binary search meets first, and the run of them.
    struct KeyEntries {
        std::uint32_t found, first, count;
    };
    std::optional<KeyEntries> entries_of(int d, std::string_view key) const;
    std::string_view value_of(const Dictionary& dict, std::uint32_t k) const;
    // The node the bytes lead to from node s, or -1.
    std::int64_t walk(std::uint32_t s, std::string_view bytes) const;
    std::uint32_t base_of(std::uint32_t unit) const { return first_word(unit) & 0xFFFFFFu; }
    unsigned mark_of(std::uint32_t unit) const { return first_word(unit) >> 24; }
    std::uint32_t first_word(std::uint32_t unit) const {
        std::uint32_t v;
        std::memcpy(&v, units_ + 8 * std::size_t{unit}, 4);
        return v;
    }
    std::uint32_t check_of(std::uint32_t unit) const {
        std::uint32_t v;
        std::memcpy(&v, units_ + 8 * std::size_t{unit} + 4, 4);
        return v;
    }

    std::unique_ptr<Storage> storage_;
    const unsigned char* base_ = nullptr;
    std::size_t size_ = 0;
    int dictionary_count_ = 0;
    const unsigned char* units_ = nullptr;  // per unit: base and mark, check (32 bits each)
    std::uint32_t unit_count_ = 0;
    const unsigned char* records_ = nullptr;  // KeyEntries, per key and dictionary that holds it
    std::uint32_t record_count_ = 0;
    Dictionary dicts_[kMaxDictionaries];
};

template <typename Found>
void DictionaryImage::key_ends(std::string_view text, Found&& found) const {
    std::uint32_t s = 0;
    for (std::size_t length = 0; length < text.size(); ++length) {
        const std::uint64_t t = std::uint64_t{base_of(s)} + static_cast<unsigned char>(text[length]) + 1;
        if (t >= unit_count_ || check_of(static_cast<std::uint32_t>(t)) != s) return;
        s = static_cast<std::uint32_t>(t);
        const std::uint32_t end = base_of(s);
        if (end < unit_count_ && check_of(end) == s) found(length + 1, mark_of(end));
    }
}

template <typename Found>
void DictionaryImage::prefix_chars_and_key_ends(std::string_view text, int max_chars, int* chars,
                                               Found&& found) const {
    // Every dictionary starts open and is closed once below, which writes its count.
    unsigned open = dictionary_count_ >= 8 ? 0xFFu : (1u << dictionary_count_) - 1u;  // still going on
    std::uint32_t s = 0;
    int depth = 0;
    // A dictionary's count is the last depth at which it was still open: it is written when the
    // dictionary drops out, and for those still open when the walk ends.
    const auto close = [&](unsigned bits, int at) {
        for (; bits != 0; bits &= bits - 1) chars[std::countr_zero(bits)] = at;
    };
    for (std::size_t p = 0; p < text.size() && depth < max_chars && open != 0;) {
        const std::size_t n = sjis_char_len(text, p);
        for (std::size_t b = p; b < p + n; ++b) {
            const std::uint64_t t = std::uint64_t{base_of(s)} + static_cast<unsigned char>(text[b]) + 1;
            if (t >= unit_count_ || check_of(static_cast<std::uint32_t>(t)) != s) {
                close(open, depth);
                return;
            }
            s = static_cast<std::uint32_t>(t);
        }
        const unsigned still = open & mark_of(s);
        if (const unsigned dropped = open & ~still; dropped != 0) close(dropped, depth);
        open = still;
        p += n;
        ++depth;
        const std::uint32_t end = base_of(s);
        if (end < unit_count_ && check_of(end) == s) found(p, mark_of(end));
    }
    close(open, depth);
}

}  // namespace yomi
