// One reading dictionary in memory: the text with its separators turned into NULs and a table of
// entry offsets sorted by key, built from the dictionary text or read back from its index files.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "annotator/reading/dictionaries.h"
#include "platform/encoding.h"
#include "platform/files.h"

namespace yomi {

namespace {

bool is_separator(char c) { return c == '\t' || c == '\r' || c == '\n'; }

std::filesystem::path with_suffix(const std::filesystem::path& path, const char* suffix) {
    std::filesystem::path p = path;
    p += suffix;
    return p;
}

// Reads a whole file; false when it cannot be opened or read.
bool read_whole(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(out.data(), size)) return false;
    return true;
}

std::string utf8(const char* cp932_text) { return platform::cp932ToUtf8(cp932_text); }

// The first four bytes of a key, big-endian and zero-padded: keys hold no NUL, so these numbers
// order as the keys do wherever they differ.
std::uint32_t key_prefix(std::string_view key) {
    std::uint32_t p = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        p = (p << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    }
    return p;
}

// Prefix fingerprints: FNV-1a over the bytes, one value per character boundary, finished by a
// 64-bit mix whose low bits pick the slot and whose high bits are the stored fingerprint.
constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

std::uint64_t add_bytes(std::uint64_t h, std::string_view bytes) {
    for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * kFnvPrime;
    return h;
}

std::uint64_t finish_hash(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

std::uint32_t fingerprint(std::uint64_t mixed) { return static_cast<std::uint32_t>(mixed >> 32) | 1u; }

// A whole key's place in a filter of words 64-bit words (a power of two): one word and two bits
// in it, so that a probe touches one cache line. The slot number uses the low bits of the mix, so
// the filter takes other stretches of it.
struct KeyBits {
    std::size_t word;
    std::uint64_t mask;
};
KeyBits key_bits_of(std::uint64_t mixed, std::size_t words) {
    const std::uint64_t spread = (mixed >> 7) * 0x9E3779B97F4A7C15ull;
    return {static_cast<std::size_t>((mixed >> 20) ^ (mixed >> 41)) & (words - 1),
            (std::uint64_t{1} << (spread >> 58)) | (std::uint64_t{1} << ((spread >> 52) & 63))};
}

// Bit number of a character: two-byte characters by their code, single bytes after them.
std::size_t char_bit(std::string_view ch) {
    if (ch.size() >= 2) {
        return (static_cast<std::size_t>(static_cast<unsigned char>(ch[0])) << 8) |
               static_cast<unsigned char>(ch[1]);
    }
    return 0x10000u + (ch.empty() ? 0u : static_cast<unsigned char>(ch[0]));
}
constexpr std::size_t kCharBits = 0x10000u + 0x100u;

// Distinct key prefixes beyond which a dictionary's prefix table (16 bytes for each) is not built.
// The generated dictionary has about 610,000.
constexpr std::size_t kMaxKeyPrefixes = 4000000;

}  // namespace

std::string_view DictIndex::key_at(std::uint32_t offset) const {
    const char* start = text_.data() + offset;
    const std::size_t rest = text_.size() - offset;
    const void* nul = std::memchr(start, '\0', rest);
    return {start, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - start) : rest};
}

std::string_view DictIndex::key_of(int k) const {
    const auto e = static_cast<std::size_t>(k);
    return {text_.data() + offsets_[e], key_lengths_[e]};
}

std::string_view DictIndex::value_of(int k) const {
    const auto e = static_cast<std::size_t>(k);
    const std::size_t v = offsets_[e] + key_lengths_[e] + 1;
    // A line without a TAB ends at its key: the byte behind it starts the next line, not a value.
    if (v >= text_.size() || is_entry_start(v)) return {};
    return key_at(static_cast<std::uint32_t>(v));
}

bool DictIndex::is_entry_start(std::size_t pos) const {
    return (entry_starts_[pos >> 6] >> (pos & 63)) & 1u;
}

void DictIndex::mark_entry_starts() {
    entry_starts_.assign(text_.size() / 64 + 1, 0);
    key_prefixes_.resize(offsets_.size());
    key_lengths_.resize(offsets_.size());
    for (std::size_t k = 0; k < offsets_.size(); ++k) {
        const std::uint32_t o = offsets_[k];
        entry_starts_[o >> 6] |= std::uint64_t{1} << (o & 63);
        const std::string_view key = key_at(o);
        key_prefixes_[k] = key_prefix(key);
        key_lengths_[k] = static_cast<std::uint32_t>(key.size());
    }
    index_key_prefixes();
}

