// The braille cell unit: text forms, equality and copies.
#include "braille_char.h"

#include "platform/encoding.h"

std::string_view BrailleChar::modeName(Mode mode) {
    return mode == Mode::MATH ? "math" : "text";
}

std::string_view BrailleChar::typeName(Type type) {
    switch (type) {
        case Type::KANA: return "KANA";
        case Type::CAPITAL_ALPHABET: return "CAPITAL_ALPHABET";
        case Type::SMALL_ALPHABET: return "SMALL_ALPHABET";
        case Type::SYMBOL: return "SYMBOL";
        case Type::NUMBER: return "NUMBER";
        case Type::TENJI: return "TENJI";
        case Type::MATH: return "MATH";
        case Type::FRAKTUR: return "FRAKTUR";
        case Type::CALLIGRAPHY: return "CALLIGRAPHY";
        case Type::BOLD: return "BOLD";
        case Type::SPECIAL: return "SPECIAL";
    }
    // Reached only for a value outside the listed constants, which a cast from an integer can
    // produce.
    return "SPECIAL";
}

std::string BrailleChar::markText(std::string_view nabcc) {
    std::string out;
    out.reserve(nabcc.size() * 3);
    for (unsigned char c : nabcc) {
        // 0x7F is kept and maps to U+E05F, the top of the range.
        if (c < 0x20 || c > 0x7F) continue;
        // U+E000..U+E05F, always three bytes in UTF-8.
        const char32_t cp = 0xE000 + (c - 0x20);
        // Example: ';' (0x3B) gives U+E01B, whose bytes are EE 80 9B; the top four bits are always
        // 0xE here, so the lead byte is always EE.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// cells is counted from the member nabcc, not from the moved-from argument; this works because
// nabcc is declared before cells, so reordering those members would break the count.
BrailleChar::BrailleChar(Mode mode_, std::string sumiji_, std::string nabcc_, Type type_)
    : mode(mode_),
      sumiji(std::move(sumiji_)),
      nabcc(std::move(nabcc_)),
      cells(static_cast<int>(platform::utf8Length(nabcc))),
      type(type_) {}

// Recounting keeps length() in step with the new text; setSumiji needs no such step because the
// print text has no bearing on the width.
void BrailleChar::setNABCC(std::string s) {
    nabcc = std::move(s);
    cells = static_cast<int>(platform::utf8Length(nabcc));
}

BrailleCharPtr BrailleChar::createText(std::string sumiji, std::string nabcc, Type type) {
    return std::make_shared<BrailleChar>(Mode::TEXT, std::move(sumiji), std::move(nabcc), type);
}

BrailleCharPtr BrailleChar::copy(const BrailleChar& c) {
    return std::make_shared<BrailleChar>(c.getMode(), c.getSumiji(), c.getNABCC(), c.getType());
}

BrailleCharPtr BrailleChar::clone() const {
    return std::make_shared<BrailleChar>(*this);
}

bool BrailleChar::equals(const BrailleObject* o) const {
    const BrailleChar* c = asBrailleChar(o);
    // Compares print text and cells directly; sameCell in cell_equality.h gives the same answer
    // with an earlier exit.
    return c != nullptr && c->sumiji == sumiji && c->nabcc == nabcc;
}

std::string BrailleChar::toString() const {
    std::string s = sumiji;
    s += '(';
    s += modeName(mode);
    s += ')';
    return s;
}

