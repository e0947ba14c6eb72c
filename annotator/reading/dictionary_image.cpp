// The image of the reading dictionaries: its layout, the double-array build, the checks of a saved
// image and the lookups.
//
// Layout (little-endian, every section at a multiple of 8 bytes):
//   0  "YOMIDICT"            8  version                12 number of dictionaries
//   16 size of the image     24 checksum of bytes 32 .. size
//   32 units                 36 records              40 offset of the units
//   48 0 (unused)            56 offset of the records
//   64 one descriptor of 80 bytes per dictionary:
//      0 source size   8 source time   16 values offset   24 values size   32 value starts offset
//      40 entries      44 longest key in characters     48 flags (1: a key holds ＮＵＭ)
//      56 offset of the key characters (kCharBits bits)
// A unit is (base and mark, check), 32 bits each: the low 24 bits of the first hold its base, the
// top 8 its mark, so that a step of a walk reads one unit. The child of node s by byte c is
// t = base(s) + c + 1 when check(t) = s; a unit's mark says which dictionaries have keys at or below
// it. The end-of-key child of s is base(s) itself, its base is the key's first record and its mark
// says which dictionaries hold the key; a record (first, count) per holding dictionary, in
// dictionary order, names the run of the key's entries. The values of a dictionary's entries lie
// one after another in key order; entry k's value runs from start k to start k + 1.
#include "annotator/reading/dictionary_image.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

#include "annotator/reading/yomi_data.h"
#include "platform/files.h"
#include "platform/mapped_file.h"