void DictIndex::index_key_prefixes() {
    key_chars_.assign(kCharBits / 64, 0);
    digit_mark_key_ = false;
    max_key_chars_ = 0;
    max_key_bytes_ = 0;
    // The distinct prefixes: keys in order share their prefixes with the key before them, so a
    // key adds those that end past the bytes it has in common with that key.
    std::size_t prefixes = 0;
    std::string_view previous;
    std::vector<std::uint8_t> shared(offsets_.size());  // bytes in common with the key before
    for (std::size_t k = 0; k < offsets_.size(); ++k) {
        const std::string_view key = key_of(static_cast<int>(k));
        const auto common = static_cast<std::size_t>(
            std::mismatch(key.begin(), key.end(), previous.begin(), previous.end()).first - key.begin());
        shared[k] = static_cast<std::uint8_t>(std::min<std::size_t>(common, 255));
        int chars = 0;
        for (std::size_t p = 0; p < key.size();) {
            p += std::min(sjis_char_len(key, p), key.size() - p);
            ++chars;
            if (p > common) ++prefixes;
        }
        max_key_chars_ = std::max(max_key_chars_, chars);
        max_key_bytes_ = std::max(max_key_bytes_, key.size());
        if (key.find("ＮＵＭ") != std::string_view::npos) digit_mark_key_ = true;
        previous = key;
    }
    if (prefixes > kMaxKeyPrefixes) {
        // Too many to index in a bounded table: find searches the keys, and every text may
        // begin a key.
        prefix_slots_.clear();
        for (std::size_t k = 0; k < offsets_.size(); ++k) {
            const std::string_view key = key_of(static_cast<int>(k));
            for (std::size_t p = 0; p < key.size();) {
                const std::size_t n = std::min(sjis_char_len(key, p), key.size() - p);
                const std::size_t bit = char_bit(key.substr(p, n));
                key_chars_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
                p += n;
            }
        }
        return;
    }
    // A prefix takes one slot, a whole key at most one more (when its fingerprint is another
    // key's): with twice as many slots one always stays empty, which ends every probe.
    std::size_t slots = 16;
    while (slots < 2 * prefixes + 1) slots *= 2;
    prefix_slots_.assign(slots, 0);
    const std::size_t mask = slots - 1;
    first_chars_.assign(kCharBits / 64, 0);
    single_char_keys_.assign(kCharBits / 64, 0);
    std::size_t pair_bits = std::size_t{1} << 12;
    while (pair_bits < 16 * offsets_.size() && pair_bits < (std::size_t{1} << 21)) pair_bits *= 2;
    pair_bits_.assign(pair_bits / 64, 0);
    std::size_t key_bits = std::size_t{1} << 12;
    while (key_bits < 16 * offsets_.size()) key_bits *= 2;
    key_bits_.assign(key_bits / 64, 0);
    // A prefix enters its slot: a known one is left as it is; a whole key marks the slot of its
    // fingerprint, or goes on past a slot that another whole key with that fingerprint holds.
    struct Pending {
        std::uint64_t mixed;
        std::uint32_t entry;  // entry number + 1 for a whole key, 0 for a prefix
    };
    const auto enter = [&](const Pending& item) {
        const std::uint64_t f = static_cast<std::uint64_t>(fingerprint(item.mixed)) << 32;
        for (std::size_t s = item.mixed & mask;; s = (s + 1) & mask) {
            std::uint64_t& slot = prefix_slots_[s];
            if (slot == 0) {
                slot = f | item.entry;
                return;
            }
            if ((slot & 0xFFFFFFFF00000000ull) != f) continue;
            if (item.entry == 0) return;
            if (static_cast<std::uint32_t>(slot) == 0) {
                slot |= item.entry;
                return;
            }
        }
    };
    constexpr std::size_t kAhead = 16;  // a power of two
    std::array<Pending, kAhead> pending{};
    std::size_t queued = 0;

    for (std::size_t k = 0; k < offsets_.size(); ++k) {
        const std::string_view key = key_of(static_cast<int>(k));
        if (k > 0 && key_of(static_cast<int>(k - 1)) == key) continue;  // entered with the first
        const std::size_t common = shared[k];  // at most 255: a longer one only enters more again
        const bool repeated = k + 1 < offsets_.size() && key_of(static_cast<int>(k + 1)) == key;
        const int entry = repeated ? search(key) : static_cast<int>(k);
        std::uint64_t h = kFnvOffset;
        int depth = 0;
        for (std::size_t p = 0; p < key.size();) {
            const std::size_t n = std::min(sjis_char_len(key, p), key.size() - p);
            const std::string_view ch = key.substr(p, n);
            const std::size_t bit = char_bit(ch);
            key_chars_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
            h = add_bytes(h, ch);
            p += n;
            ++depth;
            // A prefix within the bytes shared with the key before was entered with that key.
            if (p <= common) continue;
            const bool whole = p == key.size();
            const std::uint64_t mixed = finish_hash(h);
            if (depth == 1) first_chars_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
            if (depth == 1 && whole) single_char_keys_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
            if (depth == 2) {
                const std::size_t b = mixed & (pair_bits - 1);
                pair_bits_[b >> 6] |= std::uint64_t{1} << (b & 63);
            }
            if (whole) {
                const KeyBits b = key_bits_of(mixed, key_bits_.size());
                key_bits_[b.word] |= b.mask;
            }
            // The slot is fetched ahead: the table is far larger than the caches.
            __builtin_prefetch(&prefix_slots_[mixed & mask]);
            Pending& next = pending[queued % kAhead];
            if (queued >= kAhead) enter(next);
            next = Pending{mixed, whole ? static_cast<std::uint32_t>(entry) + 1u : 0u};
            ++queued;
        }
    }
    for (std::size_t i = queued > kAhead ? queued - kAhead : 0; i < queued; ++i) enter(pending[i % kAhead]);
}

