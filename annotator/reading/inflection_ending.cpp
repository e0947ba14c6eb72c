// The inflection-ending check: a scan over the text's positions rejects what looks like the start of
// a content word or a run of particles, then the ending dictionary reads the text whole or as a chain
// of its entries.
#include "annotator/reading/inflection_ending.h"

#include <array>
#include <cstdint>
#include <cstddef>
#include <vector>

#include "annotator/reading/char_classes.h"
#include "annotator/reading/yomi_data.h"

namespace yomi {
namespace {

// Beginnings that no ending has at any examined position.
constexpr std::string_view kRejectedBeginnings[] = {
    "あ",
    "いい", "いこ",
    "えや",
    "かけ", "がが", "がけ", "がし", "がで", "がな", "がに", "がの", "がは", "がを",
    "こと",
    "すんだ", "すんで",
    "とし", "とっ", "とって", "とと", "ともが", "ともに", "ともの", "ともは", "ともを",
    "なか", "なかった", "なし", "なった", "なって", "なな", "なに", "なは", "なや", "なを",
    "のこぎり", "のし", "のち", "のって", "のの",
    "はし", "はって", "はに", "はの", "はは", "はも", "はや", "はを",
    "もし", "もつ", "もって", "もとか", "もとが", "もとだ", "もとで", "もとと", "もとに", "もとの",
    "もとは", "もとへ", "もとや", "もの", "もは", "もも", "もら",
    "やって", "やま",
    "よって",
    "らい",
    "わって",
    "をが", "をし", "をに", "をの", "をは", "をより",
};

// A rest beginning with か is an ending only when it is one of these whole.
constexpr std::string_view kKaEndings[] = {
    "かで", "かと", "かな", "かなぁ", "かに", "かの", "かは", "かや",
    "から", "からか", "からな", "からね", "からや", "からよ", "かを",
};

// The text is made of whole two-byte characters (the scan steps two bytes at a time).
bool all_double_byte(std::string_view text) {
    if (text.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        if (sjis_char_len(text, i) != 2) return false;
    }
    return true;
}

// The rejected beginnings grouped by their second byte, so that a position compares only the few
// that can match it rather than the whole table.
class RejectedBeginnings {
public:
    RejectedBeginnings() {
        for (std::string_view r : kRejectedBeginnings) by_second_byte_[static_cast<unsigned char>(r[1])].push_back(r);
    }
    bool match(std::string_view rest) const {
        if (rest.size() < 2) return false;
        for (std::string_view r : by_second_byte_[static_cast<unsigned char>(rest[1])]) {
            if (rest.starts_with(r)) return true;
        }
        return false;
    }

private:
    std::array<std::vector<std::string_view>, 256> by_second_byte_;
};

bool is_rejected_beginning(std::string_view rest, std::size_t i) {
    static const RejectedBeginnings rejected;
    if (rejected.match(rest)) return true;
    if (rest.starts_with("なが") && !rest.starts_with("ながら")) return true;
    return i > 0 && rest.starts_with("なん");
}

// The scan; true when the text may go on to the dictionary stage.
bool passes_scan(std::string_view text) {
    const std::size_t length = text.size();
    if (length < 4) return true;
    const std::size_t last = length - 4;  // the last examined position
    int no_count = 0, da_count = 0, de_count = 0, mo_count = 0;
    for (std::size_t i = 0; i <= last; i += 2) {
        const std::string_view rest = text.substr(i);
        const std::string_view next = rest.substr(2, 2);  // the character after the one at i
        if (rest.starts_with("の") || rest.starts_with("ん")) {
            // A second の or ん is allowed only as the colloquial ending のなぁ / んなあ / んなっ.
            if (++no_count >= 2) {
                const std::string_view after = rest.substr(2);
                if (after != "なぁ" && after != "なあ" && after != "なっ") return false;
            }
        } else if (rest.starts_with("だ")) {
            if (++da_count >= 3) return false;
        } else if (rest.starts_with("で")) {
            if (++de_count >= 2) return false;
        } else if (rest.starts_with("も")) {
            if (++mo_count >= 2) return false;
        }
        if (is_rejected_beginning(rest, i)) return false;
        if (rest.starts_with("か")) {
            for (std::string_view k : kKaEndings) {
                if (rest == k) return true;
            }
            return false;
        }
        if (rest.starts_with("や")) {
            if (i < last || !is_char_of(next, "となねん")) return false;
        }
        if (rest.starts_with("が") || rest.starts_with("は") || rest.starts_with("を")) {
            if (i < last || !is_char_of(next, "となにねの")) return false;
        }
    }
    return true;
}

// The check of the text from byte offset on. A remainder that failed once fails again, so failed
// offsets are remembered: without that, texts with many short leading entries would be split in an
// exponential number of ways.
class EndingCheck {
public:
    EndingCheck(std::string_view text, const DictIndex& gobi) : text_(text), gobi_(gobi) {
        const std::size_t slots = text.size() / 2 + 1;
        if (slots > small_.size()) {
            large_.assign(slots, 0);
            failed_ = large_.data();
        }
    }
    // With the flags of an earlier check of the same text (at least text.size() / 2 + 1 of them).
    EndingCheck(std::string_view text, const DictIndex& gobi, unsigned char* failed)
        : text_(text), gobi_(gobi), failed_(failed) {}

