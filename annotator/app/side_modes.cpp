// Small side modes of Yomikit: the reference word list of -addKanji, the anchor-to-span rewriting of
// -LinkNameToSpanID and the copy of an NDMX document's audio folder beside its output.
#include "annotator/app/side_modes.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <ostream>
#include <system_error>
#include <unordered_map>

#include "platform/atomic_file_writer.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/output_naming.h"

namespace yomi {
using platform::u8c;
namespace fs = std::filesystem;
namespace {

void error_message(const std::string& text) { platform::showMessage("Error", text); }

fs::path folder_of(const std::string& path) {
    const fs::path folder = fs::path(path).parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

bool ends_with_ignoring_case(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char a, char b) {
                          auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
                          return lower(a) == lower(b);
                      });
}

// A line of a file's bytes and the line end that followed it (empty for a last line without one).
struct Line {
    std::string_view text;
    std::string_view end;
};

std::vector<Line> split_keeping_ends(std::string_view data) {
    std::vector<Line> lines;
    std::size_t begin = 0;
    while (begin < data.size()) {
        std::size_t end = data.find_first_of("\r\n", begin);
        if (end == std::string_view::npos) {
            lines.push_back({data.substr(begin), {}});
            break;
        }
        const std::size_t after = (data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n') ? end + 2 : end + 1;
        lines.push_back({data.substr(begin, end - begin), data.substr(end, after - end)});
        begin = after;
    }
    return lines;
}

// --- Anchors that wrap a span ---------------------------------------------------------------------

constexpr std::string_view kAnchorStart = "<a name=\"";
constexpr std::string_view kTagEnd = "\">";
constexpr std::string_view kSpanStart = "<span id=\"";
constexpr std::string_view kNestedLink = "<a href=";
constexpr std::string_view kLinkStart = "<a href=\"";
constexpr std::string_view kAnchorClose = "</a>";

// One step of the search for anchors that wrap a span, from a position of the line.
struct AnchorScan {
    enum Kind { FOUND, SKIP, STOP } kind = STOP;
    std::size_t resume = 0;      // SKIP: where the search goes on
    std::size_t start = 0;       // FOUND: the anchor's start tag, up to its tag end
    std::size_t tag_end = 0;
    std::size_t close = 0;       // its "</a>"
    std::size_t id_end = 0;      // the tag end after the span's id
    std::string_view name;
    std::string_view id;
};

// The patterns the anchor search looks for.
enum class AnchorPattern { ANCHOR_START, TAG_END, SPAN_START, NESTED_LINK, ANCHOR_CLOSE };

constexpr std::string_view pattern_text(AnchorPattern p) {
    switch (p) {
    case AnchorPattern::ANCHOR_START: return kAnchorStart;
    case AnchorPattern::TAG_END: return kTagEnd;
    case AnchorPattern::SPAN_START: return kSpanStart;
    case AnchorPattern::NESTED_LINK: return kNestedLink;
    case AnchorPattern::ANCHOR_CLOSE: return kAnchorClose;
    }
    return {};
}

// One step of the anchor search from a position; find (pattern, from) gives the pattern's next place
// at or after from, or npos.
template <typename Find>
AnchorScan scan_anchor(std::string_view line, std::size_t from, Find find) {
    AnchorScan scan;
    const std::size_t a = find(AnchorPattern::ANCHOR_START, from);
    if (a == std::string_view::npos) return scan;
    const std::size_t name_begin = a + kAnchorStart.size();
    const std::size_t q = find(AnchorPattern::TAG_END, name_begin);
    if (q == std::string_view::npos) return scan;
    std::size_t e = find(AnchorPattern::ANCHOR_CLOSE, name_begin);
    if (e != std::string_view::npos) {
        // A link nested in the anchor closes first: the anchor's own "</a>" is the next one.
        const std::size_t nested = find(AnchorPattern::NESTED_LINK, name_begin);
        if (nested < e) e = find(AnchorPattern::ANCHOR_CLOSE, e + kAnchorClose.size());
    }
    if (e == std::string_view::npos) return scan;
    const std::size_t s = find(AnchorPattern::SPAN_START, name_begin);
    if (s == std::string_view::npos || s >= e || e < q + kTagEnd.size()) {
        scan.kind = AnchorScan::SKIP;
        scan.resume = q;
        return scan;
    }
    const std::size_t id_begin = s + kSpanStart.size();
    const std::size_t r = find(AnchorPattern::TAG_END, id_begin);
    if (r == std::string_view::npos) {
        scan.kind = AnchorScan::SKIP;
        scan.resume = s;
        return scan;
    }
    scan.kind = AnchorScan::FOUND;
    scan.start = a;
    scan.tag_end = q;
    scan.close = e;
    scan.id_end = r;
    scan.name = line.substr(name_begin, q - name_begin);
    scan.id = line.substr(id_begin, r - id_begin);
    return scan;
}

// The search on the line as it stands.
AnchorScan scan_anchor(std::string_view line, std::size_t from) {
    return scan_anchor(line, from, [line](AnchorPattern p, std::size_t at) { return line.find(pattern_text(p), at); });
}

// The ".xhtml" files of the folder, sorted by name; symbolic links are not followed into other
// places. False when the listing cannot be taken or stops with an error.
bool list_xhtml_files(const fs::path& folder, std::vector<fs::path>& files) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return false;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        std::error_code type_ec;
        if (ends_with_ignoring_case(path.filename().string(), ".xhtml") && it->is_regular_file(type_ec) &&
            !it->is_symlink(type_ec)) {
            files.push_back(path);
        }
    }
    std::sort(files.begin(), files.end());
    return !ec;
}

}  // namespace

