// Candidate structures for looking up every dictionary key that starts at a position of a text: the
// keys of the six generated dictionaries in one structure, each key marking which dictionaries hold
// it, searched for all its prefixes at every character of the evaluation sentences (CP932). Prints,
// per structure, the build time, its memory and the common-prefix searches per second, and checks
// that all structures find the same keys.
//   - exact lookups: a binary search of the sorted keys for every candidate length, one lookup per
//     length up to the longest key (the way a table of sorted keys is searched one key at a time);
//   - sorted keys: the range of keys that share the text's first d bytes, narrowed byte by byte;
//   - image trie: the engine's own dictionary image (one double-array trie over the six), built
//     from the dictionary texts, and the time to map and check its saved file;
//   - marisa: Debian's libmarisa (its common-prefix search), when the library is installed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "annotator/reading/dictionaries.h"
#include "annotator/reading/dictionary_image.h"
#include "platform/encoding.h"
#include "platform/files.h"

#ifdef YOMIKIT_HAVE_MARISA
#include <marisa.h>
#endif

namespace {

namespace fs = std::filesystem;

const char* const kNames[] = {"dictionary.txt", "gobi.txt",         "onyomi.txt",
                              "kunyomi.txt",    "bunmyakuizon.txt", "unit_table.txt"};

// The keys of all six dictionaries, sorted and unique, with a bit per dictionary that holds the key.
struct KeySet {
    std::vector<std::string> keys;
    std::vector<std::uint8_t> holders;
    std::size_t longest = 0;
};

KeySet load_keys(const fs::path& folder) {
    std::vector<std::pair<std::string, std::uint8_t>> all;
    for (std::size_t d = 0; d < std::size(kNames); ++d) {
        const std::string text = platform::readFile(folder / kNames[d]);
        std::size_t begin = 0;
        while (begin < text.size()) {
            std::size_t end = text.find('\n', begin);
            if (end == std::string::npos) end = text.size();
            std::string_view line(text.data() + begin, end - begin);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            const std::string_view key = line.substr(0, line.find('\t'));
            if (!key.empty()) all.emplace_back(std::string(key), static_cast<std::uint8_t>(1u << d));
            begin = end + 1;
        }
    }
    std::sort(all.begin(), all.end());
    KeySet set;
    for (const auto& [key, bit] : all) {
        if (!set.keys.empty() && set.keys.back() == key) {
            set.holders.back() |= bit;
            continue;
        }
        set.keys.push_back(key);
        set.holders.push_back(bit);
        set.longest = std::max(set.longest, key.size());
    }
    return set;
}

// The evaluation sentences in CP932, and the byte offset of every character in them.
struct Text {
    std::string bytes;
    std::vector<std::size_t> starts;
};

Text load_text(const fs::path& sentences) {
    Text text;
    std::ifstream in(sentences, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        text.bytes += platform::utf8ToCp932(line.substr(0, line.find('\t')));
    }
    for (std::size_t i = 0; i < text.bytes.size(); i += platform::cp932CharLength(text.bytes, i)) text.starts.push_back(i);
    return text;
}

// Each structure's search hands the ids (indexes into KeySet::keys) of the keys that are prefixes of
// the text at a position to a callback, in order of length.

// --- Exact lookups, one per candidate length ---------------------------------------------------------

struct ExactLookups {
    const KeySet* set = nullptr;
    std::size_t bytes() const { return 0; }  // searches the key set itself
    template <typename F>
    void search(std::string_view text, F&& found) const {
        const std::size_t most = std::min(set->longest, text.size());
        for (std::size_t len = 1; len <= most; ++len) {
            const std::string_view key = text.substr(0, len);
            const auto it = std::lower_bound(set->keys.begin(), set->keys.end(), key,
                                             [](const std::string& a, std::string_view b) { return std::string_view(a) < b; });
            if (it != set->keys.end() && *it == key) found(len, set->holders[static_cast<std::size_t>(it - set->keys.begin())]);
        }
    }
};

// --- Sorted keys, the range narrowed byte by byte -----------------------------------------------------

struct SortedKeys {
    std::string pool;                  // the keys one after another
    std::vector<std::uint32_t> begin;  // key i is pool[begin[i], begin[i + 1])
    const KeySet* set;

