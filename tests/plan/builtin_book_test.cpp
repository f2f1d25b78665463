// The built-in book as a program links it: the file image, its packs, every lesson of both
// schedules and the table of contents of each that leads into them, and a lesson on every day
// of two decades.
#include "resources/builtin_book.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "book/book.h"
#include "tools/day_text.h"

namespace {

// Month lengths of the two schedules (Cheshvan and Kislev also have day 31); Adar is Adar I in
// the leap schedule, and the common schedule has no Adar II.
constexpr int kLeapMonthLength[14] = {0, 30, 29, 30, 29, 30, 29, 30, 30, 30, 29, 30, 30, 29};
constexpr int kCommonMonthLength[14] = {0, 30, 29, 30, 29, 30, 29, 30, 30, 30, 29, 30, 29, 0};

struct ScheduleFacts {
    const char* name;
    uint16_t flag;       // the day codes' leap flag
    uint32_t firstPack;  // resource id of Nisan's first pack
    int months;
    const int* monthLength;
    int contentsKey;
    uint32_t contentsId;
};
const ScheduleFacts kSchedules[] = {
    {"leap", 0x1000, 1049, 13, kLeapMonthLength, kContentsKey, kContentsResourceId},
    {"common", 0x0000, 1001, 12, kCommonMonthLength, kCommonContentsKey, kCommonContentsResourceId},
};

class BuiltinBook : public ::testing::TestWithParam<ScheduleFacts> {
  protected:
    void SetUp() override {
        if (BuiltinBookImage().empty()) GTEST_SKIP() << "this build has no built-in book";
        std::string error;
        ASSERT_TRUE(InstallBook("", &error)) << error;
    }
};
INSTANTIATE_TEST_SUITE_P(BothSchedules, BuiltinBook, ::testing::ValuesIn(kSchedules),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_P(BuiltinBook, ImageHoldsThePacksAndTheContents) {
    const ScheduleFacts& s = GetParam();
    std::string error;
    std::optional<BookFile> book = BookFile::View(BuiltinBookImage(), &error);
    ASSERT_TRUE(book) << error;
    const uint32_t lastPack = s.firstPack + 3 * static_cast<uint32_t>(s.months) - 1;
    for (uint32_t id = s.firstPack; id <= lastPack; ++id) {
        std::span<const uint8_t> pack;
        ASSERT_EQ(book->Find(id, &pack), ResourceStatus::kFound) << id;
        std::optional<PackInfo> info = WalkPack(pack);
        ASSERT_TRUE(info) << id;
        EXPECT_TRUE(info->endMarker) << id;
        // Days 1-11, 12-22, and 23 to the month's end (Cheshvan and Kislev: to 31).
        int month = static_cast<int>(id - s.firstPack) / 3 + 1;
        int third = static_cast<int>(id - s.firstPack) % 3;
        size_t chunks = third < 2 ? 11 : s.monthLength[month] - 22 + (month == 8 || month == 9);
        EXPECT_EQ(info->chunks.size(), chunks) << id;
    }
    std::span<const uint8_t> unused;
    EXPECT_EQ(book->Find(lastPack + 1, &unused), ResourceStatus::kMissing);
    std::span<const uint8_t> contents;
    EXPECT_EQ(book->Find(s.contentsId, &contents), ResourceStatus::kFound);
}

TEST_P(BuiltinBook, EveryLessonOpensWithTitleOrHeading) {
    const ScheduleFacts& s = GetParam();
    for (int month = 1; month <= s.months; ++month) {
        int last = month == 8 || month == 9 ? 31 : s.monthLength[month];
        for (int day = 1; day <= last; ++day) {
            int reason = 0;
            ByteBuffer lesson = LoadLesson(s.flag | month << 8 | day, &reason);
            ASSERT_TRUE(lesson) << month << "/" << day << " reason " << reason;
            EXPECT_TRUE(lesson[0] == 0xCC || lesson[0] == 0xC1) << month << "/" << day;
        }
    }
    // The first lesson of the study year opens the book.
    ByteBuffer first = LoadLesson(s.flag | 9 << 8 | 19);
    ASSERT_TRUE(first);
    EXPECT_EQ(first[0], 0xCC);
}

TEST_P(BuiltinBook, ContentsLeavesOpenLessonsOfTheirSchedule) {
    const ScheduleFacts& s = GetParam();
    ByteBuffer contents = LoadLesson(s.contentsKey);
    ASSERT_TRUE(contents);
    int leaves = 0;
    // key (2, little-endian), style, level, label, zero; the data ends at a zero style.
    for (size_t at = 0; contents[at + 2] != 0;) {
        uint16_t key = static_cast<uint16_t>(contents[at] | contents[at + 1] << 8);
        if (key & 0x4000) {
            ++leaves;
            EXPECT_EQ(key & 0x1000, s.flag);
            EXPECT_TRUE(LoadLesson(key & 0x3FFF)) << std::hex << key;
        }
        at += 4;
        while (contents[at] != 0) ++at;
        ++at;
    }
    EXPECT_GT(leaves, 0);
}

}  // namespace

namespace {

// What `velin-book lesson DATE` prints, as the reader shows it: every day of two decades,
// through study years of both kinds, has a lesson the reader accepts.
TEST(BuiltinBookDays, EveryDayOfTwoDecadesHasALesson) {
    if (BuiltinBookImage().empty()) GTEST_SKIP() << "this build has no built-in book";
    const DayNumber first = GregorianToDayNumber(1, 1, 2026);
    const DayNumber last = GregorianToDayNumber(12, 31, 2046);
    int failures = 0;
    for (DayNumber day = first; day <= last && failures < 5; ++day) {
        CalendarDate date;
        DayNumberToGregorian(day, date);
        char iso[16];
        snprintf(iso, sizeof iso, "%04d-%02d-%02d", date.year, date.month, date.day);
        std::ostringstream out, err;
        const int code = PrintLessonOfDay(iso, "", out, err);
        EXPECT_EQ(code, kExitOk) << iso << ": " << err.str();
        if (code != kExitOk) ++failures;
    }
}

}  // namespace