// --- -addKanji --------------------------------------------------------------------------------------

ReferenceWordMap parse_reference_word_map(std::string_view text, std::ostream* progress) {
    ReferenceWordMap map;
    int taken = 0;
    for (const std::string& line : platform::splitLines(text)) {
        std::size_t first_tab = std::string::npos;
        int tabs = 0;
        for (std::size_t i = 0; i < line.size(); i += platform::cp932CharLength(line, i)) {
            if (line[i] != '\t') continue;
            if (tabs++ == 0) first_tab = i;
        }
        if (tabs < 2) continue;
        if (!map.emplace(line.substr(0, first_tab), line.substr(first_tab + 1)).second) continue;
        if (++taken % 1000 == 0 && progress) *progress << "k=" << taken << '\n';
    }
    return map;
}

bool add_kanji(const std::string& input_path) {
    const fs::path reference = folder_of(input_path) / kReferenceWordListName;
    std::string list;
    try {
        list = platform::readFile(reference);
    } catch (const platform::FileError&) {
        error_message(u8c(u8"参照ファイルが見つかりません"));
        return false;
    }
    std::fflush(stdout);
    const ReferenceWordMap map = parse_reference_word_map(list, &std::cout);
    std::cout.flush();

    // The input is read before the output is made, so that a missing input leaves nothing behind.
    std::error_code ec;
    if (!fs::is_regular_file(input_path, ec)) {
        error_message(u8c(u8"Input ファイルが見つかりません"));
        return false;
    }
    try {
        platform::readFile(input_path);
    } catch (const platform::FileError&) {
        error_message(u8c(u8"Input ファイルが見つかりません"));
        return false;
    }

    // The mode's output is an empty file; one with content was made by someone else and stays.
    const std::string output = platform::replaceExtension(input_path, kAddKanjiSuffix);
    if (fs::exists(output, ec)) {
        if (fs::is_regular_file(output, ec) && fs::file_size(output, ec) == 0 && !ec) return true;
        error_message(std::string(u8c(u8"出力ファイルが既にあるため、書き込みませんでした： ")) + output);
        return false;
    }
    try {
        platform::writeFileAtomic(output, "");
    } catch (const platform::FileError& e) {
        error_message(e.what());
        return false;
    }
    return true;
}

