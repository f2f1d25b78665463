// Outline data: walking records, the bookmark branch, joining.
#include "outline/outline_data.h"

#include <cstring>

// Each call reads the record at position_ and moves past it. Once done_ is set, every later call
// answers false without reading, so position() stays where the walk stopped.
bool OutlineRecordWalker::Next(OutlineRecord* record) {
    if (done_) return false;
    // The four header bytes (two of key, style, level) must lie inside the buffer before the style
    // byte at at + 2 can be read; fewer ends the walk as the end record would.
    const size_t at = position_;
    // The style byte decides: 0 ends the data, whatever else the record holds.
    if (data_.size() < at + 4 || data_[at + 2] == 0) {
        done_ = true;
        return false;
    }
    const uint8_t* label = data_.data() + at + 4;
    // The search for the label's zero byte is bounded by what is left of the buffer, so an
    // unclosed label never reads past it.
    const void* zero = std::memchr(label, 0, data_.size() - at - 4);
    if (!zero) {  // a label not closed inside the buffer: the data ends before this record
        done_ = true;
        return false;
    }
    const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(zero) - label);
    record->offset = at;
    // The key is little-endian: bytes 0x12, 0x40 give 0x4012.
    record->key = static_cast<uint16_t>(data_[at] | data_[at + 1] << 8);
    record->style = data_[at + 2];
    record->level = data_[at + 3];
    record->label = std::string_view(reinterpret_cast<const char*>(label), length);
    // Example: a record at 0 labelled "Ab" spans 4 header bytes, 2 characters and the zero, so the
    // next starts at 0 + 5 + 2 = 7.
    position_ = at + kRecordOverhead + length;
    return true;
}

OutlineData FetchContents(int key, BookErrorReporter report) {
    OutlineData data;
    data.bytes = LoadLesson(key, nullptr, &data.size, report);
    // A failed load gives no buffer; the size is zeroed with it so it never describes a missing
    // buffer.
    if (!data.bytes) data.size = 0;
    return data;
}

namespace {

constexpr char kBookmarksLabel[] = "Bookmarks";

// Writes one record at `out` and returns the byte after its zero. The caller must have reserved
// kRecordOverhead plus the label's length there.
uint8_t* PutRecord(uint8_t* out, uint16_t key, uint8_t style, uint8_t level,
                   std::string_view label) {
    *out++ = static_cast<uint8_t>(key & 0xFF);
    *out++ = static_cast<uint8_t>(key >> 8);
    *out++ = style;
    *out++ = level;
    std::memcpy(out, label.data(), label.size());
    out += label.size();
    *out++ = 0;
    return out;
}

// The contents' entry for a DayCode: the first record whose key is the code with bit 14.
bool FindEntry(std::span<const uint8_t> contents, uint16_t code, OutlineRecord* found) {
    // Example: DayCode 0x0012 is looked for as key 0x4012. The walk stops at the first match, so a
    // later entry with the same key is never used.
    const uint16_t key = static_cast<uint16_t>(code | kLessonKeyBit);
    OutlineRecordWalker walker(contents);
    while (walker.Next(found)) {
        if (found->key == key) return true;
    }
    return false;
}

// The entry of a bookmark: in `contents`, else in `other`.
bool FindBookmarkEntry(std::span<const uint8_t> contents, std::span<const uint8_t> other,
                       uint16_t code, OutlineRecord* found) {
    // The other table is searched only when the first has no entry for the code.
    return FindEntry(contents, code, found) || FindEntry(other, code, found);
}

}  // namespace

OutlineData BuildBookmarkOutline(std::span<const uint16_t> bookmarks,
                                 std::span<const uint8_t> contents,
                                 std::span<const uint8_t> otherContents) {
    // Two passes over the same steps: the first adds up the exact size, the second fills.
    const std::string_view branch(kBookmarksLabel);
    // Example: two found bookmarks labelled with 6 and 9 characters give 5 + 9 + 5 for the branch
    // and end, then 11 and 14, so 44 bytes.
    size_t size = kRecordOverhead + branch.size() + kOutlineEndSize;
    OutlineRecord entry;
    // Codes with no entry in either table are skipped here and again in the fill pass, which
    // repeats the same lookups, so the bytes written match `size` exactly. A code listed twice
    // gets two entries.
    for (uint16_t code : bookmarks) {
        if (FindBookmarkEntry(contents, otherContents, code, &entry))
            size += kRecordOverhead + entry.label.size();
    }
    OutlineData out;
    out.bytes.reset(static_cast<uint8_t*>(AllocBytes(size)));
    if (!out.bytes) return out;
    out.size = size;
    // The branch is level 1 and each entry level 2. Entries keep the contents' key, so an entry
    // opens the same lesson as the contents entry it copies.
    uint8_t* p = PutRecord(out.bytes.get(), kBookmarksBranchKey, kBookmarksBranchStyle, 1, branch);
    for (uint16_t code : bookmarks) {
        if (FindBookmarkEntry(contents, otherContents, code, &entry)) {
            p = PutRecord(p, entry.key, kBookmarkEntryStyle, 2, entry.label);
        }
    }
    // The end record: five zero bytes, whose zero style byte stops any walker.
    std::memset(p, 0, kOutlineEndSize);
    return out;
}

OutlineData JoinOutlines(OutlineData first, OutlineData second) {
    if (!second) return first;
    if (!first) return second;
    // Each input's length up to, not including, its end record (or up to a record that stops the
    // walk), so only the joined buffer's own end record remains.
    auto measure = [](const OutlineData& d) {
        OutlineRecordWalker walker(d.Span());
        OutlineRecord r;
        while (walker.Next(&r)) {
        }
        return walker.position();
    };
    const size_t a = measure(first);
    const size_t b = measure(second);
    OutlineData out;
    out.bytes.reset(static_cast<uint8_t*>(AllocBytes(a + b + kOutlineEndSize)));
    // Returning `second` destroys the `first` parameter, so the bookmark branch is lost and only
    // the contents are shown.
    if (!out.bytes) return second;  // `first` is freed on the way out
    out.size = a + b + kOutlineEndSize;
    std::memcpy(out.bytes.get(), first.bytes.get(), a);
    std::memcpy(out.bytes.get() + a, second.bytes.get(), b);
    std::memset(out.bytes.get() + a + b, 0, kOutlineEndSize);
    return out;
}

OutlineData MakeIndexOutline(OutlineData contents, std::span<const uint16_t> bookmarks,
                             std::span<const uint8_t> otherContents) {
    // Without bookmarks the contents are passed through untouched.
    if (bookmarks.empty()) return contents;
    OutlineData marks = BuildBookmarkOutline(bookmarks, contents.Span(), otherContents);
    // If the branch could not be allocated, the contents are shown without it. Bookmarks none of
    // which has an entry still give a branch with no entries.
    if (!marks) return contents;
    return JoinOutlines(std::move(marks), std::move(contents));
}
