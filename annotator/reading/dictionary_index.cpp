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

}  // namespace

std::string_view DictIndex::key_at(std::uint32_t offset) const {
    const char* start = text_.data() + offset;
    const std::size_t rest = text_.size() - offset;
    const void* nul = std::memchr(start, '\0', rest);
    return {start, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - start) : rest};
}

void DictIndex::clear() {
    offsets_.clear();
    text_.clear();
    image_.reset();
    slot_ = 0;
    error_.clear();
    ready_ = false;
}

const DictionaryImage& DictIndex::image() const {
    if (!image_) {
        const ImageSource source{text_, offsets_, {}};
        image_ = DictionaryImage::build(std::span<const ImageSource>(&source, 1));
    }
    return *image_;
}

void DictIndex::use_image(std::shared_ptr<const DictionaryImage> image, int slot) {
    image_ = std::move(image);
    slot_ = slot;
    // The image holds its own copy of the text.
    offsets_ = {};
    text_ = {};
}

ImageSource DictIndex::source() const { return {text_, offsets_, {}}; }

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
    if (!offsets_.empty()) sort(0, static_cast<int>(offsets_.size()) - 1);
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
    ready_ = true;
    return count();
}

}  // namespace yomi