    bool accepts(std::size_t offset, std::string& reading) {
        reading.clear();
        if (failed_[offset / 2]) return false;
        if (check(offset, reading)) return true;
        failed_[offset / 2] = 1;
        return false;
    }

private:
    bool check(std::size_t offset, std::string& reading) {
        const std::string_view text = text_.substr(offset);
        if (!passes_scan(text)) return false;
        // The keys of the ending dictionary that the text begins with, in one walk of its trie:
        // bit k for a key of k bytes. Only those lengths are looked up.
        const bool walked = text.size() < 64;
        std::uint64_t key_lengths = 0;
        if (walked) {
            const unsigned bit = 1u << gobi_.image_slot();
            gobi_.lookup_image().key_ends(text, [&](std::size_t length, unsigned marks) {
                if (marks & bit) key_lengths |= std::uint64_t{1} << length;
            });
        }
        const auto may_be_key = [&](std::size_t length) { return !walked || ((key_lengths >> length) & 1u); };
        if (may_be_key(text.size())) {
            if (const auto whole = gobi_.find(text); whole && !whole->empty()) {
                reading.assign(*whole);
                return true;
            }
        }
        if (text.size() <= 4) return false;
        // The shortest leading entry whose remainder is itself an accepted ending wins.
        std::string rest_reading;
        for (std::size_t a = 2; a < text.size(); a += 2) {
            if (failed_[(offset + a) / 2]) continue;  // the remainder is known to fail
            if (!may_be_key(a)) continue;
            const auto head = gobi_.find(text.substr(0, a));
            if (!head) continue;
            if (accepts(offset + a, rest_reading)) {
                reading.assign(*head);
                reading += rest_reading;
                return true;
            }
        }
        return false;
    }

    std::string_view text_;
    const DictIndex& gobi_;
    // One flag per two-byte position; texts of the usual length need no allocation.
    std::array<unsigned char, 33> small_{};
    std::vector<unsigned char> large_;
    unsigned char* failed_ = small_.data();
};

}  // namespace

bool check_inflection_ending(std::string_view text, std::string& reading, const DictIndex& gobi) {
    reading.clear();
    if (text.empty() || !all_double_byte(text)) return false;
    return EndingCheck(text, gobi).accepts(0, reading);
}

bool check_inflection_ending_suffix(std::string_view text, std::size_t n, std::string& reading,
                                    const DictIndex& gobi, std::span<unsigned char> failed) {
    reading.clear();
    if (n == 0 || n > text.size() || n % 2 != 0 || failed.size() < text.size() / 2 + 1) return false;
    // The suffixes asked for all start at the same parity, so each position keeps one flag.
    if (!all_double_byte(text.substr(text.size() - n))) return false;
    return EndingCheck(text, gobi, failed.data()).accepts(text.size() - n, reading);
}

InflectionEndingMemo::InflectionEndingMemo(const DictIndex& gobi) : gobi_(gobi) {}

bool InflectionEndingMemo::check(std::string_view text, std::string& reading) {
    if (const auto known = answers_.find(text); known != answers_.end()) {
        reading = known->second.reading;
        return known->second.accepted;
    }
    const bool accepted = check_inflection_ending(text, reading, gobi_);
    if (!accepted) reading.clear();
    answers_.emplace(std::string(text), Answer{accepted, reading});
    return accepted;
}

bool strip_inflection_ending(std::string_view word, std::string& stem, std::string& reading, int n,
                             const DictIndex& gobi) {
    if (n <= 0 || n > 16 || static_cast<int>(word.size()) - n < 1) return false;
    const std::size_t cut = word.size() - static_cast<std::size_t>(n);
    // The ending must start at a character boundary of the word.
    std::size_t p = 0;
    while (p < cut) p += sjis_char_len(word, p);
    if (p != cut) return false;
    std::string ending_reading;
    if (!check_inflection_ending(word.substr(cut), ending_reading, gobi)) return false;
    stem.assign(word.substr(0, cut));
    reading = std::move(ending_reading);
    return true;
}

}  // namespace yomi
