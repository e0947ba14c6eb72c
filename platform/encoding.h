// Text encodings: code page 932 (Windows-31J) <-> UTF-8, and UTF-8 <-> UTF-32 code points.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// CP932 bytes to UTF-8. Invalid or unmapped bytes decode to U+FFFD, one per bad character.
std::string cp932ToUtf8(std::string_view cp932);

// UTF-8 to CP932 bytes. A character that CP932 cannot hold becomes "?"; invalid UTF-8 also gives "?".
std::string utf8ToCp932(std::string_view utf8);

// True when the UTF-8 text can be written in CP932 without a "?" replacement.
bool isCp932Representable(std::string_view utf8);

// Lead byte of a double-byte CP932 character: 0x81-0x9F and 0xE0-0xFC.
constexpr bool isCp932LeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Length in bytes of the CP932 character at s[i]: 2 for a lead byte followed by another byte, else 1.
std::size_t cp932CharLength(std::string_view s, std::size_t i);

// Offset of the first byte at which the text stops being valid CP932 (a byte that starts no
// character, a lead byte without its trail byte, a pair the code page does not define), or npos
// when the whole text decodes.
std::size_t firstInvalidCp932(std::string_view cp932);

// Offset of the first byte that starts no valid UTF-8 sequence, or npos when there is none.
std::size_t firstInvalidUtf8(std::string_view utf8);

// UTF-8 to code points; invalid sequences decode to U+FFFD.
std::u32string utf8ToU32(std::string_view utf8);
std::string u32ToUtf8(std::u32string_view text);
std::string codePointToUtf8(char32_t c);

// Decodes the UTF-8 character starting at s[i]; advances i past it. Invalid bytes give U+FFFD.
char32_t nextCodePoint(std::string_view s, std::size_t& i);

// Number of code points in a UTF-8 string.
std::size_t utf8Length(std::string_view utf8);

// Names of the Shift_JIS family ("Shift_JIS", "shift-jis", "sjis", "Windows-31J", "MS932", "CP932", ...),
// compared without letter case.
bool isShiftJisName(std::string_view encodingName);

}  // namespace platform
