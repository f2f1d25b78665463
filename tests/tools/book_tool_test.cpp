/*
 * Drives the book tool end to end through RunBookTool, with string streams standing in for the
 * console, and checks exit codes and the text on standard output and error. Tool wraps each run,
 * and TempPath and WriteText stage source and book files in the test temp directory. BookCommands
 * builds one leap-schedule book once per suite and keeps its bytes in image_, which the check,
 * lesson and dump cases share. The corruption cases read those bytes back into a resource map,
 * damage one resource, write a new book and expect check to name the fault. Other tests cover date
 * conversion, bad command lines and a build that must leave no output file.
 */
#include "tools/book_tool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "book/book.h"
#include "tests/tools/book_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Holds the exit code and everything the run wrote to each stream. The streams are kept apart
// because the tool splits its output: dates prints results on out and line errors on err, check
// reports pack faults on out, and a book that fails to load is reported on err.
struct ToolRun {
    int code;
    std::string out, err;
};
// Runs the tool in-process. input feeds the input stream, which the dates command reads one date
// per line.
ToolRun Tool(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    int code = RunBookTool(args, in, out, err);
    return {code, out.str(), err.str()};
}

// Per process: CTest runs the cases of this file side by side.
std::string TempPath(const std::string& name) {
    return testing::TempDir() + "velin_tool_" + std::to_string(getpid()) + "_" + name;
}

void WriteText(const std::string& path, const std::string& text) {
    // Opens in binary so CR LF and non-ASCII bytes reach the file unchanged. The temporary stream
    // is flushed and closed at the end of the statement, before any tool run reads the file.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(DatesCommand, PrintsDayNumberHebrewDateCodeAndCaption) {
    // Each output line holds the date, a day count that starts at 1 on 0001-01-01, the Hebrew
    // month-day-year, a key and the caption. In the expected keys the second hex digit is the
    // month and the low byte is the day, so 19 Kislev ends in 0x913. The top digit is 1 in a leap
    // study year: 18 Kislev 5768 gives 0x0912 and the next day gives 0x1913. The blank line
    // produces neither output nor an error.
    ToolRun r = Tool({"dates"},
                     "2024-12-20\n"
                     "2000-12-31\r\n"  // CR LF line ends are fine
                     "2007-11-28\n"    // 18 Kislev closes a common study year
                     "2007-11-29\n"    // 19 Kislev opens a leap one
                     "2023-11-13\n"    // 29 Cheshvan of a 29-day Cheshvan is keyed as day 31
                     "2024-03-20\n"
                     "\n"
                     "0001-01-01\n"
                     "9999-12-31\n");
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(r.out,
              "2024-12-20 739240 9-19-5785 0x0913 19 Kislev, 5785\n"
              "2000-12-31 730485 10-5-5761 0x0A05 5 Tevet, 5761\n"
              "2007-11-28 733008 9-18-5768 0x0912 18 Kislev, 5768\n"
              "2007-11-29 733009 9-19-5768 0x1913 19 Kislev, 5768\n"
              "2023-11-13 738837 8-29-5784 0x081F 29 Cheshvan, 5784\n"
              "2024-03-20 738965 13-10-5784 0x1D0A 10 Adar II, 5784\n"
              "0001-01-01 1 10-18-3761 0x0A12 18 Tevet, 3761\n"
              "9999-12-31 3652059 8-28-13760 0x181C 28 Cheshvan, 13760\n");
    EXPECT_EQ(r.err, "");
}

