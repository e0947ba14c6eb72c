// The tables of a finished piece of work (a text run's), kept with their room for the next piece of
// the same kind in the thread: a document's runs are short and many, and each would otherwise grow
// its tables anew. Owner tells the kinds of work apart.
#pragma once

#include <tuple>
#include <utility>

namespace yomi {

template <class Owner, class... Tables>
class KeptTables {
public:
    // Moves the tables kept last into the given ones, when any are kept.
    static void take(Tables&... tables) {
        Slot& s = slot();
        if (!s.filled) return;
        s.filled = false;
        std::apply([&](Tables&... kept) { ((tables = std::move(kept)), ...); }, s.kept);
    }
    // Keeps the given tables for the next take; false when some are kept already.
    static bool keep(Tables&... tables) {
        Slot& s = slot();
        if (s.filled) return false;
        std::apply([&](Tables&... kept) { ((kept = std::move(tables)), ...); }, s.kept);
        s.filled = true;
        return true;
    }

private:
    struct Slot {
        bool filled = false;
        std::tuple<Tables...> kept;
    };
    static Slot& slot() {
        static thread_local Slot s;
        return s;
    }
};

}  // namespace yomi
