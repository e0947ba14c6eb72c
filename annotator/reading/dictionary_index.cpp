// One reading dictionary in memory: the text with its separators turned into NULs and a table of
// entry offsets sorted by key, built from the dictionary text or read back from its index files.
#include <algorithm>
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
}

void DictIndex::clear() {
    offsets_.clear();
    text_.clear();
    entry_starts_.clear();
    key_prefixes_.clear();
    key_lengths_.clear();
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

    text_ = std::move(text);
    const std::size_t n = index_bytes.size() / 4;
    offsets_.resize(n);
    const auto* b = reinterpret_cast<const unsigned char*>(index_bytes.data());
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t o = b[4 * k] | (b[4 * k + 1] << 8) | (b[4 * k + 2] << 16) |
                                (static_cast<std::uint32_t>(b[4 * k + 3]) << 24);
        // Every offset must start a line of the text.
        if (o >= text_.size() || (o > 0 && text_[o - 1] != '\0')) return damaged("位置が本文の外です");
        offsets_[k] = o;
    }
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
    const int k = search(key);
    if (k < 0) return std::nullopt;
    const std::string_view value = value_of(k);
    if (value.size() >= kMaxDictionaryFieldBytes) return std::nullopt;
    return value;
}

bool DictIndex::has_pair(std::string_view key, std::string_view value) const {
    if (key.size() >= kMaxDictionaryFieldBytes || value.size() >= kMaxDictionaryFieldBytes) return false;
    const int k = search(key);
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