TEST(DatesCommand, ReportsBadLinesByNumberAndGoesOn) {
    ToolRun r = Tool({"dates"},
                     "2024-02-30\n0000-01-01\n10000-01-01\n2024-1-05\nyesterday\n2023-02-29\n"
                     "2024-02-29\n");
    EXPECT_EQ(r.code, kExitFault);
    EXPECT_EQ(r.out, "2024-02-29 738945 12-20-5784 0x1C14 20 Adar I, 5784\n");
    for (int line = 1; line <= 6; ++line) {
        EXPECT_NE(r.err.find("line " + std::to_string(line) + ": "), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.err.find("line 7"), std::string::npos);
}

// A book of the leap schedule built by the tool from a source file.
class BookCommands : public testing::Test {
  protected:
    // Builds the book through the tool itself, so a build fault stops the suite here before any
    // case runs. The bytes kept in image_ are the starting point of every corruption case.
    static void SetUpTestSuite() {
        WriteText(TempPath("book.vsrc"), CompleteSchedule(Schedule::kLeap) + kSmallContents);
        ToolRun r = Tool({"build", TempPath("book.vsrc"), "-o", TempPath("book.vbk")});
        ASSERT_EQ(r.code, kExitOk) << r.err;
        std::ifstream in(TempPath("book.vbk"), std::ios::binary);
        image_ = Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static void TearDownTestSuite() {
        // bad.vbk is written only by CheckRejectsACorruptedBook. std::remove just returns an error
        // code for a name that was never created.
        for (const char* name : {"book.vsrc", "book.vbk", "bad.vbk"}) {
            std::remove(TempPath(name).c_str());
        }
    }
    // Returns a fresh, owning copy of every resource in image_, keyed by id, so each case can
    // mutate its own map while the shared bytes stay intact.
    static std::map<uint32_t, Bytes> Resources() {
        std::string error;
        std::optional<BookFile> file = BookFile::Parse(image_, &error);
        std::map<uint32_t, Bytes> resources;
        for (const auto& [id, bytes] : file->Resources()) {
            resources[id] = Bytes(bytes.begin(), bytes.end());
        }
        return resources;
    }
    static Bytes image_;
};
Bytes BookCommands::image_;

TEST_F(BookCommands, CheckPassesAGoodBook) {
    ToolRun r = Tool({"check", TempPath("book.vbk")});
    EXPECT_EQ(r.code, kExitOk) << r.out << r.err;
    // The 40 packs are 39 lesson packs (ids 1049 to 1087, three per month of the 13-month
    // schedule) plus the contents resource. The 387 lessons and the 4 entries come from
    // CompleteSchedule and kSmallContents.
    EXPECT_NE(r.out.find("OK: 40 packs, 387 lessons, 4 contents entries"), std::string::npos)
        << r.out;
}

TEST_F(BookCommands, CheckRejectsACorruptedBook) {
    // Pack 1049 holds days 1-11 of Nisan; its first chunk's data starts at offset 10.
    const struct {
        const char* what;
        void (*corrupt)(std::map<uint32_t, Bytes>&);
        const char* fault;
    } kCases[] = {
        {"a back-reference before the start of the output", [](auto& r) { r[1049][10] = 0x87; },
         "pack 1049 (Nisan 1-11) chunk 0 (1 Nisan): does not expand to exactly U = "},
        {"a chunk that is one byte short of its U",
         [](auto& r) { r[1049][9] += 1; },  // U's low byte
         "pack 1049 (Nisan 1-11) chunk 0 (1 Nisan): does not expand to exactly U"},
        {"a missing pack", [](auto& r) { r.erase(1062); }, "pack 1062 (Av 12-22): missing"},
        {"L past the resource", [](auto& r) { r[1051][0] = 0xFF; },
         "pack 1051 (Nisan 23-30): L = "},
        {"more than three padding bytes", [](auto& r) { r[1051].insert(r[1051].end(), 4, 0); },
         "4 bytes follow the chunk area"},
        {"wrong day fields", [](auto& r) { r[1050][3] = 13; }, "day fields 13-22, expected 12-22"},
        {"a pack the common schedule lacks",
         [](auto& r) {
             // Copying two leap packs under ids of the other schedule makes a common schedule
             // appear, and check rejects 1037 because that schedule has no month 13.
             r[1001] = r[1049];
             r[1037] = r[1085];
         },
         "pack 1037: the common schedule has no month 13"},
        {"no contents", [](auto& r) { r.erase(kContentsResourceId); },
         "contents (resource 32767): missing"},
        {"a leaf on a missing lesson",
         [](auto& r) {
             // Replace the contents with one whose leaf opens 31 Tishri.
             Bytes outline = {0x1F, 0x57, 0x81, 1, 'x', 0, 0, 0, 0, 0, 0};
             std::string error;
             // PalmDocCompress supplies the chunk data, and the second field is its uncompressed
             // size, the U of the messages. BuildPack with day fields 1 and 255 gives the same
             // header that the contents resources carry in BuildsABookThatTheLookupReads.
             CompressedChunk chunk{PalmDocCompress(outline), static_cast<uint16_t>(outline.size())};
             r[kContentsResourceId] = *BuildPack(1, 255, {chunk}, &error);
         },
         "the leaf opens 0x171F (31 Tishri), which has no lesson"},
        {"an outline without its end record",
         [](auto& r) {
             // Same pack wrapping as the case above, but here the outline bytes stop before the
             // end record.
             Bytes outline = {0xFE, 0xBF, 0x8C, 1, 'x', 0, 0xFD, 0xBF, 0x01};
             std::string error;
             CompressedChunk chunk{PalmDocCompress(outline), static_cast<uint16_t>(outline.size())};
             r[kContentsResourceId] = *BuildPack(1, 255, {chunk}, &error);
         },
         "the data ends without the end record"},
        {"a lesson without its end marker",
         [](auto& r) {
             std::vector<CompressedChunk> chunks;
             // Rebuilds pack 1049 from eleven one-paragraph lessons. Every lesson gets its three
             // closing zero bytes except day 4, which check reports as chunk 3 because chunks
             // count from 0.
             for (int d = 1; d <= 11; ++d) {
                 Bytes lesson = {0x81, 0, 'a', 0};
                 if (d != 4) lesson.insert(lesson.end(), {0, 0, 0});
                 chunks.push_back({PalmDocCompress(lesson), static_cast<uint16_t>(lesson.size())});
             }
             std::string error;
             r[1049] = *BuildPack(1, 11, chunks, &error);
         },
         "chunk 3 (4 Nisan): the records run to the end of the data without the end marker"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        std::map<uint32_t, Bytes> resources = Resources();
        c.corrupt(resources);
        // Reassembles a whole book file from the damaged map and writes it where check will read
        // it.
        Bytes image = WriteBookFile(resources);
        std::ofstream(TempPath("bad.vbk"), std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
        // This case uses the --book form; the other cases pass the bare file name, and both select
        // the book to check.
        ToolRun r = Tool({"check", "--book", TempPath("bad.vbk")});
        EXPECT_EQ(r.code, kExitFault);
        EXPECT_NE(r.out.find(c.fault), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("fault"), std::string::npos);
    }
    // A truncated file does not even load.
    WriteText(TempPath("bad.vbk"), std::string(image_.begin(), image_.begin() + 100));
    // A file cut to its first 100 bytes fails to load at all. The error therefore goes to err and
    // names the file instead of a pack.
    ToolRun r = Tool({"check", TempPath("bad.vbk")});
    EXPECT_EQ(r.code, kExitFault);
    EXPECT_NE(r.err.find("bad.vbk"), std::string::npos) << r.err;
}

TEST_F(BookCommands, LessonPrintsTheCaptionAndTheExportText) {
    // On success, out holds the caption and the lesson's export text. For kExitNoLesson it holds
    // only the caption: 19 Kislev 5785 falls in a common study year (key 0x0913 in the dates
    // test), and this book holds only the leap schedule. An err fragment of "" matches any error
    // text, including none.
    const struct {
        const char* date;
        int code;
        std::string out;
        const char* err;
    } kCases[] = {
        {"2023-12-20", kExitOk, "8 Tevet, 5784\nDay 10 8\n\nLesson of 10 8.\n\n", ""},
        // 29 Cheshvan of a 29-day Cheshvan in a leap study year reads the day-31 lesson.
        {"2024-11-30", kExitOk, "29 Cheshvan, 5785\nDay 8 29\n\nLesson of 8 29.\n\n", ""},
        {"2024-12-20", kExitNoLesson, "19 Kislev, 5785\n", "has 12 months"},
        {"2024-12-32", kExitFault, "", "is not a date"},
        {"10000-01-01", kExitFault, "", "is not a date"},
        {"0000-12-31", kExitFault, "", "is not a date"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.date);
        ToolRun r = Tool({"lesson", c.date, "--book", TempPath("book.vbk")});
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

TEST_F(BookCommands, DumpListsPacksChunksAndRecords) {
    // --book may come before the command. The expected lines include chunk 8 of pack 1072: its
    // header days run 23 to 30, but the pack also carries the day keyed 0x181F, 31 Cheshvan.
    ToolRun r = Tool({"--book", TempPath("book.vbk"), "dump"});
    EXPECT_EQ(r.code, kExitOk) << r.err;
    for (const char* line :
         {"pack 1072 L=", "  chunk 8 N=", " day 0x181F (31 Cheshvan)\n",
          "    0 0xC1 0x00 Day 8 31\n", "pack 32767 L=", "    0 0xBFFE 0x8C 1 Part\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    }
}

// A book of both schedules: each schedule's packs and its own contents are checked, and a
// contents whose leaves open the other schedule's days is a fault.
TEST(CheckCommand, VerifiesBothSchedulesAndTheirContents) {
    // Puts both schedules, each with its own contents, in one source. The 744 lessons are 387 leap
    // plus 357 common, the 75 packs are 39 plus 36, and check counts 77 because it adds the two
    // contents resources.
    WriteText(TempPath("both.vsrc"), CompleteSchedule(Schedule::kLeap) + kSmallContents +
                                         CompleteSchedule(Schedule::kCommon) +
                                         kSmallCommonContents);
    ToolRun built = Tool({"build", TempPath("both.vsrc"), "-o", TempPath("both.vbk")});
    ASSERT_EQ(built.code, kExitOk) << built.err;
    EXPECT_NE(built.out.find("744 lessons in 75 packs and two tables of contents"),
              std::string::npos)
        << built.out;
    ToolRun good = Tool({"check", TempPath("both.vbk")});
    EXPECT_EQ(good.code, kExitOk) << good.out;
    EXPECT_NE(good.out.find("OK: 77 packs, 744 lessons, 8 contents entries"), std::string::npos)
        << good.out;

    std::ifstream in(TempPath("both.vbk"), std::ios::binary);
    // The good book is parsed again in every case, so each corruption starts from undamaged
    // resources.
    const Bytes image(std::istreambuf_iterator<char>(in), {});
    const struct {
        const char* what;
        void (*corrupt)(std::map<uint32_t, Bytes>&);
        const char* fault;
    } kCases[] = {
        {"no common contents", [](auto& r) { r.erase(kCommonContentsResourceId); },
         "contents of the common schedule (resource 32766): missing"},
        {"the leap contents in the common one's place",
         [](auto& r) { r[kCommonContentsResourceId] = r[kContentsResourceId]; },
         "the leaf opens 0x1101 (1 Nisan), a day of the leap schedule"},
        {"the common contents in the leap one's place",
         [](auto& r) { r[kContentsResourceId] = r[kCommonContentsResourceId]; },
         "the leaf opens 0x0101 (1 Nisan (common)), a day of the common schedule"},
        {"a missing common pack", [](auto& r) { r.erase(1024); },
         "pack 1024 (Cheshvan 23-31): missing"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        std::string error;
        std::optional<BookFile> file = BookFile::Parse(image, &error);
        ASSERT_TRUE(file) << error;
        std::map<uint32_t, Bytes> resources;
        for (const auto& [id, bytes] : file->Resources()) {
            resources[id] = Bytes(bytes.begin(), bytes.end());
        }
        c.corrupt(resources);
        const Bytes bad = WriteBookFile(resources);
        WriteText(TempPath("both_bad.vbk"), std::string(bad.begin(), bad.end()));
        ToolRun r = Tool({"check", TempPath("both_bad.vbk")});
        EXPECT_EQ(r.code, kExitFault);
        EXPECT_NE(r.out.find(c.fault), std::string::npos) << r.out;
    }
    for (const char* name : {"both.vsrc", "both.vbk", "both_bad.vbk"}) {
        std::remove(TempPath(name).c_str());
    }
}

TEST(BookTool, RefusesBadCommandLines) {
    // text is searched in out and err joined together, so a case does not need to say which stream
    // carries it.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* text;  // in the output (help) or the errors
    } kCases[] = {
        {{}, kExitUsage, "usage: velin-book"},
        {{"--version"}, kExitOk, "velin-book 1."},
        {{"-x"}, kExitUsage, "unknown option '-x'"},
        {{"--help"}, kExitOk, "usage: velin-book"},
        {{"frobnicate"}, kExitUsage, "unknown command 'frobnicate'"},
        {{"build", "--help"}, kExitOk, "usage: velin-book build"},
        {{"check", "--help"}, kExitOk, "usage: velin-book check"},
        {{"dump", "-h"}, kExitOk, "usage: velin-book dump"},
        {{"lesson", "--help"}, kExitOk, "usage: velin-book lesson"},
        {{"dates", "--help"}, kExitOk, "usage: velin-book dates"},
        {{"build", "a.vsrc"}, kExitUsage, "usage: velin-book build"},
        {{"build", "a.vsrc", "-o"}, kExitUsage, "-o needs one book file name"},
        {{"build", "/nonexistent/a.vsrc", "-o", "x.vbk"}, kExitFault, "cannot be read"},
        {{"check", "--book"}, kExitUsage, "--book needs a file name"},
        {{"plan", "--help"}, kExitOk, "usage: velin-book plan"},
        {{"plan", "5785"}, kExitUsage, "name an output"},
        {{"plan", "5785", "--ics"}, kExitUsage, "--ics needs a value"},
        {{"plan", "5785", "--ics", "-", "--csv"}, kExitUsage, "only one of --ics and --csv"},
        {{"plan", "--from", "2024-01-01", "--csv"}, kExitUsage, "go together"},
        {{"plan", "--from", "2024-13-01", "--days", "3", "--csv"}, kExitUsage, "--from needs"},
        {{"plan", "--from", "9999-12-30", "--days", "3", "--csv"}, kExitUsage, "past 31 December"},
        {{"plan", "--days", "0", "--csv"}, kExitUsage, "--days needs"},
        {{"plan", "3761", "--csv"}, kExitUsage, "the Hebrew year must lie"},
        {{"plan", "13759", "--csv"}, kExitUsage, "the Hebrew year must lie"},
        {{"plan", "5785", "--csv", "--wobble"}, kExitUsage, "unknown option '--wobble'"},
        {{"plan", "5785", "--csv"}, kExitFault, "no built-in book"},
        {{"check", "/nonexistent/book.vbk"}, kExitFault, "/nonexistent/book.vbk"},
        {{"check"}, kExitFault, "no built-in book"},  // the test links no built-in book
        {{"lesson"}, kExitUsage, "usage: velin-book lesson"},
        {{"lesson", "2024-01-01", "extra"}, kExitUsage, "usage: velin-book lesson"},
        {{"dates", "extra"}, kExitUsage, "usage: velin-book dates"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        ToolRun r = Tool(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE((r.out + r.err).find(c.text), std::string::npos) << r.out << r.err;
    }
}

TEST(BuildCommand, WritesNothingWhenTheSourceHasErrors) {
    std::remove(TempPath("never.vbk").c_str());
    WriteText(TempPath("bad.vsrc"), "@lesson Nisan 1\n.p fine\n.p \xE2\x82\xAC\n");
    ToolRun r = Tool({"build", TempPath("bad.vsrc"), "-o", TempPath("never.vbk")});
    EXPECT_EQ(r.code, kExitFault);
    EXPECT_NE(r.err.find("bad.vsrc:3: the character U+20AC"), std::string::npos) << r.err;
    EXPECT_FALSE(std::ifstream(TempPath("never.vbk")).good());
    std::remove(TempPath("bad.vsrc").c_str());
}

}  // namespace