bool DictIndex::has_prefix_hash(std::uint64_t h) const {
    const std::size_t mask = prefix_slots_.size() - 1;
    const std::uint64_t mixed = finish_hash(h);
    const std::uint64_t f = static_cast<std::uint64_t>(fingerprint(mixed)) << 32;
    for (std::size_t s = mixed & mask; prefix_slots_[s] != 0; s = (s + 1) & mask) {
        if ((prefix_slots_[s] & 0xFFFFFFFF00000000ull) == f) return true;
    }
    return false;
}

bool DictIndex::may_be_key(std::uint64_t mixed) const {
    const KeyBits b = key_bits_of(mixed, key_bits_.size());
    return (key_bits_[b.word] & b.mask) == b.mask;
}

int DictIndex::lookup(std::string_view key) const {
    if (prefix_slots_.empty() || key.empty()) return search(key);  // the empty key has no prefix
    if (key.size() > max_key_bytes_) return -1;  // longer than every key
    // A single character is a key only when its bit is set: most lookups of one character fail,
    // and this small table answers them.
    if (std::min(sjis_char_len(key, 0), key.size()) == key.size()) {
        const std::size_t bit = char_bit(key);
        if (!((single_char_keys_[bit >> 6] >> (bit & 63)) & 1u)) return -1;
    }
    const std::size_t mask = prefix_slots_.size() - 1;
    const std::uint64_t mixed = finish_hash(add_bytes(kFnvOffset, key));
    if (!may_be_key(mixed)) return -1;
    const std::uint64_t f = static_cast<std::uint64_t>(fingerprint(mixed)) << 32;
    for (std::size_t s = mixed & mask; prefix_slots_[s] != 0; s = (s + 1) & mask) {
        const std::uint64_t slot = prefix_slots_[s];
        if ((slot & 0xFFFFFFFF00000000ull) != f) continue;
        const auto held = static_cast<std::uint32_t>(slot);
        if (held != 0 && key_of(static_cast<int>(held - 1)) == key) return static_cast<int>(held - 1);
    }
    return -1;
}

bool DictIndex::has_short_prefix(std::uint64_t h, int depth, std::string_view last_char) const {
    if (depth == 1) {
        const std::size_t bit = char_bit(last_char);
        return (first_chars_[bit >> 6] >> (bit & 63)) & 1u;
    }
    if (depth == 2) {
        const std::size_t b = finish_hash(h) & (pair_bits_.size() * 64 - 1);
        return (pair_bits_[b >> 6] >> (b & 63)) & 1u;
    }
    return has_prefix_hash(h);
}