    explicit SortedKeys(const KeySet& keys) : set(&keys) {
        for (const std::string& key : keys.keys) {
            begin.push_back(static_cast<std::uint32_t>(pool.size()));
            pool += key;
        }
        begin.push_back(static_cast<std::uint32_t>(pool.size()));
    }
    std::size_t bytes() const { return pool.capacity() + begin.capacity() * sizeof(std::uint32_t); }
    std::size_t length(std::size_t i) const { return begin[i + 1] - begin[i]; }
    // The byte of key i at depth d; keys that end before d sort first, as -1.
    int at(std::size_t i, std::size_t d) const { return d < length(i) ? static_cast<unsigned char>(pool[begin[i] + d]) : -1; }

    template <typename F>
    void search(std::string_view text, F&& found) const {
        std::size_t lo = 0, hi = begin.size() - 1;
        for (std::size_t d = 0; d < text.size() && lo < hi; ++d) {
            const int c = static_cast<unsigned char>(text[d]);
            // Keys [lo, hi) share text[0, d); those of length d come first.
            std::size_t first = lo, count = hi - lo;
            while (count > 0) {  // first key whose byte at d is >= c
                const std::size_t step = count / 2;
                if (at(first + step, d) < c) {
                    first += step + 1;
                    count -= step + 1;
                } else {
                    count = step;
                }
            }
            std::size_t last = first;
            count = hi - first;
            while (count > 0) {  // first key whose byte at d is > c
                const std::size_t step = count / 2;
                if (at(last + step, d) <= c) {
                    last += step + 1;
                    count -= step + 1;
                } else {
                    count = step;
                }
            }
            lo = first;
            hi = last;
            if (lo < hi && length(lo) == d + 1) found(d + 1, set->holders[lo]);
        }
    }
};

// --- The dictionary image ------------------------------------------------------------------------------

// The engine's own structure: the six dictionaries in one image, its trie walked once per position.
struct Image {
    std::vector<yomi::DictIndex> dictionaries;
    std::shared_ptr<const yomi::DictionaryImage> image;

    explicit Image(const fs::path& folder) : dictionaries(std::size(kNames)) {
        std::vector<yomi::ImageSource> sources;
        for (std::size_t d = 0; d < std::size(kNames); ++d) {
            dictionaries[d].load_text(platform::readFile(folder / kNames[d]));
            sources.push_back(dictionaries[d].source());
        }
        image = yomi::DictionaryImage::build(sources);
    }
    std::size_t bytes() const { return image->bytes().size(); }

    template <typename F>
    void search(std::string_view text, F&& found) const {
        image->key_ends(text, [&](std::size_t length, unsigned marks) { found(length, marks); });
    }
};

// --- marisa --------------------------------------------------------------------------------------------

#ifdef YOMIKIT_HAVE_MARISA
struct Marisa {
    marisa::Trie trie;
    std::vector<std::uint32_t> id_of;  // marisa's key id -> index into KeySet::keys
    mutable marisa::Agent agent;       // kept from search to search, as a caller would
    const KeySet* keys;

    explicit Marisa(const KeySet& set) : keys(&set) {
        marisa::Keyset keyset;
        for (const std::string& key : set.keys) keyset.push_back(key.data(), key.size());
        trie.build(keyset);
        id_of.resize(set.keys.size());
        for (std::size_t i = 0; i < keyset.size(); ++i) id_of[keyset[i].id()] = static_cast<std::uint32_t>(i);
    }
    std::size_t bytes() const { return trie.io_size() + id_of.capacity() * sizeof(std::uint32_t); }

    template <typename F>
    void search(std::string_view text, F&& found) const {
        agent.set_query(text.data(), std::min<std::size_t>(text.size(), 64));
        while (trie.common_prefix_search(agent)) found(agent.key().length(), keys->holders[id_of[agent.key().id()]]);
    }
};
#endif

// --- Measurement ---------------------------------------------------------------------------------------

// Seconds on the monotonic clock (<chrono> does not compile with the engine's CP932 literals).
double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double seconds_since(double start) { return now() - start; }

std::size_t resident_kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6));
    }
    return 0;
}

struct Result {
    std::uint64_t found = 0;     // keys found over the whole text
    std::uint64_t checksum = 0;  // of their lengths and holders, to compare the structures
};

template <typename Structure>
Result search_text(const Structure& structure, const Text& text, std::size_t longest) {
    Result result;
    for (const std::size_t start : text.starts) {
        const std::string_view rest = std::string_view(text.bytes).substr(start, longest);
        structure.search(rest, [&](std::size_t length, unsigned holders) {
            ++result.found;
            result.checksum = result.checksum * 1000003u + length * 64u + holders;
        });
    }
    return result;
}

