// Study years of both kinds end to end, on the fixture book with both schedules: a lesson on
// every month's days, Next and Previous day where the kind of study year changes, the Index's
// table of contents and a bookmark of the other schedule, and Search Again, which stays in the
// current study year and comes back round to where it began. The leap-only fixture book keeps
// its old messages (e2e_test.cpp).
#include <set>

#include "e2e_support.h"

namespace velin::app::testing {
namespace {

class StudyYearTest : public FeatureTest {
  protected:
    static void SetUpTestSuite() {
        FeatureTest::SetUpTestSuite();
        g_bothBook = TempDir("e2e-both-book") + "/both.vbk";
        ASSERT_TRUE(WriteBookFromSource(g_bothBook, BothSchedulesBookSource()));
    }
    ReaderRun Run(DayNumber day, const std::string& script) {
        return RunReader(dir_, IsoOf(day), script, "--book " + g_bothBook);
    }
    static std::string IsoOf(DayNumber day) {
        CalendarDate g;
        DayNumberToGregorian(day, g);
        char text[16];
        snprintf(text, sizeof text, "%04d-%02d-%02d", g.year, g.month, g.day);
        return text;
    }
    static inline std::string g_bothBook;
};

std::string Hex(DayCode code) {
    char text[8];
    snprintf(text, sizeof text, "0x%04X", code);
    return text;
}

DayCode CodeOf(DayNumber day) {
    CalendarDate date;
    DayNumberToHebrew(day, date);
    return DayCodeOfDate(date.month, date.day, date.year);
}

// The reader started on the 10th of every month of a 13-month (5784) and a 12-month (5785)
// study year shows that day's lesson without a message.
TEST_F(StudyYearTest, EveryMonthOfBothKindsHasItsLesson) {
    for (int32_t y : {5784, 5785}) {
        for (int month = 1; month <= (IsHebrewLeapYear(y) ? 13 : 12); ++month) {
            // Tishri to Kislev 18 close the study year, in the Hebrew year after it.
            const int32_t year = month >= 7 && month <= 9 ? y + 1 : y;
            const DayNumber day = HebrewToDayNumber(month, 10, year);
            SCOPED_TRACE(IsoOf(day));
            Settings("");
            const ReaderRun run = Run(day, "print messagebox\nprint state\n");
            ASSERT_EQ(run.exitCode, 0) << run.out;
            const auto lines = Lines(run.out);
            ASSERT_EQ(lines.size(), 2u) << run.out;
            EXPECT_EQ(lines[0], "messagebox none");
            EXPECT_EQ(Field(lines[1], "Lesson"), Hex(CodeOf(day)));
            EXPECT_NE(Field(lines[1], "totalRows"), "0");
        }
    }
}

// 19 Kislev 5784 opens a 13-month study year after a 12-month one, 19 Kislev 5785 a 12-month
// one after a 13-month one; both ways across each turn.
TEST_F(StudyYearTest, NextAndPreviousDayAcrossTheTurnOfTheStudyYear) {
    const struct {
        DayNumber from;
        const char* key;
        DayNumber to;
    } kCases[] = {
        {HebrewToDayNumber(9, 18, 5784), "Right", HebrewToDayNumber(9, 19, 5784)},
        {HebrewToDayNumber(9, 19, 5784), "Left", HebrewToDayNumber(9, 18, 5784)},
        {HebrewToDayNumber(9, 18, 5785), "Right", HebrewToDayNumber(9, 19, 5785)},
        {HebrewToDayNumber(9, 19, 5785), "Left", HebrewToDayNumber(9, 18, 5785)},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(IsoOf(c.from) + " " + c.key);
        Settings("");
        const ReaderRun run = Run(c.from, std::string("print messagebox\nkey ") + c.key +
                                              "\nprint messagebox\nprint state\n");
        ASSERT_EQ(run.exitCode, 0) << run.out;
        const auto lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 3u) << run.out;
        EXPECT_EQ(lines[0], "messagebox none");
        EXPECT_EQ(lines[1], "messagebox none");
        EXPECT_EQ(Field(lines[2], "Day"), std::to_string(c.to));
        EXPECT_EQ(Field(lines[2], "Lesson"), Hex(CodeOf(c.to)));
    }
}

// The Index shows the table of contents of the current study year's schedule: its first row is
// the leaf of 1 Adar (Adar I), which opens that day of the current study year.
TEST_F(StudyYearTest, TheIndexShowsTheCurrentSchedulesContents) {
    const struct {
        DayNumber from;
        DayNumber opens;
    } kCases[] = {
        {HebrewToDayNumber(12, 10, 5784), HebrewToDayNumber(12, 1, 5784)},  // 13 months
        {HebrewToDayNumber(12, 10, 5785), HebrewToDayNumber(12, 1, 5785)},  // 12 months
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(IsoOf(c.from));
        Settings("");
        const ReaderRun run = Run(c.from, "command 119\ntap 40 56\nprint state\n");
        ASSERT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(Field(run.out, "Day"), std::to_string(c.opens)) << run.out;
        EXPECT_EQ(Field(run.out, "Lesson"), Hex(CodeOf(c.opens)));
    }
}

// A bookmark set on 19 Kislev of a 13-month year, opened from a 12-month year: it is listed
// (labelled from the other schedule's contents) and opens 19 Kislev of the next 13-month year.
TEST_F(StudyYearTest, ABookmarkOfTheOtherScheduleFollowsTheRule) {
    Settings("", "\"Bookmarks\"=hex:13,19,00,00");
    const DayNumber from = HebrewToDayNumber(12, 10, 5785);
    const ReaderRun run = Run(from, "command 119\ntap 40 72\nprint messagebox\nprint state\n");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0], "messagebox none");
    EXPECT_EQ(Field(lines[1], "Lesson"), "0x1913");
    EXPECT_EQ(Field(lines[1], "Day"), std::to_string(HebrewToDayNumber(9, 19, 5787)));
}

