// A forward walk over a run's records that removes and inserts records in passing without moving the
// rest of the array: the records already passed are collected in a second array, so a pass over the
// run stays linear however many word spaces it takes out.
#pragma once

#include <cstddef>
#include <utility>

#include "annotator/reading/yomi_data.h"

namespace yomi {

class RecordWalk {
public:
    // Walks the records of run, which is left in an unspecified state until finish() returns them.
    explicit RecordWalk(YomiArray& run) : pending_(run) { done_.reserve(run.size() + 8); }

    // Index of the current record (the number of records passed).
    std::size_t index() const { return done_.size(); }
    // Number of records of the run as it stands now.
    std::size_t count() const { return done_.size() + pending_.size() - next_; }
    bool at_end() const { return next_ == pending_.size(); }

    // The record at an index of the run as it stands now (0 <= idx < count()).
    YomiData& operator[](std::size_t idx) {
        return idx < done_.size() ? done_[idx] : pending_[next_ + (idx - done_.size())];
    }

    // Passes the current record: index() grows by one.
    void advance() { done_.push_back(std::move(pending_[next_++])); }

    // Removes the record at idx. Removing the record just passed (index() - 1) or the current one is
    // constant time; a record further ahead costs the records between.
    void erase(std::size_t idx) {
        if (idx + 1 == done_.size()) {
            done_.pop_back();
            return;
        }
        if (idx < done_.size()) {
            done_.erase(done_.begin() + static_cast<std::ptrdiff_t>(idx));
            return;
        }
        for (std::size_t p = next_ + (idx - done_.size()); p > next_; --p) {
            pending_[p] = std::move(pending_[p - 1]);
        }
        ++next_;
    }

    // Inserts a record before the current one; it becomes the current record.
    void insert_current(YomiData record) {
        if (next_ > 0) {
            pending_[--next_] = std::move(record);
        } else {
            pending_.insert(pending_.begin(), std::move(record));
        }
    }

    // Passes every remaining record and hands back the whole run.
    YomiArray finish() {
        while (!at_end()) advance();
        pending_.clear();
        return std::move(done_);
    }

private:
    YomiArray done_;
    YomiArray& pending_;
    std::size_t next_ = 0;
};

}  // namespace yomi
