// Finding a text in a lesson, case-blind or exact, and the days of a study year the search walks.
#include "search/lesson_search.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A lesson of records (style 0x81, parameter 0, text) closed by a zero style byte.
std::vector<uint8_t> Lesson(std::initializer_list<std::string> texts) {
    std::vector<uint8_t> bytes;
    for (const std::string& t : texts) {
        bytes.push_back(0x81);
        bytes.push_back(0);
        bytes.insert(bytes.end(), t.begin(), t.end());
        bytes.push_back(0);
    }
    bytes.push_back(0);
    return bytes;
}

TEST(FindTextNoCase, FoldsAsciiLettersOnly) {
    const struct {
        std::string text, pattern;
        size_t expected;
    } kCases[] = {
        {"xxABCxx", "abc", 2},
        {"aBc", "abc", 0},
        {"abc", "ABC", 0},
        {"[", "{", kNoMatch},  // 0x5B and 0x7B differ by 32 but [ is no letter
        {"@", "`", kNoMatch},
        {"\xC9", "\xE9", kNoMatch},  // accented letters match only themselves
        {"\xE9t\xE9", "\xE9T", 0},
        {"", "", kNoMatch},  // an empty text holds nothing
        {"a", "", 0},
        {"ab", "abc", kNoMatch},
        {"aaab", "aab", 1},
        // The rarest letter of the pattern comes last: earlier partial matches are passed over.
        {"the thz THZ", "THZ", 4},
        {"Qq", "q", 0},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(FindTextNoCase(c.text, c.pattern), c.expected)
            << "text '" << c.text << "' pattern '" << c.pattern << "'";
    }
}

TEST(SearchLessonText, FindsFromAnOffsetWithinOneRecord) {
    // Record texts start at offsets 2 and 2 + 7 + 2 = 11.
    const std::vector<uint8_t> lesson = Lesson({"abcabc", "xxABC"});
    const struct {
        size_t from;
        const char* pattern;
        MatchCase matchCase;
        size_t expected;
    } kCases[] = {
        {0, "abc", MatchCase::kNo, 2},
        {3, "abc", MatchCase::kNo, 5},  // one byte after the first hit
        {6, "abc", MatchCase::kNo, 13},
        {6, "abc", MatchCase::kYes, 0},
        {6, "ABC", MatchCase::kYes, 13},
        {0, "cx", MatchCase::kNo, 0},  // never across a record boundary
        {0, "", MatchCase::kNo, 0},
        {200, "abc", MatchCase::kNo, 0},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(SearchLessonText(lesson, c.from, c.pattern, c.matchCase), c.expected)
            << "from " << c.from << " pattern " << c.pattern;
    }
}

TEST(SearchLessonText, FindsOverlappingOccurrencesOneByOne) {
    const std::vector<uint8_t> lesson = Lesson({"aaaa"});
    std::vector<size_t> hits;
    for (size_t h = SearchLessonText(lesson, 0, "aa", MatchCase::kYes); h != 0;
         h = SearchLessonText(lesson, h + 1, "aa", MatchCase::kYes)) {
        hits.push_back(h);
    }
    EXPECT_EQ(hits, (std::vector<size_t>{2, 3, 4}));
}

TEST(SearchLessonText, StopsAtTheEndOfATruncatedLesson) {
    const std::vector<uint8_t> cut = {0x81, 0, 'a', 'b', 'c'};  // no zero, no end marker
    EXPECT_EQ(SearchLessonText(cut, 0, "bc", MatchCase::kYes), 3u);
    EXPECT_EQ(SearchLessonText(cut, 0, "bcd", MatchCase::kYes), 0u);
    EXPECT_EQ(SearchLessonText(std::vector<uint8_t>{0, 'a'}, 0, "a", MatchCase::kYes), 0u);
}

// The walk of Search Again: one study year's days from 19 Kislev to 18 Kislev, each keying a
// code of that year's schedule once, wrapping from the last day to the first.
TEST(StudyYearWalk, EachDayOfTheYearOnceWithItsOwnCode) {
    for (int32_t y = 5780; y < 5800; ++y) {
        const DayRange year = StudyYearDays(y);
        CalendarDate first, last;
        DayNumberToHebrew(year.first, first);
        DayNumberToHebrew(year.last, last);
        EXPECT_EQ(first, (CalendarDate{9, 19, y}));
        EXPECT_EQ(last, (CalendarDate{9, 18, y + 1}));
        std::set<DayCode> codes;
        DayNumber day = year.first;
        do {
            const DayCode code = DayCodeOfDay(day);
            EXPECT_EQ((code & kLeapScheduleFlag) != 0, IsHebrewLeapYear(y)) << day;
            EXPECT_TRUE(codes.insert(code).second) << "code " << std::hex << code << " twice";
            EXPECT_EQ(DayOfCodeInStudyYear(code, y), day) << std::hex << code;
            day = NextDayInStudyYear(day, year);
        } while (day != year.first && codes.size() < 400);
        EXPECT_EQ(static_cast<DayNumber>(codes.size()), year.last - year.first + 1) << y;
    }
    // At the calendar's edges the year is cut to the supported days, and the walk still wraps.
    const DayRange lastYear = StudyYearDays(kMaxHebrewYear);
    EXPECT_EQ(lastYear.last, kMaxDayNumber);
    EXPECT_EQ(NextDayInStudyYear(kMaxDayNumber, lastYear), lastYear.first);
    EXPECT_EQ(StudyYearDays(kMinHebrewYear - 1).first, kMinDayNumber);
}

}  // namespace
