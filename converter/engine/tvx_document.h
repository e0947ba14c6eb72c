// The braille document as the converter builds it: a list of lines, each a sequence of "char",
// "br" and "separator" nodes. It mirrors the TVX document element for element (document / head /
// use orgpage="yes" / body / line orgpage=... / char mode=... nabcc=...) and is turned into XML only
// when it is written, so that building it costs no XML tree work per cell.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "braille_char.h"

// The cells placed in one document, each distinct cell (mode, print text, NABCC) held once; the
// document's char nodes point to them, which keeps a node small (a document holds one per cell).
class TvxStrings {
public:
    struct Entry {
        BrailleChar::Mode mode = BrailleChar::Mode::TEXT;
        std::string text;
        std::string nabcc;
        // Worked out on first use, the same for every node of the cell: the writer's markup, and
        // the number of blanks the tables put after the cell (-1: not yet looked up).
        mutable std::string element;
        mutable int afterSpace = -1;
    };
    // The entry of this cell; the same entry (at the same address) every time.
    const Entry& intern(BrailleChar::Mode mode, std::string_view text, std::string_view nabcc) {
        const auto it = entries_.find(Key{mode, text, nabcc});
        if (it != entries_.end()) return *it;
        return *entries_.insert(Entry{mode, std::string(text), std::string(nabcc), {}, -1}).first;
    }
    // The entry of this cell. The cells placed are mostly the same few table cells over and over:
    // a slot per recently placed cell address answers those without hashing, after checking that
    // the entry still matches the cell's values.
    const Entry& intern(const BrailleChar& c) {
        Recent& slot = recent_[(reinterpret_cast<std::uintptr_t>(&c) >> 4) % recent_.size()];
        if (slot.cell == &c && slot.entry->mode == c.getMode() && slot.entry->nabcc == c.getNABCC() &&
            slot.entry->text == c.getSumiji())
            return *slot.entry;
        const Entry& e = intern(c.getMode(), c.getSumiji(), c.getNABCC());
        slot = {&c, &e};
        return e;
    }
private:
    using Key = std::tuple<BrailleChar::Mode, std::string_view, std::string_view>;
    struct Hash {
        using is_transparent = void;
        // The print text alone nearly always tells entries apart; equality checks all three.
        std::size_t operator()(const Key& k) const noexcept { return std::hash<std::string_view>{}(std::get<1>(k)); }
        std::size_t operator()(const Entry& e) const noexcept { return (*this)(key(e)); }
    };
    struct Equal {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const noexcept {
            return key(a) == key(b);
        }
    };
    static Key key(const Entry& e) { return {e.mode, e.text, e.nabcc}; }
    static Key key(const Key& k) { return k; }
    // Node-based: entries keep their addresses as the set grows.
    std::unordered_set<Entry, Hash, Equal> entries_;
    struct Recent {
        const BrailleChar* cell = nullptr;
        const Entry* entry = nullptr;
    };
    std::array<Recent, 256> recent_{};
};

// The entries that br and separator nodes point to: no cell, empty texts.
inline const TvxStrings::Entry TVX_BR_ENTRY{};
inline const TvxStrings::Entry TVX_SEPARATOR_ENTRY{};

// One child of a line: a char node points to its cell in the document's TvxStrings, a br or
// separator node to its own entry, so that a node is one pointer and a line of cells stays small.
struct TvxNode {
    const TvxStrings::Entry* entry = &TVX_BR_ENTRY;

    static TvxNode makeChar(TvxStrings& strings, const BrailleChar& c) { return {&strings.intern(c)}; }
    static TvxNode makeBr() { return {&TVX_BR_ENTRY}; }
    static TvxNode makeSeparator() { return {&TVX_SEPARATOR_ENTRY}; }

    bool isBr() const { return entry == &TVX_BR_ENTRY; }
    bool isSeparator() const { return entry == &TVX_SEPARATOR_ENTRY; }
    bool isChar() const { return !isBr() && !isSeparator(); }
    // For Char only: the "mode" attribute, the "nabcc" attribute and the text (the print form).
    BrailleChar::Mode mode() const { return entry->mode; }
    std::string_view nabcc() const { return entry->nabcc; }
    std::string_view text() const { return entry->text; }
    // The "mode" attribute as written: "text" or "math".
    std::string_view modeText() const { return BrailleChar::modeName(entry->mode); }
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
            if (c.isChar()) n += static_cast<int>(c.nabcc().size());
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
