// base/: what every layer shares, below book/ and platform/. It owns the one allocation
// function (and the switch that lets tests make it fail), the owning byte buffer that passes a
// block from whoever allocates it to whoever frees it, the installed source of raw-data
// resources (the book, read both by the lesson lookup and by the platform's resource calls),
// the conversions between UTF-8 and UTF-16, and the ASCII letter-case fold.
//
// Nothing here knows about books, windows or the desktop: every library links it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// ---------------------------------------------------------------------------------------------
// Memory. Every buffer the program hands from one owner to another comes from AllocBytes, so
// that tests can make an allocation fail; it is released with free() (the ordinary release
// operation).

void* AllocBytes(size_t size);
// Tests only: the next `count` calls to AllocBytes after `skip` successful ones return null.
void FailNextAllocations(int skip, int count);

struct FreeBytes {
    void operator()(void* p) const { std::free(p); }
};
// A buffer whose ownership passes (from the book store to its caller, and on to the text view).
using ByteBuffer = std::unique_ptr<uint8_t[], FreeBytes>;

// ---------------------------------------------------------------------------------------------
// Raw-data (RCDATA) resources: where the lesson lookup and the platform's FindResourceW find
// the book. The reader and the tool install the book they use (the built-in one or the one
// --book names).

enum class ResourceStatus { kFound, kMissing, kUnloadable };
class RcDataSource {
  public:
    virtual ~RcDataSource() = default;
    // On kFound, `out` views the resource's bytes, valid as long as the source lives.
    virtual ResourceStatus Find(uint32_t id, std::span<const uint8_t>* out) const = 0;
};
// The source the lookups read; null until one is installed (then nothing is found).
void SetRcDataSource(const RcDataSource* source);
const RcDataSource* GetRcDataSource();

// ---------------------------------------------------------------------------------------------
// Text conversions. Both directions replace what cannot be converted (an unpaired surrogate, a
// malformed UTF-8 sequence: overlong forms, encoded surrogates and values above U+10FFFF
// included) by U+FFFD, so a conversion never fails and never stops early.

// kLf turns each CR LF into LF (for printing); a lone CR is kept.
enum class LineEnds { kKeep, kLf };
std::string Utf16ToUtf8(std::u16string_view text, LineEnds lineEnds = LineEnds::kKeep);
std::u16string Utf8ToUtf16(std::string_view text);
// Strict form for stored data: false (and `out` untouched) when `text` is not valid UTF-8.
bool DecodeUtf8(std::string_view text, std::u16string* out);
// Appends the UTF-8 form of a code point (at most U+10FFFF, not a surrogate) to `out`.
void AppendUtf8(char32_t c, std::string* out);

// ---------------------------------------------------------------------------------------------
// The ASCII letter-case fold: only 'A'..'Z' and 'a'..'z' fold into each other; every other
// unit (Latin-1 letters included) compares as it is.

constexpr char ToLowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char16_t ToLowerAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b);
