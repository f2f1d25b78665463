#include "tools/plan_export.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Unfolds content lines as a reader of the file does: CR LF and one space join.
std::string Unfold(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "\r\n ") == 0) {
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST(PlanExport, FoldsAt75OctetsAndNeverInsideACharacter) {
    const std::string e = "\xC3\xA9";  // U+00E9, two octets
    const struct {
        std::string line;
        int physicalLines;
    } kCases[] = {
        {std::string(75, 'a'), 1},     {std::string(76, 'a'), 2},
        {std::string(74, 'a') + e, 2},  // the two octets would make 76: both move on
        {std::string(200, 'b'), 3},    {std::string(73, 'c') + e + e + e, 2},
    };
    for (const auto& c : kCases) {
        const std::string folded = FoldICalendarLine(c.line);
        SCOPED_TRACE(folded);
        int lines = 0;
        for (size_t start = 0; start < folded.size();) {
            const size_t end = folded.find("\r\n", start);
            ASSERT_NE(end, std::string::npos);
            EXPECT_LE(end - start, 75u);
            // A continuation never starts inside a UTF-8 sequence.
            if (start > 0) {
                EXPECT_NE(static_cast<unsigned char>(folded[start + 1]) & 0xC0, 0x80);
            }
            ++lines;
            start = end + 2;
        }
        EXPECT_EQ(lines, c.physicalLines);
        EXPECT_EQ(Unfold(folded), c.line + "\r\n");
    }
}

TEST(PlanExport, EscapesTextValues) {
    EXPECT_EQ(EscapeICalendarText("19 Kislev, 5785\nGenesis 1; Genesis 2\\x\r\ny"),
              "19 Kislev\\, 5785\\nGenesis 1\\; Genesis 2\\\\x\\ny");
}

TEST(PlanExport, SummaryIsTheFirstHeadingAndTheChaptersAreAllHeadings) {
    // title (centred, large), heading, note, rule, heading, end marker
    const std::string withHeadings = std::string("\xCC\x00Genesis\x00", 10) +
                                     std::string("\xC1\x00Genesis 50\x00", 13) +
                                     std::string(
                                         "\x81\x40"
                                         "1 text\x00",
                                         9) +
                                     std::string("\xC7\x4A\x00", 3) +
                                     std::string(
                                         "\xC1\x00"
                                         "Exodus 1:1-5\x00",
                                         15) +
                                     std::string(3, '\0');
    PlanDay day;
    DescribeLesson(withHeadings, &day);
    EXPECT_EQ(day.summary, "Genesis 50");
    EXPECT_EQ(day.chapters, "Genesis 50; Exodus 1:1-5");

    // No heading: the first text stands for it; book text is 8-bit and comes out as UTF-8.
    DescribeLesson(std::string("\x81\x00\xE9t\xE9\x00\x00\x00\x00", 9), &day);
    EXPECT_EQ(day.summary, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(day.chapters, "");
}

TEST(PlanExport, CsvQuotesFieldsThatNeedIt) {
    PlanDay day;
    day.gregorian = {12, 20, 2024};
    day.code = 0x0913;
    day.caption = "19 Kislev, 5785";
    day.summary = "Say \"hi\"";
    day.chapters = "A";
    day.uid = "u";
    EXPECT_EQ(WritePlanCsv({day}),
              "date,hebrew_date,day_code,summary,chapters,uid\r\n"
              "2024-12-20,\"19 Kislev, 5785\",0x0913,\"Say \"\"hi\"\"\",A,u\r\n");
}

}  // namespace