int DictIndex::prefix_chars(std::string_view text, int max_chars, std::string_view head) const {
    if (prefix_slots_.empty()) {
        if (count() == 0) return head.empty() ? 0 : -1;
        // The prefixes were too many to index: any text may begin a key.
        int chars = 0;
        for (std::size_t p = 0; p < text.size() && chars < max_chars; p += sjis_char_len(text, p)) ++chars;
        return chars;
    }
    std::uint64_t h = kFnvOffset;
    int depth = 0;
    // head is one or more whole characters: only a single one is a first character.
    const auto head_known = [&] {
        h = add_bytes(h, head);
        std::size_t chars = 0;
        for (std::size_t p = 0; p < head.size(); p += sjis_char_len(head, p)) ++chars;
        depth = static_cast<int>(chars);
        return depth == 1 ? has_short_prefix(h, 1, head) : has_prefix_hash(h);
    };
    if (!head.empty() && !head_known()) return -1;
    int chars = 0;
    for (std::size_t p = 0; p < text.size() && chars < max_chars; ++chars) {
        const std::size_t n = std::min(sjis_char_len(text, p), text.size() - p);
        const std::string_view ch = text.substr(p, n);
        h = add_bytes(h, ch);
        p += n;
        if (!has_short_prefix(h, ++depth, ch)) break;
    }
    return chars;
}

bool DictIndex::key_has_char(std::string_view ch) const {
    if (key_chars_.empty()) return false;
    const std::size_t bit = char_bit(ch);
    return (key_chars_[bit >> 6] >> (bit & 63)) & 1u;
}

void DictIndex::clear() {
    offsets_.clear();
    text_.clear();
    entry_starts_.clear();
    key_prefixes_.clear();
    key_lengths_.clear();
    prefix_slots_.clear();
    key_chars_.clear();
    first_chars_.clear();
    single_char_keys_.clear();
    pair_bits_.clear();
    key_bits_.clear();
    digit_mark_key_ = false;
    max_key_chars_ = 0;
    max_key_bytes_ = 0;
    error_.clear();
    ready_ = false;
}

void DictIndex::sort(int lo, int hi) {
    // Quicksort on the middle key; the smaller side recurses and the larger one loops, so sorted or
    // reversed input needs no deep stack.
    while (lo < hi) {
        const std::string_view pivot = key_at(offsets_[static_cast<std::size_t>(lo + (hi - lo) / 2)]);
        int i = lo;
        int j = hi;
        for (;;) {
            while (key_at(offsets_[static_cast<std::size_t>(i)]) < pivot) ++i;
            while (key_at(offsets_[static_cast<std::size_t>(j)]) > pivot) --j;
            if (i >= j) break;
            std::swap(offsets_[static_cast<std::size_t>(i)], offsets_[static_cast<std::size_t>(j)]);
            ++i;
            --j;
        }
        const int left_hi = i - 1;
        const int right_lo = j + 1;
        if (left_hi - lo < hi - right_lo) {
            if (lo < left_hi) sort(lo, left_hi);
            lo = right_lo;
        } else {
            if (right_lo < hi) sort(right_lo, hi);
            hi = left_hi;
        }
    }
}

bool DictIndex::index_text(std::string text) {
    clear();
    // Every line is an entry: one starts at 0 and one behind each LF, except at the very end.
    std::size_t entries = text.empty() ? 0 : 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && i + 1 < text.size()) ++entries;
    }
    if (entries > static_cast<std::size_t>(kMaxDictionaryEntries)) {
        error_ = std::to_string(entries) + utf8(" 項目あり、辞書の上限 ") + std::to_string(kMaxDictionaryEntries) +
                 utf8(" 項目を超えています");
        return false;
    }
    if (text.size() >= 0xFFFFFFFFu) {
        error_ = utf8("辞書が大きすぎます");
        return false;
    }
    text_ = std::move(text);
    offsets_.reserve(entries);
    if (!text_.empty()) offsets_.push_back(0);
    for (std::size_t i = 0; i < text_.size(); ++i) {
        const char c = text_[i];
        if (!is_separator(c)) continue;
        text_[i] = '\0';
        if (c == '\n' && i + 1 < text_.size()) offsets_.push_back(static_cast<std::uint32_t>(i + 1));
    }
    if (!offsets_.empty()) sort(0, count() - 1);
    mark_entry_starts();
    ready_ = true;
    return true;
}

int DictIndex::load_text(std::string text) {
    return index_text(std::move(text)) ? count() : 0;
}

bool DictIndex::build(const std::filesystem::path& path) {
    std::string text;
    if (!read_whole(path, text)) {
        clear();
        error_ = path.string() + utf8(" を読めません");
        return false;
    }
    if (!index_text(std::move(text))) {
        error_ = path.string() + ": " + error_;
        return false;
    }
    std::printf("%d\n", count());
    std::fflush(stdout);

    std::string index_bytes(offsets_.size() * 4, '\0');
    for (std::size_t k = 0; k < offsets_.size(); ++k) {
        const std::uint32_t o = offsets_[k];
        for (int b = 0; b < 4; ++b) index_bytes[k * 4 + b] = static_cast<char>((o >> (8 * b)) & 0xFF);
    }
    // The text first, then the index: an index newer than its text marks a finished pair.
    try {
        platform::writeFileAtomic(with_suffix(path, ".text"), text_);
        platform::writeFileAtomic(with_suffix(path, ".index"), index_bytes);
    } catch (const platform::FileError& e) {
        // The index stays usable in memory; it is only not saved.
        error_ = e.what();
        return false;
    }
    return true;
}