namespace yomi {

namespace {

constexpr char kMagic[8] = {'Y', 'O', 'M', 'I', 'D', 'I', 'C', 'T'};
constexpr std::uint32_t kVersion = 3;
constexpr std::size_t kHeaderBytes = 64;
constexpr std::size_t kDescriptorBytes = 80;
constexpr std::uint32_t kFree = 0xFFFFFFFFu;
constexpr std::uint32_t kRootCheck = 0xFFFFFFFEu;
constexpr std::size_t kCharBits = 0x10000u + 0x100u;
constexpr std::size_t kCharBytes = kCharBits / 8;
constexpr std::size_t kRecordBytes = 8;
constexpr std::size_t kMaxFieldBytes = 100;  // keys and values this long are not used by the lookups
constexpr std::uint32_t kBaseLimit = 1u << 24;  // units and records, so that a base fits beside its mark

std::uint32_t get32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
std::uint64_t get64(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
void put32(std::vector<unsigned char>& out, std::size_t at, std::uint32_t v) { std::memcpy(out.data() + at, &v, 4); }
void put64(std::vector<unsigned char>& out, std::size_t at, std::uint64_t v) { std::memcpy(out.data() + at, &v, 8); }

std::size_t aligned(std::size_t n) { return (n + 7) & ~std::size_t{7}; }

// A checksum of 8-byte words in four lanes (the image is read whole at start-up, so it must be
// quick), then the tail bytes.
std::uint64_t checksum_of(const unsigned char* p, std::size_t n) {
    constexpr std::uint64_t kPrime = 0x9E3779B97F4A7C15ull;
    std::uint64_t lane[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        for (int l = 0; l < 4; ++l) {
            lane[l] = (lane[l] ^ get64(p + i + 8 * l)) * kPrime;
            lane[l] ^= lane[l] >> 31;
        }
    }
    std::uint64_t h = n;
    for (const std::uint64_t l : lane) h = (h ^ l) * kPrime;
    for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h ^ (h >> 29);
}

// Bit number of a character: two-byte characters by their code, single bytes after them.
std::size_t char_bit(std::string_view ch) {
    if (ch.size() >= 2) {
        return (static_cast<std::size_t>(static_cast<unsigned char>(ch[0])) << 8) | static_cast<unsigned char>(ch[1]);
    }
    return 0x10000u + (ch.empty() ? 0u : static_cast<unsigned char>(ch[0]));
}

// --- Building ------------------------------------------------------------------------------------------

struct KeyRef {
    std::string_view key;
    std::uint32_t dictionary;
    std::uint32_t first, count;
};

// The double array under construction. Empty units form a ring, so that the search for a place
// for a node's children visits free units only.
class DoubleArrayBuilder {
public:
    std::vector<std::uint32_t> base, check;
    std::vector<unsigned char> marks;
    std::size_t last_used = 0;

    DoubleArrayBuilder() {
        grow(1024);
        take(0);
        check[0] = kRootCheck;
    }

    // Places children with the given codes (0 for the end of a key, else byte + 1, ascending)
    // and returns their base.
    std::uint32_t place(const std::vector<int>& codes) {
        const auto first = static_cast<std::size_t>(codes.front());
        for (;;) {
            std::size_t at = first_empty_;
            for (std::size_t tried = 0, left = empties_; tried < left && empties_ > 0; ++tried) {
                const std::size_t here = at;
                at = next_[at];
                if (here < first + 1) continue;
                const std::size_t candidate = here - first;
                bool free = !used_base_[candidate];
                if (free) {
                    grow(candidate + 258);
                    for (const int code : codes) {
                        if (check[candidate + static_cast<std::size_t>(code)] != kFree) {
                            free = false;
                            break;
                        }
                    }
                }
                if (!free) {
                    // A unit that fits no node after many tries leaves the ring, so that dense
                    // stretches are not searched again and again (it may still take a child).
                    if (++fails_[here] >= kMaxFails) take(here);
                    continue;
                }
                used_base_[candidate] = true;
                for (const int code : codes) {
                    const std::size_t t = candidate + static_cast<std::size_t>(code);
                    take(t);
                    last_used = std::max(last_used, t);
                }
                return static_cast<std::uint32_t>(candidate);
            }
            grow(base.size() * 2);  // every free unit tried: more room
        }
    }

private:
    static constexpr unsigned char kMaxFails = 16;
    std::vector<std::uint32_t> next_, prev_;
    std::vector<bool> used_base_;
    std::vector<bool> in_ring_;
    std::vector<unsigned char> fails_;
    std::size_t first_empty_ = 0;
    std::size_t empties_ = 0;

    void grow(std::size_t size) {
        const std::size_t old = base.size();
        if (size <= old) return;
        std::size_t n = std::max<std::size_t>(old, 1024);
        while (n < size) n *= 2;
        base.resize(n, 0);
        check.resize(n, kFree);
        marks.resize(n, 0);
        used_base_.resize(n);
        in_ring_.resize(n, true);
        fails_.resize(n, 0);
        next_.resize(n);
        prev_.resize(n);
        for (std::size_t i = old; i < n; ++i) {
            next_[i] = static_cast<std::uint32_t>(i + 1);
            prev_[i] = static_cast<std::uint32_t>(i - 1);
        }
        if (empties_ == 0) {
            first_empty_ = old;
            prev_[old] = static_cast<std::uint32_t>(n - 1);
            next_[n - 1] = static_cast<std::uint32_t>(old);
        } else {  // old..n-1 join the ring before its first unit, at its end
            const std::size_t tail = prev_[first_empty_];
            next_[tail] = static_cast<std::uint32_t>(old);
            prev_[old] = static_cast<std::uint32_t>(tail);
            next_[n - 1] = static_cast<std::uint32_t>(first_empty_);
            prev_[first_empty_] = static_cast<std::uint32_t>(n - 1);
        }
        empties_ += n - old;
    }

    void take(std::size_t i) {
        if (!in_ring_[i]) return;
        in_ring_[i] = false;
        if (empties_ == 1) {
            empties_ = 0;
            return;
        }
        next_[prev_[i]] = next_[i];
        prev_[next_[i]] = prev_[i];
        if (first_empty_ == i) first_empty_ = next_[i];
        --empties_;
    }
};

}  // namespace

struct DictionaryImage::Storage {
    std::vector<std::uint64_t> words;  // an image built or read into memory
    platform::MappedFile mapped;       // or a mapped file
};

DictionaryImage::~DictionaryImage() = default;

std::uint64_t DictionaryImage::checksum(std::span<const unsigned char> image) {
    return image.size() < 32 ? 0 : checksum_of(image.data() + 32, image.size() - 32);
}

std::shared_ptr<const DictionaryImage> DictionaryImage::build(std::span<const ImageSource> sources) {
    const std::size_t n = std::min<std::size_t>(sources.size(), kMaxDictionaries);

    // Every entry's key and value, and per dictionary the runs of equal keys.
    struct Built {
        std::string values;
        std::vector<std::uint32_t> starts;  // of each entry's value, and the end
        int max_key_chars = 0;
        bool digit_mark = false;
        std::vector<unsigned char> key_chars = std::vector<unsigned char>(kCharBytes, 0);
    };
    std::vector<Built> built(n);
    std::vector<KeyRef> refs;
    for (std::size_t d = 0; d < n; ++d) {
        const ImageSource& s = sources[d];
        const std::string_view text = s.text;
        const std::size_t count = s.offsets.size();
        const auto key_at = [&](std::uint32_t o) {
            const std::size_t end = std::min(text.find('\0', o), text.size());
            return text.substr(o, end - o);
        };
        std::vector<bool> entry_start(text.size() + 1, false);
        for (const std::uint32_t o : s.offsets) entry_start[o] = true;
        std::vector<std::string_view> keys(count);
        for (std::size_t k = 0; k < count; ++k) keys[k] = key_at(s.offsets[k]);
        Built& b = built[d];
        b.starts.reserve(count + 1);
        for (std::size_t k = 0; k < count; ++k) {
            const std::string_view key = keys[k];
            // A line without a TAB ends at its key: the byte behind it starts the next line.
            const std::size_t v = s.offsets[k] + key.size() + 1;
            std::string_view value;
            if (v < text.size() && !entry_start[v]) value = key_at(static_cast<std::uint32_t>(v));
            b.starts.push_back(static_cast<std::uint32_t>(b.values.size()));
            b.values.append(value);
            int chars = 0;
            for (std::size_t p = 0; p < key.size(); ++chars) {
                const std::size_t len = sjis_char_len(key, p);
                const std::size_t bit = char_bit(key.substr(p, len));
                b.key_chars[bit >> 3] |= static_cast<unsigned char>(1u << (bit & 7));
                p += len;
            }
            b.max_key_chars = std::max(b.max_key_chars, chars);
            if (key.find("ＮＵＭ") != std::string_view::npos) b.digit_mark = true;
        }
        b.starts.push_back(static_cast<std::uint32_t>(b.values.size()));
        for (std::size_t k = 0; k < count;) {
            std::size_t e = k + 1;
            while (e < count && keys[e] == keys[k]) ++e;
            refs.push_back({keys[k], static_cast<std::uint32_t>(d), static_cast<std::uint32_t>(k),
                            static_cast<std::uint32_t>(e - k)});
            k = e;
        }
    }
    std::stable_sort(refs.begin(), refs.end(), [](const KeyRef& a, const KeyRef& b) { return a.key < b.key; });

    // The distinct keys, with their holders and first record.
    std::vector<std::string_view> keys;
    std::vector<unsigned char> holders;
    std::vector<std::uint32_t> first_record;
    for (std::size_t r = 0; r < refs.size(); ++r) {
        if (keys.empty() || keys.back() != refs[r].key) {
            keys.push_back(refs[r].key);
            holders.push_back(0);
            first_record.push_back(static_cast<std::uint32_t>(r));
        }
        holders.back() |= static_cast<unsigned char>(1u << refs[r].dictionary);
    }

    // The trie, node by node in depth-first order: each node covers the keys [lo, hi) that share
    // their first depth bytes.
    DoubleArrayBuilder da;
    struct Node {
        std::size_t lo, hi, depth;
        std::uint32_t unit;
    };
    std::vector<Node> stack;
    if (!keys.empty()) {
        for (const unsigned char h : holders) da.marks[0] |= h;
        stack.push_back({0, keys.size(), 0, 0});
    }
    std::vector<int> codes;
    std::vector<std::size_t> from;
    while (!stack.empty()) {
        const Node node = stack.back();
        stack.pop_back();
        codes.clear();
        from.clear();
        for (std::size_t i = node.lo; i < node.hi; ++i) {
            const std::string_view key = keys[i];
            const int code = node.depth < key.size() ? static_cast<unsigned char>(key[node.depth]) + 1 : 0;
            if (codes.empty() || codes.back() != code) {
                codes.push_back(code);
                from.push_back(i);
            }
        }
        from.push_back(node.hi);
        const std::uint32_t b = da.place(codes);
        da.base[node.unit] = b;
        const std::size_t pushed = stack.size();
        for (std::size_t c = 0; c < codes.size(); ++c) {
            const std::uint32_t t = b + static_cast<std::uint32_t>(codes[c]);
            da.check[t] = node.unit;
            unsigned char mark = 0;
            for (std::size_t i = from[c]; i < from[c + 1]; ++i) mark |= holders[i];
            da.marks[t] = mark;
            if (codes[c] == 0) {
                da.base[t] = first_record[from[c]];
            } else {
                stack.push_back({from[c], from[c + 1], node.depth + 1, t});
            }
        }
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(pushed), stack.end());
    }
    const std::size_t units = keys.empty() ? 1 : da.last_used + 1;
    if (units >= kBaseLimit || refs.size() >= kBaseLimit)
        throw std::length_error("the reading dictionaries hold more keys than one image can");

