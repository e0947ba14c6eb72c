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

const MorphemeLine* MecabResults::known_line(std::string_view line) const {
    const auto known = known_lines_.find(line);
    return known == known_lines_.end() ? nullptr : &known->second;
}

const MorphemeLine& MecabResults::keep_line(std::string_view line, MorphemeLine facts) {
    return known_lines_.emplace(line, std::move(facts)).first->second;
}

std::vector<std::string_view> MecabResults::take_next_block() {
    if (next_ >= blocks_.size()) return {};
    return block(next_++);
}

std::vector<std::string_view> MecabResults::block(std::size_t i) const {
    std::vector<std::string_view> lines;
    if (i >= blocks_.size()) return lines;
    const Span block = blocks_[i];
    lines.reserve(block.end - block.begin);
    for (std::size_t k = block.begin; k < block.end; ++k) {
        lines.emplace_back(text_.data() + lines_[k].begin, lines_[k].end - lines_[k].begin);
    }
    return lines;
}

void MecabResults::skip_block() {
    if (next_ < blocks_.size()) ++next_;
}

}  // namespace yomi
