// MeCab's result blocks of one document: the output file cut at its "EOS" lines.
#include "annotator/app/mecab_results.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

namespace yomi {

bool MecabResults::load(const std::filesystem::path& path) {
    clear();
    std::string text;
    try {
        text = platform::readFile(path);
    } catch (const platform::FileError&) {
        return false;
    }
    load_text(std::move(text));
    return true;
}

void MecabResults::load_text(std::string text) {
    clear();
    text_ = std::move(text);
    open_ = true;
    if (text_.size() >= 0xFFFFFFFFu) return;
    // One pass over the bytes: each line ends at LF, CR LF or a lone CR.
    const char* const data = text_.data();
    const std::size_t size = text_.size();
    const auto find = [&](char c, std::size_t from) {
        const void* hit = std::memchr(data + from, c, size - from);
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - data) : size;
    };
    std::size_t block_first = 0;  // the first line of the block being read
    std::size_t pos = 0;
    std::size_t next_cr = find('\r', 0);  // MeCab writes none: searched again only once passed
    while (pos < size) {
        if (next_cr < pos) next_cr = find('\r', pos);
        const std::size_t eol = std::min(find('\n', pos), next_cr);
        std::size_t next = eol;
        if (next < size && data[next] == '\r') ++next;
        if (next < size && data[next] == '\n') ++next;
        if (eol - pos == 3 && std::string_view(data + pos, 3) == "EOS") {
            blocks_.push_back({block_first, lines_.size()});
            block_first = lines_.size();
        } else {
            lines_.push_back({static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(eol)});
        }
        pos = next;
    }
    // Lines after the last "EOS" form a last block, as a reader that stops at the end would see.
    if (block_first < lines_.size()) blocks_.push_back({block_first, lines_.size()});
}

void MecabResults::clear() {
    text_.clear();
    lines_.clear();
    blocks_.clear();
    next_ = 0;
    open_ = false;
    alignments_.clear();
    known_lines_.clear();
    line_slots_.clear();
    next_block_.clear();
}

const std::string& MecabResults::alignment_key(std::string_view surface, std::string_view reading) {
    key_.assign(surface);
    key_ += '\t';
    key_ += reading;
    return key_;
}

const YomiArray* MecabResults::known_alignment(std::string_view surface, std::string_view reading) {
    const auto known = alignments_.find(alignment_key(surface, reading));
    return known == alignments_.end() ? nullptr : &known->second;
}

const YomiArray* MecabResults::keep_alignment(std::string_view surface, std::string_view reading, YomiArray records) {
    return &alignments_.emplace(alignment_key(surface, reading), std::move(records)).first->second;
}

namespace {

// A hash of a morpheme line, eight bytes at a time.
std::uint64_t line_hash(std::string_view line) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ line.size();
    std::size_t i = 0;
    for (; i + 8 <= line.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, line.data() + i, 8);
        h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    // The last bytes: the last eight of the line (overlapping the words above), or each byte.
    std::uint64_t rest = 0;
    if (line.size() >= 8) {
        std::memcpy(&rest, line.data() + line.size() - 8, 8);
    } else {
        for (; i < line.size(); ++i) rest = (rest << 8) | static_cast<unsigned char>(line[i]);
    }
    h = (h ^ rest) * 0x94D049BB133111EBull;
    return h ^ (h >> 29);
}

}  // namespace

const MorphemeLine* MecabResults::known_line(std::string_view line) const {
    if (line_slots_.empty()) return nullptr;
    const std::size_t mask = line_slots_.size() - 1;
    for (std::size_t s = line_hash(line) & mask;; s = (s + 1) & mask) {
        const std::uint32_t slot = line_slots_[s];
        if (slot == 0) return nullptr;
        const auto& [text, facts] = known_lines_[slot - 1];
        if (text == line) return &facts;
    }
}

const MorphemeLine& MecabResults::keep_line(std::string_view line, MorphemeLine facts) {
    if (const MorphemeLine* known = known_line(line)) return *known;
    if (2 * (known_lines_.size() + 1) > line_slots_.size()) {
        // The table doubles, and every line kept goes to its slot in the new one.
        std::vector<std::uint32_t> slots(std::max<std::size_t>(1024, 2 * line_slots_.size()), 0);
        const std::size_t mask = slots.size() - 1;
        for (std::size_t k = 0; k < known_lines_.size(); ++k) {
            std::size_t s = line_hash(known_lines_[k].first) & mask;
            while (slots[s] != 0) s = (s + 1) & mask;
            slots[s] = static_cast<std::uint32_t>(k + 1);
        }
        line_slots_.swap(slots);
    }
    const std::size_t mask = line_slots_.size() - 1;
    std::size_t s = line_hash(line) & mask;
    while (line_slots_[s] != 0) s = (s + 1) & mask;
    known_lines_.emplace_back(line, std::move(facts));
    line_slots_[s] = static_cast<std::uint32_t>(known_lines_.size());
    return known_lines_.back().second;
}

const std::vector<std::string_view>& MecabResults::take_next_block() {
    block_lines(next_, next_block_);
    if (next_ < blocks_.size()) ++next_;
    return next_block_;
}

void MecabResults::block_lines(std::size_t i, std::vector<std::string_view>& lines) const {
    lines.clear();
    if (i >= blocks_.size()) return;
    const Span block = blocks_[i];
    lines.reserve(block.end - block.begin);
    for (std::size_t k = block.begin; k < block.end; ++k) {
        lines.emplace_back(text_.data() + lines_[k].begin, lines_[k].end - lines_[k].begin);
    }
}

std::vector<std::string_view> MecabResults::block(std::size_t i) const {
    std::vector<std::string_view> lines;
    block_lines(i, lines);
    return lines;
}

void MecabResults::skip_block() {
    if (next_ < blocks_.size()) ++next_;
}

}  // namespace yomi