// --- -LinkNameToSpanID ------------------------------------------------------------------------------

namespace {

// The places of one pattern on a line, found in one pass; "the next one at or after a position" is
// then a binary search. A place can be dropped (a removed "</a>"): the search passes over it.
class PatternPlaces {
public:
    PatternPlaces(std::string_view line, std::string_view pattern) {
        for (std::size_t p = line.find(pattern); p != std::string_view::npos; p = line.find(pattern, p + 1)) at_.push_back(p);
        next_kept_.resize(at_.size() + 1);
        for (std::size_t i = 0; i < next_kept_.size(); ++i) next_kept_[i] = i;
    }

    std::size_t find(std::size_t from) {
        const std::size_t i = kept_from(static_cast<std::size_t>(std::lower_bound(at_.begin(), at_.end(), from) - at_.begin()));
        return i == at_.size() ? std::string_view::npos : at_[i];
    }

    void drop(std::size_t place) {
        const std::size_t i = static_cast<std::size_t>(std::lower_bound(at_.begin(), at_.end(), place) - at_.begin());
        if (i < at_.size() && at_[i] == place) next_kept_[i] = i + 1;
    }

private:
    // The first kept place at or after index i (path halving keeps the walks short).
    std::size_t kept_from(std::size_t i) {
        while (next_kept_[i] != i) {
            next_kept_[i] = next_kept_[next_kept_[i]];
            i = next_kept_[i];
        }
        return i;
    }

    std::vector<std::size_t> at_;
    std::vector<std::size_t> next_kept_;
};

// The anchor search over a line's pattern places, found once: no rescanning of the line for every
// anchor.
class AnchorScanner {
public:
    explicit AnchorScanner(std::string_view line)
        : line_(line),
          places_{PatternPlaces(line, kAnchorStart), PatternPlaces(line, kTagEnd), PatternPlaces(line, kSpanStart),
                  PatternPlaces(line, kNestedLink), PatternPlaces(line, kAnchorClose)} {}

    AnchorScan scan(std::size_t from) {
        return scan_anchor(line_, from, [this](AnchorPattern p, std::size_t at) { return places(p).find(at); });
    }

    void drop_close(std::size_t close) { places(AnchorPattern::ANCHOR_CLOSE).drop(close); }

private:
    PatternPlaces& places(AnchorPattern p) { return places_[static_cast<std::size_t>(p)]; }