// "latecomer" is in the 29th, 30th and 31st lessons of Cheshvan and Kislev. Search Again, 40
// times, keeps to the current study year and comes back to the first hit's day; the lessons of
// those days that this year does not carry are never shown.
TEST_F(StudyYearTest, SearchAgainStaysInTheStudyYearAndComesRound) {
    const DayNumber kStarts[] = {GregorianToDayNumber(1, 1, 2024),  // 13 months (5784)
                                 HebrewToDayNumber(12, 10, 5785)};  // 12 months
    for (const DayNumber start : kStarts) {
        SCOPED_TRACE(IsoOf(start));
        Settings("");
        std::string script = "key Alt+F3\ntype latecomer\nkey Enter\nprint state\n";
        for (int i = 0; i < 40; ++i) script += "key F3\nprint state\n";
        script += "print messagebox\n";
        const ReaderRun run = Run(start, script);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        const auto lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 42u) << run.out;
        EXPECT_EQ(lines.back(), "messagebox none");
        const int32_t studyYear = StudyYearOfDay(start);
        std::set<std::string> days;
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            const DayNumber day = std::stoi(Field(lines[i], "Day"));
            EXPECT_EQ(StudyYearOfDay(day), studyYear) << "hit " << i;
            EXPECT_EQ(Field(lines[i], "Lesson"), Hex(CodeOf(day))) << "hit " << i;
            days.insert(Field(lines[i], "Day"));
        }
        // Each year has two to four such days (the 29th and 30th, or the joined 31st, of
        // Kislev and of Cheshvan); 41 hits go round them more than once.
        EXPECT_GE(days.size(), 2u);
        EXPECT_LE(days.size(), 4u);
        const std::string first = Field(lines[0], "Day");
        EXPECT_EQ(Field(lines[days.size()], "Day"), first) << "back at the first hit's day";
    }
}

}  // namespace
}  // namespace velin::app::testing
