// A forward walk over a run's records that removes and inserts records in passing without moving the
// rest of the array: the records already passed are kept at the front of the array and the records
// still to come at its back, with the room that removals leave between them, so a pass over the run
// stays linear however many word spaces it takes out, and a pass that changes nothing moves nothing.
// An insertion where no room is left moves the records passed so far to an array of their own once;
// the walk then goes on in two arrays, still linear.
#pragma once

#include <cstddef>
#include <utility>

#include "annotator/reading/yomi_data.h"

namespace yomi {

class RecordWalk {
public:
    // Walks the records of run, which is left in an unspecified state until finish() returns them.
    explicit RecordWalk(YomiArray& run) : pending_(run) {}

    // Index of the current record (the number of records passed).
    std::size_t index() const { return passed_; }
    // Number of records of the run as it stands now.
    std::size_t count() const { return passed_ + pending_.size() - next_; }
    bool at_end() const { return next_ == pending_.size(); }

    // The record at an index of the run as it stands now (0 <= idx < count()).
    YomiData& operator[](std::size_t idx) {
        if (idx < passed_) return apart_ ? done_[idx] : pending_[idx];
        return pending_[next_ + (idx - passed_)];
    }

    // Passes the current record: index() grows by one.
    void advance() {
        if (apart_) {
            done_.push_back(std::move(pending_[next_]));
        } else if (passed_ != next_) {
            pending_[passed_] = std::move(pending_[next_]);
        }
        ++passed_;
        ++next_;
    }

    // Removes the record at idx. Removing the record just passed (index() - 1) or the current one is
    // constant time; a record further ahead costs the records between.
    void erase(std::size_t idx) {
        if (idx < passed_) {
            // The passed records after idx close up; the last one's place joins the room.
            YomiData* passed = apart_ ? done_.data() : pending_.data();
            for (std::size_t p = idx; p + 1 < passed_; ++p) passed[p] = std::move(passed[p + 1]);
            --passed_;
            if (apart_) done_.pop_back();
            return;
        }
        for (std::size_t p = next_ + (idx - passed_); p > next_; --p) {
            pending_[p] = std::move(pending_[p - 1]);
        }
        ++next_;
    }

    // Inserts a record before the current one; it becomes the current record.
    void insert_current(YomiData record) {
        if (!apart_ && next_ == passed_ && next_ > 0) {
            // No room left between the passed records and the current one.
            done_.reserve(pending_.size() + 8);
            for (std::size_t p = 0; p < passed_; ++p) done_.push_back(std::move(pending_[p]));
            apart_ = true;
        }
        if (next_ > (apart_ ? 0 : passed_)) {
            pending_[--next_] = std::move(record);
        } else {
            pending_.insert(pending_.begin(), std::move(record));
        }
    }

    // Passes every remaining record and hands back the whole run.
    YomiArray finish() {
        while (!at_end()) advance();
        if (apart_) {
            pending_.clear();
            return std::move(done_);
        }
        pending_.resize(passed_);
        return std::move(pending_);
    }

private:
    YomiArray& pending_;     // the run: the passed records at its front unless apart_, the rest from next_
    YomiArray done_;         // the passed records once they are apart
    std::size_t passed_ = 0;
    std::size_t next_ = 0;
    bool apart_ = false;
};

}  // namespace yomi
