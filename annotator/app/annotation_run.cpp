// MeCab's result blocks of one document: the output file cut at its "EOS" lines.
#include "annotator/app/annotation_run.h"

#include "platform/files.h"

namespace yomi {

// The clear comes first, so a file that cannot be read leaves no blocks and the results closed.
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

// Each block runs from the line after one "EOS" to the start of the next "EOS" line, so it keeps
// its last line break but not the "EOS" line; "a\nEOS\n" gives one block [0, 2) whose only line is
// "a".
void MecabResults::load_text(std::string text) {
    clear();
    text_ = std::move(text);
    open_ = true;
    std::size_t block_begin = 0;
    std::size_t pos = 0;
    while (pos < text_.size()) {
        std::size_t eol = text_.find_first_of("\r\n", pos);
        if (eol == std::string::npos) eol = text_.size();
        const std::string_view line(text_.data() + pos, eol - pos);
        std::size_t next = eol;
        // A CR, an LF or a CRLF pair each end one line; the comparison below takes the line
        // exactly, so "EOS " does not end a block.
        if (next < text_.size() && text_[next] == '\r') ++next;
        if (next < text_.size() && text_[next] == '\n') ++next;
        if (line == "EOS") {
            blocks_.push_back({block_begin, pos});
            block_begin = next;
        }
        pos = next;
    }
    // Lines after the last "EOS" form a last block, as a reader that stops at the end would see.
    if (block_begin < text_.size()) blocks_.push_back({block_begin, text_.size()});
}

// Clearing also rewinds the block cursor and drops the cached alignments.
void MecabResults::clear() {
    text_.clear();
    blocks_.clear();
    next_ = 0;
    open_ = false;
    alignments_.clear();
}

// The key is built in one reused member string, so the reference returned is only good until the
// next call.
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

void MecabResults::keep_alignment(std::string_view surface, std::string_view reading, YomiArray records) {
    // emplace leaves an existing entry alone, so the first records kept for a surface and reading
    // stay.
    alignments_.emplace(alignment_key(surface, reading), std::move(records));
}

// An empty vector means either no blocks are left or the block itself was empty (two "EOS" lines
// in a row); the cursor moves on only in the second case.
std::vector<std::string_view> MecabResults::take_next_block() {
    if (next_ >= blocks_.size()) return {};
    return block(next_++);
}

std::vector<std::string_view> MecabResults::block(std::size_t i) const {
    std::vector<std::string_view> lines;
    if (i >= blocks_.size()) return lines;
    const Span span = blocks_[i];
    std::size_t pos = span.begin;
    while (pos < span.end) {
        std::size_t eol = text_.find_first_of("\r\n", pos);
        // The line end is clamped to the span, so the last line of a block stops there even though
        // the text goes on.
        if (eol == std::string::npos || eol > span.end) eol = span.end;
        lines.emplace_back(text_.data() + pos, eol - pos);
        pos = eol;
        if (pos < span.end && text_[pos] == '\r') ++pos;
        if (pos < span.end && text_[pos] == '\n') ++pos;
    }
    return lines;
}

void MecabResults::skip_block() {
    if (next_ < blocks_.size()) ++next_;
}

}  // namespace yomi