template <typename Make>
void measure(const char* name, const KeySet& set, const Text& text, Make make, const Result* reference) {
    const std::size_t rss_before = resident_kb();
    const double build_start = now();
    const auto structure = make();
    const double build = seconds_since(build_start);
    const std::size_t rss_grown = resident_kb() - std::min(resident_kb(), rss_before);
    // The keys of one position are never longer than the longest key (marisa's query is capped at 64).
    const std::size_t longest = std::min<std::size_t>(set.longest, 64);
    Result result;
    std::uint64_t searches = 0;
    const double start = now();
    do {
        result = search_text(structure, text, longest);
        searches += text.starts.size();
    } while (seconds_since(start) < 1.0);
    const double elapsed = seconds_since(start);
    const bool same = reference == nullptr || (result.found == reference->found && result.checksum == reference->checksum);
    std::printf("%-16s %9.3f %10.1f %10.1f %12.2f %10llu %s\n", name, build, static_cast<double>(structure.bytes()) / 1048576,
                static_cast<double>(rss_grown) / 1024, static_cast<double>(searches) / elapsed / 1e6,
                static_cast<unsigned long long>(result.found), same ? "same keys" : "DIFFERENT KEYS");
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path plugin = argc > 1 ? fs::path(argv[1]) : fs::path(NDM_PLUGIN_DIR);
    const fs::path sentences = fs::path(NDM_SOURCE_DIR) / "data" / "reading_eval" / "sentences.tsv";
    for (const char* name : kNames) {
        if (!fs::exists(plugin / name)) {
            std::fprintf(stderr, "no generated dictionary %s in %s\n", name, plugin.c_str());
            return 2;
        }
    }
    const double load_start = now();
    const KeySet set = load_keys(plugin);
    const double load = seconds_since(load_start);
    const Text text = load_text(sentences);
    std::size_t key_bytes = 0;
    for (const std::string& key : set.keys) key_bytes += key.size();
    std::printf("%zu distinct keys (%.1f MB of key bytes, longest %zu bytes) read from the six dictionaries in %.2f s\n",
                set.keys.size(), static_cast<double>(key_bytes) / 1048576, set.longest, load);
    std::printf("text: %zu bytes, %zu characters (a common-prefix search at each)\n\n", text.bytes.size(), text.starts.size());
    std::printf("%-16s %9s %10s %10s %12s %10s\n", "structure", "build s", "size MB", "RSS+ MB", "M searches/s", "keys found");

    const Result reference = search_text(SortedKeys(set), text, std::min<std::size_t>(set.longest, 64));
    measure("exact lookups", set, text, [&] { return ExactLookups{&set}; }, &reference);
    measure("sorted keys", set, text, [&] { return SortedKeys(set); }, &reference);
    measure("image trie", set, text, [&] { return Image(plugin); }, &reference);
    {
        // Start-up from the saved image, as Yomikit maps it.
        const fs::path saved = yomi::dictionary_image_path(plugin / "dictionary.txt");
        std::string why;
        const double map_start = now();
        const auto mapped = yomi::DictionaryImage::map_file(saved, why);
        const double map = seconds_since(map_start);
        if (mapped) {
            std::printf("%-16s %9.6f s to map and check the saved image (%zu bytes)\n", "image mmap", map,
                        mapped->bytes().size());
        } else {
            std::printf("%-16s %s\n", "image mmap", why.c_str());
        }
    }
#ifdef YOMIKIT_HAVE_MARISA
    measure("marisa", set, text, [&] { return Marisa(set); }, &reference);
    {
        // Start-up from a saved trie: written once, then memory-mapped as a run would.
        const fs::path saved = fs::temp_directory_path() / ("key_lookup_bench_" + std::to_string(::getpid()) + ".marisa");
        const Marisa built(set);
        built.trie.save(saved.c_str());
        const double map_start = now();
        marisa::Trie mapped;
        mapped.mmap(saved.c_str());
        const double map = seconds_since(map_start);
        std::printf("%-16s %9.6f s to map the saved trie (%zu bytes)\n", "marisa mmap", map,
                    static_cast<std::size_t>(fs::file_size(saved)));
        fs::remove(saved);
    }
#else
    std::printf("%-16s (libmarisa-dev not installed)\n", "marisa");
#endif
    return 0;
}
