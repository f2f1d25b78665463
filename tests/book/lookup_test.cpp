/*
 * Tests how a lesson key becomes bytes. LocateLesson maps a key to a resource id and a chunk
 * index. BuildPack lays compressed chunks out as a pack: a six-byte big-endian header holding
 * length L, first day and last day, then each chunk's compressed size n and expanded size U with
 * its data, ending in four zero bytes. WalkPack reads a pack back and reports the chunks it could
 * place. LoadLesson locates the key, fetches the pack from the BookFile installed by
 * SetRcDataSource, walks to the chunk and expands it, and signals failures through a reason code.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "book/book.h"
#include "tests/book/fixtures.h"

namespace {

using Bytes = std::vector<uint8_t>;

// As the table expects, bit 12 picks the leap schedule, bits 8-11 the month and the low byte the
// day. Days 1-11, 12-22 and 23 onward fall in the month's first, second and third pack. Leap ids
// are 1046 + 3 × month + third, so 0x181F (month 8, day 31) gives 1046 + 24 + 2 = 1072 and chunk
// 31 − 23 = 8. Common ids start at 998: 0x0D1E gives 998 + 39 + 2 = 1039, chunk 7.
TEST(LocateLesson, KeyMapping) {
    const struct {
        int key;
        bool found;
        uint32_t resourceId;
        int chunkIndex;
    } kCases[] = {
        {0, false, 0, 0},
        {-1, false, 0, 0},
        {-31767, false, 0, 0},
        {kContentsKey, true, 32767, 0},  // no arithmetic for the contents
        {kCommonContentsKey, true, 32766, 0},
        {0x1101, true, 1049, 0},   // leap schedule, month 1, day 1
        {0x110B, true, 1049, 10},  // day 11 closes the first pack
        {0x110C, true, 1050, 0},
        {0x1117, true, 1051, 0},  // day 23 opens the third pack
        {0x181F, true, 1072, 8},  // day 31 of month 8
        {0x191F, true, 1075, 8},  // day 31 of month 9
        {0x1D1D, true, 1087, 6},  // the last pack of the leap schedule
        {0x0101, true, 1001, 0},  // the common schedule: no such packs in this book
        {0x010C, true, 1002, 0},
        {0x0D1E, true, 1039, 7},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.key);
        // Seeded with values no case expects, so a hit that fails to write both fields is caught.
        LessonLocation where{12345, 99};
        ASSERT_EQ(LocateLesson(c.key, &where), c.found);
        if (c.found) {
            EXPECT_EQ(where.resourceId, c.resourceId);
            EXPECT_EQ(where.chunkIndex, c.chunkIndex);
        }
    }
}

TEST(BuildPack, LayoutAndWalk) {
    Bytes a = {'a', 'b', 'c'};
    Bytes b(100, 'z');
    std::string error;
    auto pack = BuildPack(12, 22, CompressChunks({a, b}), &error);
    ASSERT_TRUE(pack) << error;
    auto info = WalkPack(*pack);
    ASSERT_TRUE(info);
    // L counts everything after the six-byte header, end marker included.
    EXPECT_EQ(info->length, pack->size() - 6);
    EXPECT_EQ(info->firstDay, 12);
    EXPECT_EQ(info->lastDay, 22);
    EXPECT_TRUE(info->endMarker);
    ASSERT_EQ(info->chunks.size(), 2u);
    // The first chunk's data starts at 10: six header bytes plus its four-byte n and U.
    EXPECT_EQ(info->chunks[0].offset, 10u);
    EXPECT_EQ(info->chunks[0].u, 3);
    EXPECT_EQ(info->chunks[1].u, 100);
    // Big-endian header: L, first day, last day.
    EXPECT_EQ((*pack)[0] << 8 | (*pack)[1], info->length);
    EXPECT_EQ((*pack)[3], 12);
    EXPECT_EQ(Bytes(pack->end() - 4, pack->end()), Bytes(4, 0));
}

TEST(BuildPack, Refusals) {
    const struct {
        const char* name;
        std::vector<CompressedChunk> chunks;
        const char* error;
    } kCases[] = {
        {"empty chunk", {{{'a'}, 1}, {{}, 1}}, "chunk 1 has no data"},
        {"chunk over 16 bits", {{Bytes(65536, 'a'), 1}}, "more than 65535"},
        {"area over 16 bits", {{Bytes(40000, 'a'), 1}, {Bytes(25532, 'a'), 1}}, "65535"},
        {"expands to nothing", {{{'a'}, 0}}, "expands to 0 bytes"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // In the area case, 40004 + 25536 + 4 end-marker bytes = 65544, which does not fit the
        // 16-bit L.
        EXPECT_FALSE(BuildPack(1, 11, c.chunks, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // The largest area that fits: 65535 - 4 end marker bytes - 4 header bytes of data.
    std::string error;
    EXPECT_TRUE(BuildPack(1, 11, {{Bytes(65527, 'a'), 1}}, &error)) << error;
}

TEST(WalkPack, DamagedPacks) {
    Bytes good = MakePack(1, 11, {DayLesson(1, 1), DayLesson(1, 2)});
    // The first chunk's compressed size n, read big-endian from its header at offset 6.
    size_t n0 = good[6] << 8 | good[7];
    auto setL = [](Bytes p, size_t l) {
        p[0] = static_cast<uint8_t>(l >> 8);
        p[1] = static_cast<uint8_t>(l);
        return p;
    };
    // An L of 4 + n0 + 6 covers the first chunk, the second chunk's header and only two of its
    // data bytes, so one chunk is listed. Zeroing bytes 6-7 makes the first header read as the end
    // marker.
    const struct {
        const char* name;
        Bytes pack;
        size_t chunks;
        bool endMarker;
    } kCases[] = {
        {"whole", good, 2, true},
        {"padded",
         [&] {
             Bytes p = good;
             p.insert(p.end(), 3, 0);
             return p;
         }(),
         2, true},
        {"L beyond the resource", setL(good, good.size()), 2, false},
        {"resource cut inside the second chunk", Bytes(good.begin(), good.end() - 6), 1, false},
        {"second chunk past L", setL(good, 4 + n0 + 6), 1, false},
        {"L of 4", setL(good, 4), 0, false},
        {"end marker first",
         [&] {
             Bytes p = good;
             p[6] = p[7] = 0;
             return p;
         }(),
         0, false},
        {"header only", Bytes(good.begin(), good.begin() + 6), 0, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto info = WalkPack(c.pack);
        // Any pack holding its six header bytes yields a result; only the shorter one below is
        // refused.
        ASSERT_TRUE(info);
        EXPECT_EQ(info->chunks.size(), c.chunks);
        EXPECT_EQ(info->endMarker, c.endMarker);
        for (const ChunkInfo& chunk : info->chunks) {
            // Every listed chunk must lie inside the buffer, whatever L claims.
            EXPECT_LE(chunk.offset + chunk.n, c.pack.size());
        }
    }
    EXPECT_FALSE(WalkPack(Bytes(good.begin(), good.begin() + 5)));
}

// A book with month 1 (30 days), month 2 (29 days), month 8 (day 31) and a contents.
class LoadLessonTest : public ::testing::Test {
  protected:
    // Months 1, 2 and 8 are written with 30, 29 and 31 days, so their third packs hold 8, 7 and 9
    // chunks. AddMonth caps the header's last day at 30.
    void SetUp() override {
        std::map<uint32_t, Bytes> resources;
        AddMonth(&resources, 1, 30);
        AddMonth(&resources, 2, 29);
        AddMonth(&resources, 8, 31);
        contents_ = {0x01, 0x40, 0x01, 0x02, 'D', 'a', 'y', ' ', '1', 0, 0, 0, 0, 0, 0};
        // The contents is a one-chunk pack under its own id, which kContentsKey reaches without
        // month arithmetic.
        resources[kContentsResourceId] = MakePack(1, 255, {contents_});
        resources[4242] = {1, 2, 3};  // unknown ids are kept and never looked at
        std::string error;
        book_ = BookFile::Parse(WriteBookFile(resources), &error);
        ASSERT_TRUE(book_) << error;
        // LoadLesson reads through this pointer, so book_ must outlive it; TearDown clears it
        // first.
        SetRcDataSource(&*book_);
    }
    void TearDown() override {
        SetRcDataSource(nullptr);
        FailNextAllocations(0, 0);
    }

    std::optional<BookFile> book_;
    Bytes contents_;
};

TEST_F(LoadLessonTest, Keys) {
    // 0x121E asks month 2's third pack (id 1046 + 6 + 2 = 1054) for chunk 30 − 23 = 7, but that
    // pack holds only chunks 0-6. 0x1301 names month 3, whose packs were never added.
    const struct {
        int key;
        int month, day;  // of the expected lesson; 0 when none
        int reason;      // expected reason when none; 99 = left untouched
    } kCases[] = {
        {0x1101, 1, 1, 99},
        {0x110B, 1, 11, 99},
        {0x111E, 1, 30, 99},
        {0x121D, 2, 29, 99},
        {0x121E, 0, 0, kReasonNoChunk},     // day 30 in a 29-day month's pack
        {0x181F, 8, 31, 99},                // the ninth chunk of pack 1072
        {0x111F, 0, 0, kReasonNoChunk},     // day 31 of any other month
        {0x0101, 0, 0, kReasonNoResource},  // no leap flag: ids 1001-1039 are absent
        {0x1301, 0, 0, kReasonNoResource},
        {kCommonContentsKey, 0, 0, kReasonNoResource},  // a book of the leap schedule only
        {0, 0, 0, 99},
        {-7, 0, 0, 99},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.key);
        // 99 and 12345 are sentinels. A miss must leave length untouched, and keys that cannot be
        // located leave the reason untouched too.
        int reason = 99;
        size_t length = 12345;
        ByteBuffer lesson = LoadLesson(c.key, &reason, &length);
        EXPECT_EQ(reason, c.reason);
        if (c.month == 0) {
            EXPECT_FALSE(lesson);
            EXPECT_EQ(length, 12345u);
            continue;
        }
        ASSERT_TRUE(lesson);
        Bytes expected = DayLesson(c.month, c.day);
        EXPECT_EQ(length, expected.size());
        EXPECT_EQ(Bytes(lesson.get(), lesson.get() + expected.size()), expected);
        EXPECT_EQ(Bytes(lesson.get() + expected.size(), lesson.get() + expected.size() + kZeroTail),
                  Bytes(kZeroTail, 0));
    }
}

TEST_F(LoadLessonTest, Contents) {
    int reason = 99;
    ByteBuffer contents = LoadLesson(kContentsKey, &reason);
    ASSERT_TRUE(contents);
    EXPECT_EQ(reason, 99);
    EXPECT_EQ(Bytes(contents.get(), contents.get() + contents_.size()), contents_);
}

TEST_F(LoadLessonTest, NoSourceAndNoMemory) {
    int reason = 0;
    FailNextAllocations(0, 1);
    EXPECT_FALSE(LoadLesson(0x1101, &reason));
    // A failed allocation gives kReasonEmptyResource, the same code an empty pack gets. With no
    // source installed, the key's resource counts as missing.
    EXPECT_EQ(reason, kReasonEmptyResource);
    SetRcDataSource(nullptr);
    EXPECT_FALSE(LoadLesson(0x1101, &reason));
    EXPECT_EQ(reason, kReasonNoResource);
}

// Damaged packs installed as resource 1049 (month 1, days 1 to 11).
TEST(LoadLesson, DamagedPacks) {
    // Three day lessons for month 1; second is where the second chunk's two-byte n and then its
    // two-byte U begin.
    Bytes good = MakePack(1, 11, {DayLesson(1, 1), DayLesson(1, 2), DayLesson(1, 3)});
    size_t n0 = good[6] << 8 | good[7];
    size_t second = 6 + 4 + n0;  // offset of the second chunk's header
    auto with = [&](auto change) {
        Bytes p = good;
        change(p);
        return p;
    };
    auto setL = [](Bytes& p, size_t l) {
        p[0] = static_cast<uint8_t>(l >> 8);
        p[1] = static_cast<uint8_t>(l);
    };
    // A chunk that claims more output than its data gives.
    Bytes longU = with([&](Bytes& p) { p[second + 3] += 1; });
    // With L set to 4 + n0 + 4 + 2, only two data bytes of the second chunk fall inside L, so day
    // 2 fails while day 1 still loads. Day 4 asks for a fourth chunk of a three-chunk pack.
    const struct {
        const char* name;
        Bytes pack;
        int day;
        int reason;  // 0: the lesson loads
    } kCases[] = {
        {"good, last chunk", good, 3, 0},
        {"empty resource", {}, 1, kReasonEmptyResource},
        {"shorter than its header", {0x00, 0x10, 0x00}, 1, kReasonNoChunk},
        {"L below 5", with([&](Bytes& p) { setL(p, 4); }), 1, kReasonNoChunk},
        {"L beyond the resource, chunk inside", with([&](Bytes& p) { setL(p, 0xFFFF); }), 1, 0},
        {"L beyond the resource, past the end", with([&](Bytes& p) { setL(p, 0xFFFF); }), 4,
         kReasonNoChunk},
        {"resource cut inside a chunk", Bytes(good.begin(), good.end() - 6), 3, kReasonNoChunk},
        {"resource cut inside a header", Bytes(good.begin(), good.begin() + second + 2), 2,
         kReasonNoChunk},
        {"chunk running past L", with([&](Bytes& p) { setL(p, 4 + n0 + 4 + 2); }), 2,
         kReasonNoChunk},
        {"chunk before it unaffected", with([&](Bytes& p) { setL(p, 4 + n0 + 4 + 2); }), 1, 0},
        {"end marker before the index", with([&](Bytes& p) { p[second] = p[second + 1] = 0; }), 3,
         kReasonNoChunk},
        {"U of 0", with([&](Bytes& p) { p[second + 2] = p[second + 3] = 0; }), 2, kReasonNoData},
        {"U beyond the data", longU, 2, kReasonBadData},
    };
    // A lambda without captures is passed as the reporter, so the count lives in a static.
    static int reports;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // Each pack is installed alone as resource 1049, month 1's first pack, so key 0x1100 + day
        // selects chunk day − 1.
        auto book = BookFile::Parse(WriteBookFile({{1049, c.pack}}), &error);
        ASSERT_TRUE(book) << error;
        SetRcDataSource(&*book);
        int reason = 0;
        reports = 0;
        ByteBuffer lesson =
            LoadLesson(0x1100 + c.day, &reason, nullptr, [](const char*) { ++reports; });
        EXPECT_EQ(reason, c.reason);
        // Only data that does not expand reaches the caller's reporter, once.
        EXPECT_EQ(reports, c.reason == kReasonBadData ? 1 : 0);
        if (c.reason == 0) {
            ASSERT_TRUE(lesson);
            Bytes expected = DayLesson(1, c.day);
            EXPECT_EQ(Bytes(lesson.get(), lesson.get() + expected.size()), expected);
        } else {
            EXPECT_FALSE(lesson);
        }
        // Cleared before book goes out of scope at the end of the iteration.
        SetRcDataSource(nullptr);
    }
}

}  // namespace