    // The layout.
    std::size_t at = kHeaderBytes + n * kDescriptorBytes;
    const std::size_t units_at = at;
    at = aligned(at + units * 8);
    const std::size_t records_at = at;
    at = aligned(at + refs.size() * kRecordBytes);
    std::vector<std::size_t> values_at(n), starts_at(n), chars_at(n);
    for (std::size_t d = 0; d < n; ++d) {
        values_at[d] = at;
        at = aligned(at + built[d].values.size());
        starts_at[d] = at;
        at = aligned(at + built[d].starts.size() * 4);
        chars_at[d] = at;
        at = aligned(at + kCharBytes);
    }
    std::vector<unsigned char> out(at, 0);
    std::memcpy(out.data(), kMagic, 8);
    put32(out, 8, kVersion);
    put32(out, 12, static_cast<std::uint32_t>(n));
    put64(out, 16, at);
    put32(out, 32, static_cast<std::uint32_t>(units));
    put32(out, 36, static_cast<std::uint32_t>(refs.size()));
    put64(out, 40, units_at);
    put64(out, 56, records_at);
    for (std::size_t u = 0; u < units; ++u) {
        put32(out, units_at + 8 * u, (da.base[u] & (kBaseLimit - 1)) | std::uint32_t{da.marks[u]} << 24);
        put32(out, units_at + 8 * u + 4, da.check[u]);
    }
    for (std::size_t r = 0; r < refs.size(); ++r) {
        put32(out, records_at + kRecordBytes * r, refs[r].first);
        put32(out, records_at + kRecordBytes * r + 4, refs[r].count);
    }
    for (std::size_t d = 0; d < n; ++d) {
        const std::size_t desc = kHeaderBytes + d * kDescriptorBytes;
        put64(out, desc, static_cast<std::uint64_t>(sources[d].stamp.size));
        put64(out, desc + 8, static_cast<std::uint64_t>(sources[d].stamp.time_ns));
        put64(out, desc + 16, values_at[d]);
        put64(out, desc + 24, built[d].values.size());
        put64(out, desc + 32, starts_at[d]);
        put32(out, desc + 40, static_cast<std::uint32_t>(sources[d].offsets.size()));
        put32(out, desc + 44, static_cast<std::uint32_t>(built[d].max_key_chars));
        put32(out, desc + 48, built[d].digit_mark ? 1u : 0u);
        put64(out, desc + 56, chars_at[d]);
        if (!built[d].values.empty()) std::memcpy(out.data() + values_at[d], built[d].values.data(), built[d].values.size());
        std::memcpy(out.data() + starts_at[d], built[d].starts.data(), built[d].starts.size() * 4);
        std::memcpy(out.data() + chars_at[d], built[d].key_chars.data(), kCharBytes);
    }
    put64(out, 24, checksum_of(out.data() + 32, out.size() - 32));

