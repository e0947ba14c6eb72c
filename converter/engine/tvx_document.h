// The braille document as the converter builds it: a list of lines, each a sequence of "char",
// "br" and "separator" nodes. It mirrors the TVX document element for element (document / head /
// use orgpage="yes" / body / line orgpage=... / char mode=... nabcc=...) and is turned into XML only
// when it is written, so that building it costs no XML tree work per cell.
#pragma once

#include <list>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "braille_char.h"

// The print texts and NABCC strings of the cells placed in one document, each held once; the
// document's char nodes refer to them, which keeps a node small (a document holds one per cell).
class TvxStrings {
public:
    struct Entry {
        std::string text;
        std::string nabcc;
    };
    // The entry of this print text and NABCC; the same entry (at the same address) every time.
    const Entry& intern(std::string_view text, std::string_view nabcc) {
        const auto it = entries_.find(Key{text, nabcc});
        if (it != entries_.end()) return *it;
        return *entries_.insert(Entry{std::string(text), std::string(nabcc)}).first;
    }

private:
    using Key = std::pair<std::string_view, std::string_view>;
    struct Hash {
        using is_transparent = void;
        // The print text alone nearly always tells entries apart; equality checks both.
        std::size_t operator()(const Key& k) const noexcept { return std::hash<std::string_view>{}(k.first); }
        std::size_t operator()(const Entry& e) const noexcept { return (*this)(Key{e.text, e.nabcc}); }
    };
    struct Equal {
        using is_transparent = void;
        static Key key(const Entry& e) { return {e.text, e.nabcc}; }
        static Key key(const Key& k) { return k; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const noexcept {
            return key(a) == key(b);
        }
    };
    // Node-based: entries keep their addresses as the set grows.
    std::unordered_set<Entry, Hash, Equal> entries_;
};

struct TvxNode {
    enum class Kind : unsigned char { Char, Br, Separator };

    Kind kind = Kind::Char;
    // For Char only: the "mode" attribute, the "nabcc" attribute and the text (the print form).
    // Both views refer to the document's TvxStrings.
    BrailleChar::Mode mode = BrailleChar::Mode::TEXT;
    std::string_view nabcc;
    std::string_view text;

    static TvxNode makeChar(TvxStrings& strings, const BrailleChar& c) {
        const TvxStrings::Entry& e = strings.intern(c.getSumiji(), c.getNABCC());
        return {Kind::Char, c.getMode(), e.nabcc, e.text};
    }
    static TvxNode makeBr() { return {Kind::Br, BrailleChar::Mode::TEXT, {}, {}}; }
    static TvxNode makeSeparator() { return {Kind::Separator, BrailleChar::Mode::TEXT, {}, {}}; }

    bool isChar() const { return kind == Kind::Char; }
    bool isBr() const { return kind == Kind::Br; }
    bool isSeparator() const { return kind == Kind::Separator; }
    // The "mode" attribute as written: "text" or "math".
    std::string_view modeText() const { return BrailleChar::modeName(mode); }
};

struct TvxLine {
    // The "orgpage" attribute; absent when hasOrgpage is false.
    bool hasOrgpage = false;
    std::string orgpage;
    std::vector<TvxNode> children;

    // Sum of the NABCC lengths of the line's char nodes (its width in cells).
    int charLength() const {
        int n = 0;
        for (const TvxNode& c : children)
            if (c.isChar()) n += static_cast<int>(c.nabcc.size());
        return n;
    }
    // Number of char nodes.
    int charCount() const {
        int n = 0;
        for (const TvxNode& c : children)
            if (c.isChar()) ++n;
        return n;
    }
};

// The body's line elements in order. Iterators stay valid while lines are added or removed
// elsewhere, so a line can be handed around as a LineRef like an element node.
using TvxLines = std::list<TvxLine>;
using LineRef = TvxLines::iterator;
