// Special-word rules: when a candidate one character longer than the best word ties with it, these
// say whether its extra first character (か of 何か, で of 車で, the topic particle は) belongs to
// the candidate or to the word before it. Their word lists are fixed here.
#pragma once

#include <string_view>

#include "annotator/reading/dictionaries.h"

namespace yomi {

// The は at the front of candidate starts a content word (はまった after に, はなし, はずし, ...):
// the candidate wins the tie.
bool is_ha_word_start(std::string_view previous, std::string_view candidate);

// The candidate's first character must not start it (何 + かする, 車 + できます, に + はまった):
// the candidate loses the tie.
bool splits_off_first_char(std::string_view previous, std::string_view candidate);

// As splits_off_first_char, with the は words and a general rule for a leading particle
// (が だ で と に の は after a dictionary word, a katakana word, など, だけ, のみ) added.
bool splits_off_particle(std::string_view previous, std::string_view candidate,
                         const DictIndex& dictionary, const DictIndex& kunyomi);

}  // namespace yomi