int DictIndex::load(const std::filesystem::path& path) {
    clear();
    std::string index_bytes;
    std::string text;
    const auto index_path = with_suffix(path, ".index");
    const auto text_path = with_suffix(path, ".text");
    if (!read_whole(index_path, index_bytes)) {
        error_ = index_path.string() + utf8(" を読めません");
        return 0;
    }
    if (!read_whole(text_path, text)) {
        error_ = text_path.string() + utf8(" を読めません");
        return 0;
    }
    auto damaged = [&](const char* why) {
        clear();
        error_ = index_path.string() + utf8(" が壊れています（") + utf8(why) + utf8("）");
        return 0;
    };
    if (index_bytes.size() % 4 != 0) return damaged("大きさが4の倍数ではありません");
    if (index_bytes.size() / 4 > static_cast<std::size_t>(kMaxDictionaryEntries)) {
        return damaged("項目数が上限を超えています");
    }
    std::error_code ec;
    const auto text_file_size = std::filesystem::file_size(path, ec);
    if (!ec && text_file_size != text.size()) return damaged("辞書本文と大きさが違います");

    // An index of no entries belongs to an empty text only: every line of a text is an entry.
    if (index_bytes.empty() && !text.empty()) return damaged("項目がありません");

    text_ = std::move(text);
    const std::size_t n = index_bytes.size() / 4;
    offsets_.resize(n);
    std::vector<std::uint64_t> seen(text_.size() / 64 + 1, 0);
    const auto* b = reinterpret_cast<const unsigned char*>(index_bytes.data());
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t o = b[4 * k] | (b[4 * k + 1] << 8) | (b[4 * k + 2] << 16) |
                                (static_cast<std::uint32_t>(b[4 * k + 3]) << 24);
        // Every offset must start a line of the text.
        if (o >= text_.size() || (o > 0 && text_[o - 1] != '\0')) return damaged("位置が本文の外です");
        // Each line is one entry: an offset given twice stands for a line that is missing.
        std::uint64_t& bit_word = seen[o >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (o & 63);
        if (bit_word & bit) return damaged("同じ位置が二度あります");
        bit_word |= bit;
        offsets_[k] = o;
    }
    if (n > 0 && !(seen[0] & 1u)) return damaged("最初の行がありません");
    for (std::size_t k = 1; k < n; ++k) {
        if (key_at(offsets_[k - 1]) > key_at(offsets_[k])) return damaged("並びが崩れています");
    }
    mark_entry_starts();
    ready_ = true;
    return count();
}

int DictIndex::search(std::string_view key) const {
    // The prefixes decide most steps without touching the text.
    const std::uint32_t prefix = key_prefix(key);
    int lo = 0;
    int hi = count() - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const std::uint32_t p = key_prefixes_[static_cast<std::size_t>(mid)];
        const int c = p != prefix ? (p < prefix ? -1 : 1) : key_of(mid).compare(key);
        if (c == 0) return mid;
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return -1;
}

std::optional<std::string_view> DictIndex::find(std::string_view key) const {
    // A key or value over the limit was reported when the text was checked and is not used.
    if (key.size() >= kMaxDictionaryFieldBytes) return std::nullopt;
    const int k = lookup(key);
    if (k < 0) return std::nullopt;
    const std::string_view value = value_of(k);
    if (value.size() >= kMaxDictionaryFieldBytes) return std::nullopt;
    return value;
}

bool DictIndex::has_pair(std::string_view key, std::string_view value) const {
    if (key.size() >= kMaxDictionaryFieldBytes || value.size() >= kMaxDictionaryFieldBytes) return false;
    const int k = lookup(key);
    if (k < 0) return false;
    if (value_of(k) == value) return true;
    for (int m = k - 1; m >= 0 && key_of(m) == key; --m) {
        if (value_of(m) == value) return true;
    }
    for (int m = k + 1; m < count() && key_of(m) == key; ++m) {
        if (value_of(m) == value) return true;
    }
    return false;
}

}  // namespace yomi
