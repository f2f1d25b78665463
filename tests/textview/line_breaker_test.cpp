// The line breaker alone, without the platform: every character one pixel wide, so a column's
// width is the number of characters it holds, and each line is checked as the text it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/textview/records.h"
#include "textview/layout.h"
#include "textview/lesson_text.h"

namespace velin::textview::testing {
namespace {

// One pixel a character. Ordinary lines are 10 high, large ones 12; the widest character is 2,
// so a label column of class c is c + 1 pixels.
class FixedAdvance final : public TextMeasurer {
  public:
    explicit FixedAdvance(bool measures = true) : measures_(measures) {}

    int SelectStyle(uint8_t style) override { return (style & 0x04) ? 12 : 10; }
    int MaxCharWidth() override { return 2; }
    Fit FitText(std::string_view text, int maxWidth) override {
        if (!measures_) return {};
        const int count = std::min(static_cast<int>(text.size()), std::max(maxWidth, 0));
        return {count, count};
    }

  private:
    bool measures_;
};

// A table that holds at most `limit` lines.
class VectorTable final : public LineTable {
  public:
    explicit VectorTable(int limit = 1000) : limit_(limit) {}

    bool Reserve(int index) override {
        if (index >= limit_) return false;
        if (index >= static_cast<int>(lines.size())) lines.resize(index + 1);
        return true;
    }
    LineEntry& At(int index) override { return lines.at(index); }

    std::vector<LineEntry> lines;

  private:
    int limit_;
};

// Each line as "@x [label]body", a rule as "@x rule WIDTH"; " +gap" when a gap row follows, and
// the height when it is not the ordinary 10.
std::vector<std::string> Render(const Bytes& lesson, const VectorTable& table, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        const LineEntry& e = table.lines[i];
        std::string line = "@" + std::to_string(e.x) + " ";
        if (IsRuleStyle(e.style)) {
            line += "rule " + std::to_string(e.width);
        } else {
            size_t p = e.start;
            if (e.labelWidth != 0) {
                line += "[";
                while (p < lesson.size() && lesson[p] != 0 && lesson[p] != ' ') line += lesson[p++];
                while (p < lesson.size() && lesson[p] == ' ') line += lesson[p++];
                line += "]";
            }
            line.append(reinterpret_cast<const char*>(lesson.data()) + p, e.length);
        }
        if (e.style & kStyleGap) line += " +gap";
        if (e.height != 10) line += " h" + std::to_string(e.height);
        out.push_back(line);
    }
    return out;
}

TEST(LineBreaker, WrapsRecordsIntoLines) {
    const struct {
        const char* what;
        Bytes lesson;
        int width;
        std::vector<std::string> lines;
        int totalRows;
    } kCases[] = {
        {"words wrap at the last space that fits, which starts no line",
         Lesson({Record(0x01, 0, "one two three four")}),
         10,
         {"@0 one two", "@0 three four"},
         2},
        {"a word wider than the line is cut where the line ends",
         Lesson({Record(0x01, 0, "abcdefghijklmn")}),
         10,
         {"@0 abcdefghij", "@0 klmn"},
         2},
        {"a break inside a word moves back to just after a hyphen",
         Lesson({Record(0x01, 0, "self-evidently")}),
         10,
         {"@0 self-", "@0 evidently"},
         2},
        {"an indent moves every line of the record",
         Lesson({Record(0x01, 3, "abc def")}),
         6,
         {"@3 abc", "@3 def"},
         2},
        {"a labelled note: the body's lines line up after the label column",
         Lesson({Record(0x01, 0xC0, "1. one two three")}),
         12,
         {"@4 [1. ]one two", "@4 three"},
         2},
        {"a continuation lines up with the note before it, moved by the change of indent",
         Lesson({Record(0x01, 0xC0, "1. ab"), Record(0x01, 0xC2, " cd")}),
         20,
         {"@4 [1. ]ab", "@6 cd"},
         2},
        // The label column alone is wider than the line: nothing fits, and every line still
        // takes one character, so the layout ends.
        {"a forced break when not one character fits",
         Lesson({Record(0x01, 0xC0, "a) bc")}),
         3,
         {"@4 [a) ]b", "@4 c"},
         2},
        {"trailing spaces that do not fit keep the paragraph's gap; the last line has none",
         Lesson({Record(0x81, 0, "abcdefghij   "), Record(0x81, 0, "x")}),
         10,
         {"@0 abcdefghij +gap", "@0 x"},
         3},
        {"an empty record and one of spaces make no line and no gap",
         Lesson({Record(0x81, 0, "ab"), Record(0x81, 0, ""), Record(0x81, 0, "   "),
                 Record(0x81, 0, "cd")}),
         10,
         {"@0 ab +gap", "@0 cd"},
         3},
        {"centred, right-aligned (its indent kept free on the right) and a centred rule",
         Lesson({Record(0x41, 0, "ab"), Record(0x21, 2, "ab"), Record(0x47, 5)}),
         10,
         {"@4 ab", "@6 ab", "@2 rule 5"},
         3},
        {"a change of font changes the line height; a rule takes the font in use",
         Lesson({Record(0x4C, 0, "Title"), Record(0x47, 4), Record(0x01, 0, "a")}),
         10,
         {"@2 Title h12", "@3 rule 4 h12", "@0 a"},
         3},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        FixedAdvance measurer;
        VectorTable table;
        const LayoutResult r = BreakLines(c.lesson, LayoutBox{0, c.width}, measurer, table);
        EXPECT_TRUE(r.complete);
        EXPECT_EQ(Render(c.lesson, table, r.lineCount), c.lines);
        EXPECT_EQ(r.totalRows, c.totalRows);
    }
}

TEST(LineBreaker, ATableThatCannotGrowKeepsTheLinesMadeAndTheirRows) {
    const Bytes lesson = Lesson({Record(0x81, 0, "a"), Record(0x81, 0, "b"), Record(0x81, 0, "c")});
    FixedAdvance measurer;
    VectorTable table(2);
    const LayoutResult r = BreakLines(lesson, LayoutBox{0, 10}, measurer, table);
    EXPECT_FALSE(r.complete);
    // The last line made is now the last line: it loses its gap, and the rows count no more.
    EXPECT_EQ(Render(lesson, table, r.lineCount), (std::vector<std::string>{"@0 a +gap", "@0 b"}));
    EXPECT_EQ(r.totalRows, 3);
}

TEST(LineBreaker, EndsWhenNothingCanBeMeasured) {
    // The platform's measurer answers nothing when it has no memory to convert the text.
    const Bytes lesson = Lesson({Record(0x01, 0, "ab c")});
    FixedAdvance measurer(false);
    VectorTable table;
    const LayoutResult r = BreakLines(lesson, LayoutBox{0, 10}, measurer, table);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.lineCount, 3);  // a, b, c: the space starts no line
}

}  // namespace
}  // namespace velin::textview::testing