    std::string_view line_;
    PatternPlaces places_[5];
};

// Bytes that a pattern holds before its last byte, and after its first: a removed "</a>" can join
// its neighbours into a new pattern only when the byte before it is of the first kind and the byte
// after it of the second.
struct JoinBytes {
    bool before[256] = {};
    bool after[256] = {};
    JoinBytes() {
        for (std::string_view p : {kAnchorStart, kTagEnd, kSpanStart, kNestedLink, kLinkStart, kAnchorClose}) {
            for (std::size_t i = 0; i + 1 < p.size(); ++i) before[static_cast<unsigned char>(p[i])] = true;
            for (std::size_t i = 1; i < p.size(); ++i) after[static_cast<unsigned char>(p[i])] = true;
        }
    }
};

// Unwraps the span anchors of a line into out, reading the line once. The line's patterns stay where
// they were when an "</a>" is removed, unless the bytes on both sides of it could join into a new
// one, or it touches another removed "</a>": then false, and the caller unwraps in place.
bool unwrap_span_anchors_into(std::string_view line, std::string& out) {
    static const JoinBytes join;
    AnchorScanner scanner(line);
    std::vector<bool> removed(line.size(), false);
    std::size_t pos = 0;
    for (;;) {
        const AnchorScan scan = scanner.scan(pos);
        if (scan.kind == AnchorScan::STOP) break;
        if (scan.kind == AnchorScan::SKIP) {
            pos = scan.resume;
            continue;
        }
        const std::size_t e = scan.close;
        const std::size_t after = e + kAnchorClose.size();
        if (e > 0 && after < line.size() &&
            (removed[e - 1] || removed[after] ||
             (join.before[static_cast<unsigned char>(line[e - 1])] && join.after[static_cast<unsigned char>(line[after])]))) {
            return false;
        }
        scanner.drop_close(e);
        std::fill(removed.begin() + static_cast<std::ptrdiff_t>(e), removed.begin() + static_cast<std::ptrdiff_t>(after), true);
        const std::size_t tag_after = scan.tag_end + kTagEnd.size();
        std::fill(removed.begin() + static_cast<std::ptrdiff_t>(scan.start),
                  removed.begin() + static_cast<std::ptrdiff_t>(tag_after), true);
        pos = tag_after;  // where the start tag stood
    }
    out.reserve(out.size() + line.size());
    for (std::size_t i = 0; i < line.size();) {
        std::size_t j = i;
        while (j < line.size() && !removed[j]) ++j;
        out.append(line.substr(i, j - i));
        while (j < line.size() && removed[j]) ++j;
        i = j;
    }
    return true;
}

// The same unwrapping on the line itself, each anchor removed where it stands.
void unwrap_span_anchors_in_place(std::string& line) {
    std::size_t pos = 0;
    for (;;) {
        const AnchorScan scan = scan_anchor(line, pos);
        if (scan.kind == AnchorScan::STOP) return;
        if (scan.kind == AnchorScan::SKIP) {
            pos = scan.resume;
            continue;
        }
        line.erase(scan.close, kAnchorClose.size());
        line.erase(scan.start, scan.tag_end + kTagEnd.size() - scan.start);
        pos = scan.start;
    }
}

using LinkIds = std::unordered_map<std::string_view, std::string_view>;

LinkIds link_ids(const std::vector<LinkPair>& pairs) {
    LinkIds ids;
    for (const LinkPair& pair : pairs) ids.emplace(pair.name, pair.span_id);
    return ids;
}

// Appends the line to out with each link target "#name" of a collected name made "#span id".
void append_retargeted(std::string_view line, const LinkIds& ids, std::string& out) {
    std::size_t copied = 0;
    std::size_t pos = 0;
    while (!ids.empty()) {
        const std::size_t link = line.find(kLinkStart, pos);
        if (link == std::string_view::npos) break;
        const std::size_t target = link + kLinkStart.size();
        const std::size_t g = line.find(kTagEnd, target);
        if (g == std::string_view::npos) break;
        pos = g;
        if (g == target || line[target] != '#') continue;
        const auto found = ids.find(line.substr(target + 1, g - target - 1));
        if (found == ids.end()) continue;
        out.append(line.substr(copied, target + 1 - copied));
        out.append(found->second);
        copied = g;
    }
    out.append(line.substr(copied));
}

// A line with its span anchors unwrapped and its links retargeted, appended to out.
void append_rewritten_line(std::string_view line, const LinkIds& ids, std::string& out) {
    std::string unwrapped;
    if (!unwrap_span_anchors_into(line, unwrapped)) {
        unwrapped.assign(line);
        unwrap_span_anchors_in_place(unwrapped);
    }
    append_retargeted(unwrapped, ids, out);
}

}  // namespace

void find_link_pairs(std::string_view line, std::vector<LinkPair>& pairs) {
    AnchorScanner scanner(line);
    std::size_t pos = 0;
    for (;;) {
        const AnchorScan scan = scanner.scan(pos);
        if (scan.kind == AnchorScan::STOP) return;
        if (scan.kind == AnchorScan::SKIP) {
            pos = scan.resume;
            continue;
        }
        pairs.push_back({std::string(scan.name), std::string(scan.id)});
        pos = scan.id_end;
    }
}

void unwrap_span_anchors(std::string& line) {
    std::string unwrapped;
    if (unwrap_span_anchors_into(line, unwrapped)) line = std::move(unwrapped);
    else unwrap_span_anchors_in_place(line);
}

