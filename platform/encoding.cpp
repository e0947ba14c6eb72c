// Code page 932 through glibc iconv ("CP932", never "SHIFT_JIS": glibc's SHIFT_JIS maps 0x5C to the
// yen sign and rejects the NEC and IBM extensions), and a small UTF-8 codec of our own.
#include "platform/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cctype>
#include <stdexcept>

namespace platform {
namespace {

// One iconv descriptor per direction and thread, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

    // Converts as much as possible; returns false at an invalid or unmappable sequence (errno EILSEQ)
    // or an incomplete one at the end (EINVAL). in/inLeft advance past what was converted.
    bool step(const char*& in, std::size_t& inLeft, std::string& out) {
        std::array<char, 4096> buf;
        while (inLeft > 0) {
            char* outPtr = buf.data();
            std::size_t outLeft = buf.size();
            char* inPtr = const_cast<char*>(in);
            std::size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            in = inPtr;
            out.append(buf.data(), buf.size() - outLeft);
            if (r == static_cast<std::size_t>(-1)) {
                if (errno == E2BIG) continue;
                return false;
            }
        }
        return true;
    }

private:
    iconv_t cd_;
};

Converter& toUtf8() {
    thread_local Converter c("UTF-8", "CP932");
    return c;
}

Converter& toCp932() {
    thread_local Converter c("CP932", "UTF-8");
    return c;
}

constexpr bool isTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

std::size_t cp932CharLength(std::string_view s, std::size_t i) {
    if (i + 1 < s.size() && isCp932LeadByte(static_cast<unsigned char>(s[i]))) return 2;
    return 1;
}

std::string cp932ToUtf8(std::string_view cp932) {
    std::string out;
    out.reserve(cp932.size() * 3 / 2);
    Converter& c = toUtf8();
    c.reset();
    const char* in = cp932.data();
    std::size_t left = cp932.size();
    while (!c.step(in, left, out)) {
        // Skip the one bad character: a lead byte with a valid trail byte is skipped whole.
        std::size_t pos = cp932.size() - left;
        std::size_t skip = 1;
        if (pos + 1 < cp932.size() && isCp932LeadByte(static_cast<unsigned char>(cp932[pos])) &&
            isTrailByte(static_cast<unsigned char>(cp932[pos + 1]))) {
            skip = 2;
        }
        skip = std::min(skip, left);
        out += kReplacement;
        in += skip;
        left -= skip;
        c.reset();
    }
    return out;
}

std::string utf8ToCp932(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    Converter& c = toCp932();
    c.reset();
    const char* in = utf8.data();
    std::size_t left = utf8.size();
    while (!c.step(in, left, out)) {
        std::size_t pos = utf8.size() - left;
        std::size_t next = pos;
        nextCodePoint(utf8, next);
        std::size_t skip = std::max<std::size_t>(1, next - pos);
        skip = std::min(skip, left);
        out += '?';
        in += skip;
        left -= skip;
        c.reset();
    }
    return out;
}

namespace {

// Two-byte characters that CP932 defines for certain: JIS X 0208's row 1 of marks, its digits,
// letters and kana, and its two levels of kanji, of which ordinary text is made. Whether another
// pair is defined is asked of iconv.
bool surelyDefinedPair(unsigned char lead, unsigned char trail) {
    if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
    switch (lead) {
    case 0x81: return trail <= 0x9E;
    case 0x82:
        return (trail >= 0x4F && trail <= 0x58) || (trail >= 0x60 && trail <= 0x79) ||
               (trail >= 0x81 && trail <= 0x9A) || (trail >= 0x9F && trail <= 0xF1);
    case 0x83: return trail <= 0x96;
    case 0x88: return trail >= 0x9F;
    case 0x98: return trail <= 0x72 || trail >= 0x9F;
    case 0xEA: return trail <= 0xA4;
    default: return (lead >= 0x89 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xE9);
    }
}

}  // namespace

std::size_t firstInvalidCp932(std::string_view cp932) {
    // CP932 has no shift state: a text decodes when each of its characters does. Characters known to
    // be defined are passed over here; every other one is decoded by iconv, alone.
    Converter& c = toUtf8();
    std::string out;
    for (std::size_t i = 0; i < cp932.size();) {
        const auto b = static_cast<unsigned char>(cp932[i]);
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) {
            ++i;
            continue;
        }
        const std::size_t length = cp932CharLength(cp932, i);
        if (length == 2 && surelyDefinedPair(b, static_cast<unsigned char>(cp932[i + 1]))) {
            i += 2;
            continue;
        }
        c.reset();
        const char* in = cp932.data() + i;
        std::size_t left = length;
        if (!c.step(in, left, out)) return i;
        i += length;
    }
    return std::string_view::npos;
}

std::size_t firstInvalidUtf8(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        if (nextCodePoint(utf8, i) == 0xFFFD && utf8.substr(start, 3) != kReplacement) return start;
    }
    return std::string_view::npos;
}

bool isCp932Representable(std::string_view utf8) {
    Converter& c = toCp932();
    c.reset();
    std::string out;
    const char* in = utf8.data();
    std::size_t left = utf8.size();
    bool ok = c.step(in, left, out);
    c.reset();
    return ok;
}

char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    std::size_t len;
    char32_t cp;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k < len; ++k) {
        if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) {
            i += k;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += len;
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

std::u32string utf8ToU32(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) out.push_back(nextCodePoint(utf8, i));
    return out;
}

std::string codePointToUtf8(char32_t c) {
    std::string out;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string u32ToUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char32_t c : text) out += codePointToUtf8(c);
    return out;
}

std::size_t utf8Length(std::string_view utf8) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size(); ++n) nextCodePoint(utf8, i);
    return n;
}

bool isShiftJisName(std::string_view name) {
    std::string lower;
    for (char ch : name) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    static constexpr std::array<std::string_view, 11> kNames = {
        "shift_jis", "shift-jis", "sjis", "x-sjis", "windows-31j", "ms932",
        "cp932", "ms_kanji", "csshiftjis", "csWindows31J", "windows-932"};
    for (std::string_view n : kNames) {
        std::string ln;
        for (char ch : n) ln += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (lower == ln) return true;
    }
    return false;
}

}  // namespace platform
