#include "annotator/reading/record_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace yomi {
namespace {

// A walk written as steps over records named by letters: "a" advances, "x0" removes the record just
// passed, "x1" the current one, "x2" the one after it, "xb" the passed record two before the
// current one, "i" inserts a new record (named by a digit, in turn) before the current one.
struct Case {
    const char* what;
    const char* run;
    std::vector<const char*> steps;
};

// The run after each step, and at the end, as the same steps leave a plain array; the record at
// `at` is the current one.
std::vector<std::string> reference(const Case& c) {
    std::string records = c.run;
    std::size_t at = 0;
    char inserted = '0';
    std::vector<std::string> states;
    for (const std::string step : c.steps) {
        if (step == "a") {
            ++at;
        } else if (step == "x0") {
            records.erase(--at, 1);
        } else if (step == "x1") {
            records.erase(at, 1);
        } else if (step == "x2") {
            records.erase(at + 1, 1);
        } else if (step == "xb") {
            records.erase(at - 2, 1);
            --at;
        } else if (step == "i") {
            records.insert(at, 1, inserted++);
        }
        states.push_back(records);
    }
    states.push_back(records);
    return states;
}

// The same from the walk: its view of the run after each step, and what finish() hands back.
std::vector<std::string> walked(const Case& c) {
    YomiArray run;
    for (const char* p = c.run; *p != '\0'; ++p) {
        YomiData d;
        d.surface = std::string(1, *p);
        run.push_back(d);
    }
    RecordWalk R(run);
    char inserted = '0';
    std::vector<std::string> states;
    for (const std::string step : c.steps) {
        const std::size_t i = R.index();
        if (step == "a") {
            R.advance();
        } else if (step == "x0") {
            R.erase(i - 1);
        } else if (step == "x1") {
            R.erase(i);
        } else if (step == "x2") {
            R.erase(i + 1);
        } else if (step == "xb") {
            R.erase(i - 2);
        } else if (step == "i") {
            YomiData d;
            d.surface = std::string(1, inserted++);
            R.insert_current(d);
        }
        std::string now;
        for (std::size_t k = 0; k < R.count(); ++k) now += R[k].surface;
        states.push_back(now);
    }
    std::string records;
    for (const YomiData& d : R.finish()) records += d.surface;
    states.push_back(records);
    return states;
}

TEST(RecordWalk, RemovesAndInsertsAsAPlainArrayWould) {
    const Case cases[] = {
        {"nothing changed", "abcde", {"a", "a", "a"}},
        {"the passed record removed", "abcde", {"a", "a", "x0", "a"}},
        {"the current record removed", "abcde", {"a", "x1", "a"}},
        {"a record ahead removed", "abcde", {"a", "x2", "a", "a"}},
        {"a passed record further back removed", "abcdef", {"a", "a", "a", "xb", "a"}},
        {"inserted into the room of a removal", "abcde", {"a", "x1", "i", "a", "a"}},
        {"inserted without room", "abcde", {"a", "a", "i", "a", "i", "a"}},
        {"inserted at the start", "abc", {"i", "a", "a"}},
        {"removals after an insertion without room", "abcdef", {"a", "i", "a", "x0", "a", "x1", "xb", "a"}},
        {"inserted and removed again", "abcd", {"a", "i", "x1", "a", "i", "x1", "a"}},
        {"every record removed", "abc", {"x1", "x1", "x1"}},
        {"the whole run passed, then the last one removed", "abc", {"a", "a", "a", "x0"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(walked(c), reference(c)) << c.what;
    }
}

TEST(RecordWalk, ViewDuringTheWalk) {
    YomiArray run;
    for (const char* s : {"a", "b", "c", "d"}) {
        YomiData d;
        d.surface = s;
        run.push_back(d);
    }
    RecordWalk R(run);
    R.advance();
    R.erase(1);  // b
    EXPECT_EQ(R.index(), 1u);
    EXPECT_EQ(R.count(), 3u);
    EXPECT_EQ(R[0].surface, "a");
    EXPECT_EQ(R[1].surface, "c");
    EXPECT_EQ(R[2].surface, "d");
    YomiData x;
    x.surface = "x";
    R.insert_current(x);
    EXPECT_EQ(R[1].surface, "x");
    EXPECT_EQ(R[2].surface, "c");
    R.advance();
    R.advance();
    EXPECT_EQ(R[0].surface, "a");
    EXPECT_EQ(R[1].surface, "x");
    EXPECT_EQ(R[2].surface, "c");
    EXPECT_FALSE(R.at_end());
    run = R.finish();
    ASSERT_EQ(run.size(), 4u);
    EXPECT_EQ(run[3].surface, "d");
}

}  // namespace
}  // namespace yomi