void retarget_links(std::string& line, const std::vector<LinkPair>& pairs) {
    std::string rewritten;
    append_retargeted(line, link_ids(pairs), rewritten);
    line = std::move(rewritten);
}

bool link_name_to_span_id(const std::string& folder) {
    std::vector<fs::path> files;
    const bool listed = list_xhtml_files(folder, files);
    if (files.empty()) {
        std::fflush(stdout);
        std::printf("no file.\n");
        std::fflush(stdout);
        return false;
    }
    bool ok = true;
    if (!listed) {
        error_message("file list error");
        ok = false;
    }

    // Every file is read once, before anything is written.
    std::vector<std::string> contents(files.size());
    std::vector<bool> readable(files.size(), false);
    std::vector<LinkPair> pairs;
    for (std::size_t f = 0; f < files.size(); ++f) {
        try {
            contents[f] = platform::readFile(files[f]);
            readable[f] = true;
        } catch (const platform::FileError& e) {
            error_message(e.what());
            ok = false;
            continue;
        }
        for (const Line& line : split_keeping_ends(contents[f])) find_link_pairs(line.text, pairs);
    }

    std::string log;
    for (const LinkPair& pair : pairs) log += pair.name + "\tspanId=" + pair.span_id + "\n";
    try {
        platform::writeFileAtomic(fs::path(folder) / "log.txt", log);
    } catch (const platform::FileError& e) {
        error_message(e.what());
        ok = false;
    }

    const LinkIds ids = link_ids(pairs);
    for (std::size_t f = 0; f < files.size(); ++f) {
        if (!readable[f]) continue;
        std::string rewritten;
        rewritten.reserve(contents[f].size());
        for (const Line& line : split_keeping_ends(contents[f])) {
            append_rewritten_line(line.text, ids, rewritten);
            rewritten += line.end;
        }
        if (rewritten == contents[f]) continue;
        try {
            platform::writeFileAtomic(files[f], rewritten);
        } catch (const platform::FileError& e) {
            error_message(e.what());
            ok = false;
        }
    }
    return ok;
}

// --- Audio folder -----------------------------------------------------------------------------------

namespace {

// Copies one file through a temporary file beside the target, so that a failed copy leaves the old
// target as it was.
void copy_file_whole(const fs::path& from, const fs::path& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) throw platform::FileError("cannot open " + from.string());
    platform::AtomicFileWriter out(to);
    std::vector<char> buffer(1 << 20);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize got = in.gcount();
        if (got > 0) out.write(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    if (in.bad()) throw platform::FileError("cannot read " + from.string());
    out.commit();
}

}  // namespace

bool copy_audio_folder(const std::string& input_path, const std::string& output_path) {
    const long d = platform::extensionPosition(input_path);
    const std::string_view extension = d < 0 ? std::string_view() : std::string_view(input_path).substr(static_cast<std::size_t>(d));
    if (extension.size() != 5 || !ends_with_ignoring_case(extension, ".ndmx")) return true;
    std::error_code ec;
    const fs::path source = platform::replaceExtension(input_path, ".audio");
    if (!fs::is_directory(source, ec)) return true;
    const fs::path target = platform::replaceExtension(output_path, ".audio");
    const std::string failed = u8c(u8"Audio ファイルのコピーに失敗しました");
    fs::create_directories(target, ec);
    if (!fs::is_directory(target, ec)) {
        error_message(failed);
        return false;
    }
    if (platform::samePath(source, target)) return true;  // the files are already in place

    std::vector<fs::path> files;
    fs::directory_iterator it(source, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (!it->is_directory(type_ec)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    bool ok = true;
    if (ec) {
        error_message(failed + ": " + source.string());
        ok = false;
    }
    for (const fs::path& file : files) {
        try {
            copy_file_whole(file, target / file.filename());
        } catch (const platform::FileError& e) {
            error_message(failed + ": " + e.what());
            ok = false;
        }
    }
    return ok;
}

}  // namespace yomi
