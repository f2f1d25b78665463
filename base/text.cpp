/*
 * Converts text between UTF-8 and UTF-16 and compares strings without regard to ASCII letter case.
 * NextUtf8 decodes one sequence at a time. Utf8ToUtf16 puts U+FFFD in place of each bad sequence,
 * while DecodeUtf8 gives up at the first one. Utf16ToUtf8 joins surrogate pairs itself before
 * handing each code point to AppendUtf8. Both EqualsIgnoreAsciiCase overloads share one template.
 */
#include <optional>

#include "base/base.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Above U+FFFF, the value minus 0x10000 is split into a high and a low 10-bit half. For example,
// U+1F600 gives 0xF600, which is written as 0xD83D then 0xDE00.
void AppendUtf16(char32_t c, std::u16string* out) {
    if (c < 0x10000) {
        out->push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out->push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
        out->push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    }
}

// Decodes one UTF-8 sequence at text[*pos]; nullopt for a malformed one (overlong forms,
// surrogates and values above U+10FFFF included), after which *pos has moved past one byte.
std::optional<char32_t> NextUtf8(std::string_view text, size_t* pos) {
    const auto lead = static_cast<unsigned char>(text[*pos]);
    ++*pos;
    if (lead < 0x80) return lead;
    int extra;
    char32_t c;
    // The smallest value that needs this many bytes. A smaller result is an overlong form, as with
    // C0 80, which decodes to 0 and is below 0x80.
    char32_t min;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, min = 0x10000;
    } else {
        return std::nullopt;
    }
    // Here *pos has moved past only the lead byte, so a truncated sequence costs one replacement
    // and the loop resumes at the next byte.
    if (text.size() - *pos < static_cast<size_t>(extra)) return std::nullopt;
    for (int i = 0; i < extra; ++i) {
        const auto b = static_cast<unsigned char>(text[*pos + i]);
        // A byte that is not a continuation byte is not consumed here, so the next call reads it
        // again as a lead byte.
        if ((b & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (b & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return std::nullopt;
    *pos += extra;
    return c;
}

template <typename Char>
bool EqualsIgnoreCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    // The fold maps one unit to one unit, so strings of different lengths can never match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
    }
    return true;
}

}  // namespace

void AppendUtf8(char32_t c, std::string* out) {
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string Utf16ToUtf8(std::u16string_view text, LineEnds lineEnds) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Skipping the CR of a CR LF leaves the LF to be written on the next pass.
        if (lineEnds == LineEnds::kLf && c == u'\r' && i + 1 < text.size() &&
            text[i + 1] == u'\n') {
            continue;
        }
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = kReplacement;
        }
        AppendUtf8(c, &out);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        AppendUtf16(NextUtf8(text, &pos).value_or(kReplacement), &out);
    }
    return out;
}

bool DecodeUtf8(std::string_view text, std::u16string* out) {
    // The result is built in a local string so that `out` is left untouched when decoding fails
    // partway.
    std::u16string result;
    result.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        std::optional<char32_t> c = NextUtf8(text, &pos);
        if (!c) return false;
        AppendUtf16(*c, &result);
    }
    *out = std::move(result);
    return true;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    return EqualsIgnoreCase(a, b);
}

bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) {
    return EqualsIgnoreCase(a, b);
}
