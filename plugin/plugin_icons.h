// The pictures of the two export entries, 16 x 16 pixels in at most 16 colours, as XPM data.
#pragma once

namespace plugin {

extern const char* const kKanaIcon[];     // entry 0: document to kana
extern const char* const kBrailleIcon[];  // entry 1: kana to braille

}  // namespace plugin