    std::vector<std::uint64_t> words(out.size() / 8);
    std::memcpy(words.data(), out.data(), out.size());
    std::string why;
    return from_bytes(std::move(words), out.size(), why);
}

std::shared_ptr<const DictionaryImage> DictionaryImage::from_bytes(std::vector<std::uint64_t> words, std::size_t size,
                                                                   std::string& why) {
    std::shared_ptr<DictionaryImage> image(new DictionaryImage);
    image->storage_ = std::make_unique<Storage>();
    image->storage_->words = std::move(words);
    image->base_ = reinterpret_cast<const unsigned char*>(image->storage_->words.data());
    image->size_ = std::min(size, image->storage_->words.size() * 8);
    if (!image->attach(why)) return nullptr;
    return image;
}

std::shared_ptr<const DictionaryImage> DictionaryImage::map_file(const std::filesystem::path& path, std::string& why) {
    std::shared_ptr<DictionaryImage> image(new DictionaryImage);
    image->storage_ = std::make_unique<Storage>();
    if (!image->storage_->mapped.open(path, why)) return nullptr;
    image->base_ = image->storage_->mapped.data();
    image->size_ = image->storage_->mapped.size();
    if (!image->attach(why)) {
        why = path.string() + ": " + why;
        return nullptr;
    }
    return image;
}

bool DictionaryImage::save(const std::filesystem::path& path, std::string& why) const {
    try {
        platform::writeFileAtomic(path, std::string_view(reinterpret_cast<const char*>(base_), size_));
    } catch (const platform::FileError& e) {
        why = e.what();
        return false;
    }
    return true;
}

bool DictionaryImage::attach(std::string& why) {
    const unsigned char* p = base_;
    const std::size_t size = size_;
    // A section of count items of item bytes at offset lies inside the image (no overflow: every
    // figure is checked against the size before it is multiplied).
    const auto inside = [size](std::uint64_t offset, std::uint64_t count, std::uint64_t item) {
        if (offset % 8 != 0 || offset > size) return false;
        return count <= (size - offset) / item;
    };
    if (size < kHeaderBytes || std::memcmp(p, kMagic, 8) != 0) {
        why = "no dictionary image";
        return false;
    }
    if (get32(p + 8) != kVersion) {
        why = "dictionary image of another version";
        return false;
    }
    const std::uint32_t n = get32(p + 12);
    if (get64(p + 16) != size || size % 8 != 0) {
        why = "dictionary image truncated";
        return false;
    }
    if (n == 0 || n > kMaxDictionaries || n * kDescriptorBytes > size - kHeaderBytes) {
        why = "dictionary image damaged (header)";
        return false;
    }
    if (get64(p + 24) != checksum_of(p + 32, size - 32)) {
        why = "dictionary image damaged (checksum)";
        return false;
    }
    unit_count_ = get32(p + 32);
    record_count_ = get32(p + 36);
    const std::uint64_t units_at = get64(p + 40);
    const std::uint64_t records_at = get64(p + 56);
    if (unit_count_ == 0 || unit_count_ >= kBaseLimit || record_count_ >= kBaseLimit ||
        !inside(units_at, unit_count_, 8) || !inside(records_at, record_count_, kRecordBytes)) {
        why = "dictionary image damaged (tables)";
        return false;
    }
    units_ = p + units_at;
    records_ = p + records_at;
    dictionary_count_ = static_cast<int>(n);
    for (std::uint32_t d = 0; d < n; ++d) {
        const unsigned char* desc = p + kHeaderBytes + d * kDescriptorBytes;
        Dictionary& dict = dicts_[d];
        dict.stamp = {static_cast<std::int64_t>(get64(desc)), static_cast<std::int64_t>(get64(desc + 8))};
        const std::uint64_t values_at = get64(desc + 16);
        const std::uint64_t values_size = get64(desc + 24);
        const std::uint64_t starts_at = get64(desc + 32);
        dict.entry_count = get32(desc + 40);
        dict.max_key_chars = static_cast<int>(std::min<std::uint32_t>(get32(desc + 44), 1u << 20));
        dict.digit_mark = (get32(desc + 48) & 1u) != 0;
        const std::uint64_t chars_at = get64(desc + 56);
        if (!inside(values_at, values_size, 1) || !inside(starts_at, std::uint64_t{dict.entry_count} + 1, 4) ||
            !inside(chars_at, kCharBytes, 1)) {
            why = "dictionary image damaged (dictionary " + std::to_string(d) + ")";
            return false;
        }
        dict.values = std::string_view(reinterpret_cast<const char*>(p + values_at), values_size);
        dict.starts = p + starts_at;
        dict.key_chars = p + chars_at;
        // The values follow one another and end inside their section.
        std::uint32_t previous = 0;
        for (std::uint32_t k = 0; k <= dict.entry_count; ++k) {
            const std::uint32_t start = get32(dict.starts + 4 * std::size_t{k});
            if (start < previous || start > values_size) {
                why = "dictionary image damaged (value outside its section)";
                return false;
            }
            previous = start;
        }
    }
    return true;
}

int DictionaryImage::count(int d) const {
    return d >= 0 && d < dictionary_count_ ? static_cast<int>(dicts_[d].entry_count) : 0;
}

SourceStamp DictionaryImage::stamp(int d) const { return d >= 0 && d < dictionary_count_ ? dicts_[d].stamp : SourceStamp{}; }


std::int64_t DictionaryImage::walk(std::uint32_t s, std::string_view bytes) const {
    for (const char c : bytes) {
        const std::uint64_t t = std::uint64_t{base_of(s)} + static_cast<unsigned char>(c) + 1;
        if (t >= unit_count_ || check_of(static_cast<std::uint32_t>(t)) != s) return -1;
        s = static_cast<std::uint32_t>(t);
    }
    return s;
}

std::optional<DictionaryImage::KeyEntries> DictionaryImage::entries_of(int d, std::string_view key) const {
    if (d < 0 || d >= dictionary_count_) return std::nullopt;
    const std::int64_t s = walk(0, key);
    if (s < 0) return std::nullopt;
    const std::uint32_t end = base_of(static_cast<std::uint32_t>(s));
    if (end >= unit_count_ || check_of(end) != static_cast<std::uint32_t>(s)) return std::nullopt;
    const unsigned mark = mark_of(end);
    if (!((mark >> d) & 1u)) return std::nullopt;
    const std::uint64_t r = std::uint64_t{base_of(end)} + std::popcount(mark & ((1u << d) - 1u));
    if (r >= record_count_) return std::nullopt;
    const unsigned char* rec = records_ + kRecordBytes * r;
    KeyEntries e{0, get32(rec), get32(rec + 4)};
    const std::uint32_t entries = dicts_[d].entry_count;
    if (e.first >= entries || e.count == 0 || e.count > entries - e.first) return std::nullopt;
    if (e.count == 1) {
        e.found = e.first;
        return e;
    }
    // The entry that a binary search over all the entries meets first: every entry before the
    // run has a smaller key, every one after it a greater one.
    std::int64_t lo = 0;
    std::int64_t hi = std::int64_t{entries} - 1;
    while (lo <= hi) {
        const std::int64_t mid = (lo + hi) / 2;
        if (mid < e.first) {
            lo = mid + 1;
        } else if (mid >= std::int64_t{e.first} + e.count) {
            hi = mid - 1;
        } else {
            e.found = static_cast<std::uint32_t>(mid);
            break;
        }
    }
    return e;
}

std::string_view DictionaryImage::value_of(const Dictionary& dict, std::uint32_t k) const {
    const std::uint32_t start = get32(dict.starts + 4 * std::size_t{k});
    return dict.values.substr(start, get32(dict.starts + 4 * std::size_t{k} + 4) - start);
}

std::optional<std::string_view> DictionaryImage::find(int d, std::string_view key) const {
    // A key or value over the limit was reported when the text was checked and is not used.
    if (key.size() >= kMaxFieldBytes) return std::nullopt;
    const auto e = entries_of(d, key);
    if (!e) return std::nullopt;
    const std::string_view value = value_of(dicts_[d], e->found);
    if (value.size() >= kMaxFieldBytes) return std::nullopt;
    return value;
}

bool DictionaryImage::has_pair(int d, std::string_view key, std::string_view value) const {
    if (key.size() >= kMaxFieldBytes || value.size() >= kMaxFieldBytes) return false;
    const auto e = entries_of(d, key);
    if (!e) return false;
    for (std::uint32_t k = e->first; k < e->first + e->count; ++k) {
        if (value_of(dicts_[d], k) == value) return true;
    }
    return false;
}

int DictionaryImage::prefix_chars(int d, std::string_view text, int max_chars, std::string_view head) const {
    if (d < 0 || d >= dictionary_count_) return head.empty() ? 0 : -1;
    const unsigned bit = 1u << d;
    std::uint32_t s = 0;
    if (!head.empty()) {
        const std::int64_t t = walk(0, head);
        if (t < 0 || !(mark_of(static_cast<std::uint32_t>(t)) & bit)) return -1;
        s = static_cast<std::uint32_t>(t);
    }
    int chars = 0;
    for (std::size_t p = 0; p < text.size() && chars < max_chars; ++chars) {
        const std::size_t n = sjis_char_len(text, p);
        const std::int64_t t = walk(s, text.substr(p, n));
        if (t < 0 || !(mark_of(static_cast<std::uint32_t>(t)) & bit)) break;
        s = static_cast<std::uint32_t>(t);
        p += n;
    }
    return chars;
}


bool DictionaryImage::key_has_char(int d, std::string_view ch) const {
    if (d < 0 || d >= dictionary_count_) return false;
    const std::size_t b = char_bit(ch);
    return (dicts_[d].key_chars[b >> 3] >> (b & 7)) & 1u;
}

int DictionaryImage::max_key_chars(int d) const {
    return d >= 0 && d < dictionary_count_ ? dicts_[d].max_key_chars : 0;
}

bool DictionaryImage::has_digit_mark_key(int d) const {
    return d >= 0 && d < dictionary_count_ && dicts_[d].digit_mark;
}

}  // namespace yomi
