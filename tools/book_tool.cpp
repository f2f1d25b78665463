/*
 * Implements the velin-book command-line tool. RunBookTool removes every --book option, takes the
 * first remaining word as the command, answers help and version requests, and hands the rest to
 * build, dates, lesson, search, plan, check or dump. Check and dump load a whole book, either the
 * named file or the built-in image, through LoadBook. BookChecker walks each schedule's packs
 * strictly, expands every chunk and validates its records, and keeps the day codes of the lessons
 * that pass so the later contents checks can confirm each leaf opens one. Dump walks the same
 * resources leniently and prints what it finds. Every command writes only to the streams it is
 * given and returns an exit status.
 */
#include "tools/book_tool.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>

#include "base/file.h"
#include "book/book.h"
#include "resources/builtin_book.h"
#include "search/lesson_search.h"
#include "textview/lesson_text.h"
#include "tools/booksource.h"
#include "tools/plan_export.h"

namespace {

// The top-level help: printed for help and --help, and after usage errors not tied to one command
// (a missing or unknown command, a bad --book).
constexpr const char* kUsage =
    "usage: velin-book [--book FILE] COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  build SOURCE... -o BOOK.vbk   compile book sources into a book file\n"
    "  check [BOOK.vbk]              decompress and validate every part of a book\n"
    "  dump [BOOK.vbk]               list a book's packs, chunks and records\n"
    "  lesson DATE|today             the caption and the lesson of a date (YYYY-MM-DD)\n"
    "  dates                         convert ISO dates read from standard input\n"
    "  search TEXT [--case]          every occurrence of TEXT, in study-year order\n"
    "  plan [YEAR] --ics FILE        the reading plan as a calendar file (or --csv)\n"
    "\n"
    "--book FILE names the book to read (default: the built-in book).\n"
    "velin-book COMMAND --help describes a command; velin-book --version prints the version.\n";

// Each command's help is printed alone for COMMAND --help and after that command's own usage
// errors; RunBookTool pairs these texts with command names in kHelps.
constexpr const char* kBuildHelp =
    "usage: velin-book build SOURCE... -o BOOK.vbk\n"
    "\n"
    "Compiles one or more book sources (UTF-8 text in the markup of resources/book/FORMAT.md)\n"
    "into a book file. Every fault is reported with its file and line; nothing is written\n"
    "while any stands (exit 1).\n";

constexpr const char* kCheckHelp =
    "usage: velin-book check [BOOK.vbk] [--book FILE]\n"
    "\n"
    "Decompresses and validates everything in a book: every pack's chunk area and padding,\n"
    "the set of chunks each pack must hold, every chunk's expansion to exactly its stated\n"
    "length using exactly its compressed bytes, every lesson's records and end marker, and\n"
    "the table of contents of each schedule the book has (levels, labels, keys, end record,\n"
    "a lesson of that schedule for every leaf).\n"
    "Prints each fault and a summary; exit 1 on any fault.\n";

constexpr const char* kDumpHelp =
    "usage: velin-book dump [BOOK.vbk] [--book FILE]\n"
    "\n"
    "Lists every pack (id, L, day fields), its chunks (index, N, U, day code) and the records\n"
    "of each chunk (offset, style, parameter, text shortened).\n";

constexpr const char* kLessonHelp =
    "usage: velin-book lesson DATE|today [--book FILE]\n"
    "\n"
    "Prints the Hebrew date caption of a Gregorian date (YYYY-MM-DD, years 1 to 9999), then\n"
    "the lesson of that day as plain text. Exit 2 when that day has no lesson in the book\n"
    "(e.g. a day of a 12-month study year in a book of the 13-month schedule), 1 on bad input.\n";

// The 33-character limit and the study-year walk described here are enforced by Search below.
constexpr const char* kSearchHelp =
    "usage: velin-book search TEXT [--case] [--book FILE]\n"
    "\n"
    "Lists every occurrence of TEXT (at most 33 characters of the book's 8-bit set) in the\n"
    "lessons of the current study year (19 Kislev to 18 Kislev), day by day, the way the\n"
    "reader's Search Again walks them. Each line: the lesson's day code, its Hebrew date\n"
    "M-D-Y, the offset of the hit in the lesson and the text around it. ASCII letters match\n"
    "regardless of case unless --case is given. Exit 2 when nothing is found, 1 on bad input.\n";

constexpr const char* kDatesHelp =
    "usage: velin-book dates\n"
    "\n"
    "Reads Gregorian dates (YYYY-MM-DD, years 1 to 9999) from standard input, one a line, and\n"
    "prints for each: YYYY-MM-DD DAYNUMBER M-D-Y 0xCODE CAPTION (the day number, the Hebrew\n"
    "month-day-year, the lesson's day code and the date caption). A bad line is reported on\n"
    "standard error with its line number and skipped; the exit code is then 1.\n";

// Formats value in upper-case hexadecimal with a 0x prefix, zero-padded to at least `digits`
// digits: Hex(0x1A, 4) gives "0x001A". Sixteen bytes hold the prefix, eight digits and the
// terminator.
std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// Spells a day code as its low byte (the day) followed by the month named by bits 8 to 11; a code
// without kLeapDayCodeFlag is marked "(common)". For example 0x0105 without the flag gives "5 ",
// then MonthName(1), then " (common)".
std::string DayCodeText(uint16_t code) {
    std::string text = std::to_string(code & 0xFF) + " " + MonthName((code >> 8) & 0x0F);
    if (!(code & kLeapDayCodeFlag)) text += " (common)";
    return text;
}

// Reads a big-endian 16-bit value; the caller must make sure at + 1 lies inside bytes. Pack and
// chunk headers are read this way, while outline keys are read little-endian in CheckOutline.
uint16_t ReadBigEndian16(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

// The book a command reads: the file named, or the built-in book.
struct LoadedBook {
    // Empty until a load succeeds.
    std::optional<BookFile> file;
    // What fault messages and the check summary call the book.
    std::string name;
};
// An empty path selects the built-in image. A zero-length built-in image is reported rather than
// opened. On false, err has received a line naming the book and the loader's error.
bool LoadBook(const std::string& path, LoadedBook* book, std::ostream& err) {
    std::string error;
    if (!path.empty()) {
        book->file = BookFile::Load(path, &error);
        book->name = path;
    } else {
        std::span<const uint8_t> image = BuiltinBookImage();
        if (image.empty()) {
            err << "velin-book: this program has no built-in book; name one with --book FILE\n";
            return false;
        }
        book->file = BookFile::View(image, &error);
        book->name = "the built-in book";
    }
    if (!book->file) {
        err << "velin-book: " << book->name << ": " << error << "\n";
        return false;
    }
    return true;
}

// --- check --------------------------------------------------------------------------------

struct Chunk {
    // Start of the chunk's compressed bytes within the pack, just past its 4-byte N/U header.
    size_t offset;  // of the data within the resource
    // Number of compressed bytes at offset; u is the exact number of bytes the chunk must expand
    // to.
    uint16_t n;
    uint16_t u;
};
// A pack's three header fields and its chunks in stored order.
struct WalkedPack {
    uint16_t length = 0, firstDay = 0, lastDay = 0;
    std::vector<Chunk> chunks;
};

// Collects every fault instead of stopping at the first; the fault count decides the result. It
// holds references to the book and the stream, so both must outlive Run.
class BookChecker {
  public:
    BookChecker(const BookFile& book, std::ostream& out) : book_(book), out_(out) {}

    // Notes resources outside the known id ranges, then checks each schedule present, then the
    // contents. The order matters: CheckOutline looks leaf codes up in lessons_, which only
    // CheckSchedule fills.
    int Run(const std::string& name) {
        const auto& resources = book_.Resources();
        bool leap = false, common = false;
        for (const auto& [id, bytes] : resources) {
            // An id in 1049..1087 marks the leap schedule as present, one in 1001..1039 the common
            // schedule; these are also the ranges Dump accepts as lesson packs.
            leap |= id >= 1049 && id <= 1087;
            common |= id >= 1001 && id <= 1039;
            bool known = (id >= 1001 && id <= 1039) || (id >= 1049 && id <= 1087) ||
                         id == kContentsResourceId || id == kCommonContentsResourceId;
            if (!known) out_ << "note: resource " << id << " is not part of a book; ignored\n";
        }
        if (!leap && !common) Fault("the book has no lesson packs");
        if (leap) CheckSchedule(Schedule::kLeap);
        if (common) CheckSchedule(Schedule::kCommon);
        // Each schedule the book has needs its own contents; a contents without its schedule
        // is checked too, and its leaves then open nothing.
        std::span<const uint8_t> unused;
        // The leap contents is checked when the leap schedule is present, when neither schedule is
        // (so a book without packs still reports a missing contents), or whenever its resource
        // exists. The common contents is checked when the common schedule is present or its
        // resource exists.
        if (leap || !common ||
            book_.Find(kContentsResourceId, &unused) != ResourceStatus::kMissing) {
            CheckContents(Schedule::kLeap);
        }
        if (common || book_.Find(kCommonContentsResourceId, &unused) != ResourceStatus::kMissing) {
            CheckContents(Schedule::kCommon);
        }
        if (faults_ == 0) {
            out_ << name << ": OK: " << packs_ << " packs, " << lessons_.size() << " lessons, "
                 << outlineEntries_ << " contents entries\n";
            return kExitOk;
        }
        out_ << name << ": " << faults_ << (faults_ == 1 ? " fault" : " faults") << " (" << packs_
             << " packs, " << lessons_.size() << " good lessons)\n";
        return kExitFault;
    }

  private:
    void Fault(const std::string& message) {
        ++faults_;
        out_ << message << "\n";
    }

    std::span<const uint8_t> Find(uint32_t id) {
        std::span<const uint8_t> bytes;
        return book_.Find(id, &bytes) == ResourceStatus::kFound ? bytes
                                                                : std::span<const uint8_t>();
    }

    // Walks the chunk area strictly: the end marker must close the L bytes exactly, and the
    // resource may be longer than 6 + L by at most three padding bytes.
    bool WalkStrict(const std::string& name, std::span<const uint8_t> pack, WalkedPack* walked) {
        // Six header bytes: L, first day and last day, each big-endian.
        if (pack.size() < 6) {
            Fault(name + ": " + std::to_string(pack.size()) + " bytes, shorter than its header");
            return false;
        }
        walked->length = ReadBigEndian16(pack, 0);
        walked->firstDay = ReadBigEndian16(pack, 2);
        walked->lastDay = ReadBigEndian16(pack, 4);
        // end is where the chunk area stops. It is computed in size_t, so 6 + 65535 cannot wrap.
        size_t end = 6 + static_cast<size_t>(walked->length);
        if (end > pack.size()) {
            Fault(name + ": L = " + std::to_string(walked->length) + " reaches past its " +
                  std::to_string(pack.size()) + " bytes");
            return false;
        }
        // Extra bytes are reported but the walk goes on, since the chunk area may still be sound.
        // A resource of 6 + L + 5 bytes reports 5 following bytes.
        if (pack.size() - end > 3) {
            Fault(name + ": " + std::to_string(pack.size() - end) +
                  " bytes follow the chunk area (at most 3 padding bytes)");
        }
        size_t pos = 6;
        while (true) {
            // Each step needs a 4-byte N/U header inside L. pos never passes end, because a chunk
            // is checked to fit before pos moves past it.
            if (end - pos < 4) {
                Fault(name + ": no end marker inside L (" + std::to_string(walked->chunks.size()) +
                      " chunks walked)");
                return false;
            }
            uint16_t n = ReadBigEndian16(pack, pos), u = ReadBigEndian16(pack, pos + 2);
            // N = 0 is the end marker. A nonzero U or bytes left in L are reported, but the walk
            // still succeeds, so the chunks found are checked.
            if (n == 0) {
                if (u != 0) Fault(name + ": the end marker has U = " + std::to_string(u));
                if (pos + 4 != end) {
                    Fault(name + ": " + std::to_string(end - pos - 4) +
                          " bytes of L follow the end marker");
                }
                return true;
            }
            // What remains of L after this header; end - pos is at least 4 here, so this cannot
            // underflow. With L = 10 and the first header at 6, 6 bytes remain and N = 7 is
            // refused.
            if (end - pos - 4 < n) {
                Fault(name + ": chunk " + std::to_string(walked->chunks.size()) +
                      " (N = " + std::to_string(n) + ") runs past L");
                return false;
            }
            walked->chunks.push_back({pos + 4, n, u});
            pos += 4 + static_cast<size_t>(n);
        }
    }

    // Expands one chunk; empty on a fault (reported).
    std::optional<std::vector<uint8_t>> Expand(const std::string& name,
                                               std::span<const uint8_t> pack, const Chunk& c) {
        // U = 0 is refused before anything is allocated or decoded.
        if (c.u == 0) {
            Fault(name + ": U = 0");
            return std::nullopt;
        }
        std::vector<uint8_t> out(c.u);
        DecodeResult r = PalmDocDecode(pack.subspan(c.offset, c.n), out);
        // A chunk passes only when decoding reports kOk, writes exactly U bytes and consumes
        // exactly N. A decode that ends with kOk but with other counts still fails.
        if (r.status != DecodeStatus::kOk || r.written != c.u || r.consumed != c.n) {
            // Any status other than the two named ones, kOk with wrong counts included, takes the
            // last wording.
            const char* why = r.status == DecodeStatus::kBadDistance ? "a bad back-reference"
                              : r.status == DecodeStatus::kInputExhausted
                                  ? "the data ran out"
                                  : "not all of its data was used";
            Fault(name + ": does not expand to exactly U = " + std::to_string(c.u) +
                  " bytes from N = " + std::to_string(c.n) + " (" + why + "; " +
                  std::to_string(r.written) + " written from " + std::to_string(r.consumed) + ")");
            return std::nullopt;
        }
        return out;
    }

    // Reports every rule record that has text, a walk that does not stop at the end marker, and a
    // lesson LessonIsAcceptable refuses. All three are checked even after one fails, and any one
    // keeps the lesson's code out of lessons_.
    bool CheckLesson(const std::string& name, std::span<const uint8_t> lesson) {
        bool good = true;
        LessonRecordWalker walker(lesson);
        LessonRecord record;
        while (walker.Next(&record)) {
            if (IsRuleStyle(record.style) && !record.text.empty()) {
                Fault(name + ": the rule record at offset " + std::to_string(record.offset) +
                      " has text");
                good = false;
            }
        }
        if (!walker.AtEndMarker()) {
            Fault(name + ": the records run to the end of the data without the end marker");
            good = false;
        }
        // The same test TextView::SetText uses to refuse a lesson, so a lesson that passes here is
        // one the view will lay out.
        if (!LessonIsAcceptable(lesson)) {
            Fault(name +
                  ": the text view refuses it (its first record is the end marker, or "
                  "a text record without text)");
            good = false;
        }
        return good;
    }

    // Visits all 39 slots of a schedule: 13 months with 3 packs each. A month of length 0 in this
    // schedule must have no pack. Any other slot's pack must exist, be non-empty, walk strictly,
    // carry the expected day fields and hold one chunk per lesson day.
    void CheckSchedule(Schedule schedule) {
        for (int m = 1; m <= 13; ++m) {
            for (int p = 0; p < 3; ++p) {
                uint32_t id = PackResourceId(schedule, m, p);
                std::string name = "pack " + std::to_string(id);
                std::span<const uint8_t> pack;
                ResourceStatus status = book_.Find(id, &pack);
                if (ScheduleMonthLength(schedule, m) == 0) {
                    if (status != ResourceStatus::kMissing) {
                        Fault(name + ": the " +
                              std::string(schedule == Schedule::kLeap ? "leap" : "common") +
                              " schedule has no month " + std::to_string(m));
                    }
                    continue;
                }
                // The header's last-day field is compared with PackLastDayField. That is a
                // separate value from last, the final lesson day, which sets the chunk count.
                int first = PackFirstDay(p), last = PackLastLessonDay(schedule, m, p);
                name += " (" + MonthName(m) + " " + std::to_string(first) + "-" +
                        std::to_string(last) + ")";
                if (status == ResourceStatus::kMissing) {
                    Fault(name + ": missing");
                    continue;
                }
                if (status != ResourceStatus::kFound || pack.empty()) {
                    Fault(name + ": empty");
                    continue;
                }
                // packs_ counts every non-empty pack found, whether or not it then passes.
                ++packs_;
                WalkedPack walked;
                if (!WalkStrict(name, pack, &walked)) continue;
                int lastField = PackLastDayField(schedule, m, p);
                if (walked.firstDay != first || walked.lastDay != lastField) {
                    Fault(name + ": day fields " + std::to_string(walked.firstDay) + "-" +
                          std::to_string(walked.lastDay) + ", expected " + std::to_string(first) +
                          "-" + std::to_string(lastField));
                }
                // For lesson days 12 to 22 this is 11 chunks.
                size_t expected = static_cast<size_t>(last - first + 1);
                if (walked.chunks.size() != expected) {
                    Fault(name + ": " + std::to_string(walked.chunks.size()) +
                          " chunks, expected " + std::to_string(expected));
                }
                // Only chunks that both exist and have a day are expanded. Chunk i is the lesson
                // of day first + i, and its code enters lessons_ only when it expands and checks
                // cleanly.
                for (size_t i = 0; i < walked.chunks.size() && i < expected; ++i) {
                    uint16_t code = ScheduleDayCode(schedule, m, first + static_cast<int>(i));
                    std::string chunkName =
                        name + " chunk " + std::to_string(i) + " (" + DayCodeText(code) + ")";
                    auto lesson = Expand(chunkName, pack, walked.chunks[i]);
                    if (lesson && CheckLesson(chunkName, *lesson)) lessons_.insert(code);
                }
            }
        }
    }

    // A contents is a pack of its own, with day fields kContentsFirstDay to kContentsLastDay and
    // exactly one chunk, whose expansion is the outline.
    void CheckContents(Schedule schedule) {
        const bool leap = schedule == Schedule::kLeap;
        const std::string name =
            leap ? "contents (resource 32767)" : "contents of the common schedule (resource 32766)";
        std::span<const uint8_t> pack;
        ResourceStatus status =
            book_.Find(leap ? kContentsResourceId : kCommonContentsResourceId, &pack);
        if (status == ResourceStatus::kMissing) {
            Fault(name + ": missing");
            return;
        }
        if (status != ResourceStatus::kFound || pack.empty()) {
            Fault(name + ": empty");
            return;
        }
        ++packs_;
        WalkedPack walked;
        if (!WalkStrict(name, pack, &walked)) return;
        if (walked.firstDay != kContentsFirstDay || walked.lastDay != kContentsLastDay) {
            Fault(name + ": day fields " + std::to_string(walked.firstDay) + "-" +
                  std::to_string(walked.lastDay) + ", expected 1-255");
        }
        // Extra chunks are a fault, but the first is still checked; with no chunk there is nothing
        // to expand.
        if (walked.chunks.size() != 1) {
            Fault(name + ": " + std::to_string(walked.chunks.size()) + " chunks, expected 1");
            if (walked.chunks.empty()) return;
        }
        auto data = Expand(name, pack, walked.chunks[0]);
        if (!data) return;
        CheckOutline(name, schedule, *data);
    }

    // The outline is a run of entries: a little-endian 2-byte key, a style byte, a level byte and
    // a zero-terminated label. An entry of style 0 closes it. Levels run from 1 to 3 and may rise
    // by at most one per entry. Keys with top bits 10 are branches and must be unique. Keys with
    // top bits 01 are leaves whose low 14 bits are a day code.
    void CheckOutline(const std::string& name, Schedule schedule,
                      const std::vector<uint8_t>& data) {
        std::set<uint16_t> branchKeys;
        size_t pos = 0;
        int previousLevel = 0;
        while (true) {
            std::string at = name + " at offset " + std::to_string(pos);
            // pos never passes data.size(): it only moves to one past a label terminator, and that
            // terminator lies inside the data.
            if (data.size() - pos < 4) {
                Fault(at + ": the data ends without the end record");
                return;
            }
            uint16_t key = static_cast<uint16_t>(data[pos] | (data[pos + 1] << 8));
            uint8_t style = data[pos + 2], level = data[pos + 3];
            if (style == 0) {
                // The end record must be five zero bytes: key, style, level and the terminator.
                // Whatever follows it is not examined.
                if (data.size() - pos < 5 || key != 0 || level != 0 || data[pos + 4] != 0) {
                    Fault(at + ": the end record is not five zero bytes");
                }
                return;
            }
            size_t labelStart = pos + 4;
            size_t labelEnd = labelStart;
            while (labelEnd < data.size() && data[labelEnd] != 0) ++labelEnd;
            // No terminator before the end of the data, so no further entry can be parsed.
            if (labelEnd == data.size()) {
                Fault(at + ": the label runs to the end of the data");
                return;
            }
            std::string label(reinterpret_cast<const char*>(data.data()) + labelStart,
                              labelEnd - labelStart);
            std::string entry = at + " ('" + BookTextToUtf8(label) + "')";
            ++outlineEntries_;
            if (level < 1 || level > 3) {
                Fault(entry + ": level " + std::to_string(level) + ", not 1 to 3");
            } else if (level > previousLevel + 1) {
                Fault(entry + ": level " + std::to_string(level) + " follows level " +
                      std::to_string(previousLevel));
            }
            // An out-of-range level is kept too, so the entry after a level 7 is judged against 7.
            previousLevel = level;
            if (label.empty()) Fault(entry + ": empty label");
            // For example, 0x8001 is a branch, and 0x4105 is a leaf opening day code 0x0105.
            bool branch = (key & 0xC000) == 0x8000, leaf = (key & 0xC000) == 0x4000;
            if (branch) {
                if (!branchKeys.insert(key).second) {
                    Fault(entry + ": branch key " + Hex(key, 4) + " is used twice");
                }
            } else if (leaf) {
                uint16_t code = key & 0x3FFF;
                // The Index shows a schedule's contents for days of that schedule's study
                // years, so a leaf of the other schedule would lead out of the study year.
                const bool leafLeap = (code & kLeapDayCodeFlag) != 0;
                if (leafLeap != (schedule == Schedule::kLeap)) {
                    Fault(entry + ": the leaf opens " + Hex(code, 4) + " (" + DayCodeText(code) +
                          "), a day of the " + (leafLeap ? "leap" : "common") + " schedule");
                } else if (!lessons_.count(code)) {
                    Fault(entry + ": the leaf opens " + Hex(code, 4) + " (" + DayCodeText(code) +
                          "), which has no lesson in the book");
                }
            } else {
                Fault(entry + ": key " + Hex(key, 4) + " is neither a branch nor a lesson key");
            }
            pos = labelEnd + 1;
        }
    }

    const BookFile& book_;
    std::ostream& out_;
    // Each Fault call adds one; Run answers kExitFault when any was recorded.
    int faults_ = 0;
    // Non-empty packs and contents resources found, counted before their checks.
    int packs_ = 0;
    // Outline entries parsed, faulty ones included.
    int outlineEntries_ = 0;
    std::set<uint16_t> lessons_;  // day codes whose lessons expanded and checked cleanly
};

// --- dump ---------------------------------------------------------------------------------

std::string Shortened(std::string_view text, size_t limit) {
    // Cuts the book's 8-bit text before converting it, so a cut never splits a UTF-8 sequence; the
    // ellipsis marks the cut.
    if (text.size() <= limit) return BookTextToUtf8(text);
    return BookTextToUtf8(text.substr(0, limit)) + "...";
}

// Prints each record's offset, style, parameter and first 60 characters. It then prints where the
// walk stopped and whether that was the end marker. Unlike CheckLesson it counts nothing as a
// fault.
void DumpRecords(const std::vector<uint8_t>& lesson, std::ostream& out) {
    LessonRecordWalker walker(lesson);
    LessonRecord record;
    while (walker.Next(&record)) {
        out << "    " << record.offset << " " << Hex(record.style, 2) << " "
            << Hex(record.parameter, 2) << " " << Shortened(record.text, 60) << "\n";
    }
    out << "    " << walker.EndOffset()
        << (walker.AtEndMarker() ? " end\n" : " (the data ends without the end marker)\n");
}

// A lenient form of CheckOutline's walk. It stops at an entry of style 0, when fewer than 4 bytes
// remain, or when a label runs to the end of the data. Then it prints the offset where it stopped.
void DumpOutline(const std::vector<uint8_t>& data, std::ostream& out) {
    size_t pos = 0;
    while (data.size() - pos >= 4 && data[pos + 2] != 0) {
        size_t labelEnd = pos + 4;
        while (labelEnd < data.size() && data[labelEnd] != 0) ++labelEnd;
        std::string_view label(reinterpret_cast<const char*>(data.data()) + pos + 4,
                               labelEnd - pos - 4);
        uint16_t key = static_cast<uint16_t>(data[pos] | (data[pos + 1] << 8));
        out << "    " << pos << " " << Hex(key, 4) << " " << Hex(data[pos + 2], 2) << " "
            << static_cast<int>(data[pos + 3]) << " " << Shortened(label, 60) << "\n";
        pos = labelEnd + 1;
        // A label without a terminator leaves labelEnd at data.size(). Breaking here keeps pos
        // from passing the data, and the subtraction in the loop condition relies on that.
        if (pos >= data.size()) break;
    }
    out << "    " << pos << " end\n";
}

// Lists every resource in the order Resources() yields them. Ids outside the pack ranges, and
// resources shorter than a header, are listed by size only. Unlike check, it keeps going through
// bad chunks and prints whatever could be expanded.
int Dump(const BookFile& book, std::ostream& out) {
    for (const auto& [id, pack] : book.Resources()) {
        const bool isContents = id == kContentsResourceId || id == kCommonContentsResourceId;
        bool isPack = (id >= 1001 && id <= 1039) || (id >= 1049 && id <= 1087) || isContents;
        if (!isPack || pack.size() < 6) {
            out << "resource " << id << ": " << pack.size() << " bytes, not a pack\n";
            continue;
        }
        // A pack that cannot be walked is listed the same way as an unknown resource.
        std::optional<PackInfo> info = WalkPack(pack);
        if (!info) {
            out << "resource " << id << ": " << pack.size() << " bytes, not a pack\n";
            continue;
        }
        out << "pack " << id << " L=" << info->length << " days " << info->firstDay << "-"
            << info->lastDay << " (" << pack.size() << " bytes"
            << (info->endMarker ? "" : ", no clean end marker") << ")\n";
        for (size_t i = 0; i < info->chunks.size(); ++i) {
            const ChunkInfo& c = info->chunks[i];
            out << "  chunk " << i << " N=" << c.n << " U=" << c.u;
            if (!isContents) {
                // The day code comes from the resource id alone. k is 3 × month + pack, so
                // resource 1001 (or 1049 for leap) gives k = 3: month 1, pack 0, and chunk i is
                // day i + 1. Resource 1005 gives k = 7: month 2, pack 1, and through the 11 × (k %
                // 3) term its chunk 0 is day 12.
                int leap = id >= 1049 ? 1 : 0;
                int k = static_cast<int>(id) - 1000 + 2 - 48 * leap;  // 3m + pack
                uint16_t code = static_cast<uint16_t>(((k / 3) << 8) |
                                                      (11 * (k % 3) + static_cast<int>(i) + 1) |
                                                      (leap ? kLeapDayCodeFlag : 0));
                out << " day " << Hex(code, 4) << " (" << DayCodeText(code) << ")";
            }
            out << "\n";
            // The chunk's bounds are tested against the resource before a subspan is taken; U = 0
            // is skipped as well.
            if (c.offset > pack.size() || pack.size() - c.offset < c.n || c.u == 0) {
                out << "    (the chunk lies outside the pack)\n";
                continue;
            }
            std::vector<uint8_t> data(c.u);
            DecodeResult r = PalmDocDecode(pack.subspan(c.offset, c.n), data);
            // On a decode failure only the bytes written are kept and printed, so a partly good
            // chunk still shows its leading records.
            if (r.status != DecodeStatus::kOk) {
                out << "    (the chunk does not expand: " << r.written << " of " << c.u
                    << " bytes)\n";
                data.resize(r.written);
            }
            if (isContents) {
                DumpOutline(data, out);
            } else {
                DumpRecords(data, out);
            }
        }
    }
    return kExitOk;
}

// --- build --------------------------------------------------------------------------------

bool ReadFile(const std::string& path, std::string* text) {
    // Reads the whole file in binary mode, so line endings reach the parser unchanged. Returns
    // false when the file cannot be opened or the read fails.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    *text = buffer.str();
    return true;
}

// The arguments are source paths plus exactly one -o name, and any other word starting with '-' is
// refused. Every source is read before parsing, and a read failure stops at once. The book file is
// written only when parsing and building both succeed, and all collected errors are printed either
// way.
int Build(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> sources;
    std::string output;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o") {
            // -o given twice, or -o as the last argument, is a usage error.
            if (i + 1 >= args.size() || !output.empty()) {
                err << "velin-book build: -o needs one book file name\n" << kBuildHelp;
                return kExitUsage;
            }
            output = args[++i];
        } else if (!args[i].empty() && args[i][0] == '-') {
            err << "velin-book build: unknown option " << args[i] << "\n" << kBuildHelp;
            return kExitUsage;
        } else {
            sources.push_back(args[i]);
        }
    }
    if (sources.empty() || output.empty()) {
        err << "velin-book build: " << (sources.empty() ? "no source file" : "no -o BOOK.vbk")
            << "\n"
            << kBuildHelp;
        return kExitUsage;
    }
    std::vector<SourceFile> files;
    for (const std::string& path : sources) {
        SourceFile file{path, {}};
        if (!ReadFile(path, &file.text)) {
            err << path << ": cannot be read\n";
            return kExitFault;
        }
        files.push_back(std::move(file));
    }
    BookSource book;
    std::vector<std::string> errors;
    std::map<uint32_t, std::vector<uint8_t>> resources;
    // BuildBookResources runs only after a successful parse, so its errors never mix with those of
    // a failed parse.
    bool ok =
        ParseBookSources(files, &book, &errors) && BuildBookResources(book, &resources, &errors);
    for (const std::string& e : errors) err << e << "\n";
    if (!ok) {
        err << "velin-book build: " << errors.size() << (errors.size() == 1 ? " error" : " errors")
            << "; " << output << " was not written\n";
        return kExitFault;
    }
    std::vector<uint8_t> image = WriteBookFile(resources);
    if (!WriteFileAtomically(
            output, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()))) {
        err << output << ": cannot be written\n";
        return kExitFault;
    }
    // Contents resources are subtracted so that only packs are counted; a single contents resource
    // is reported as "the contents".
    const size_t contents = (book.hasContents ? 1 : 0) + (book.hasCommonContents ? 1 : 0);
    out << output << ": " << book.lessons.size() << " lessons in " << resources.size() - contents
        << " packs and " << (contents == 1 ? "the contents" : "two tables of contents") << ", "
        << image.size() << " bytes\n";
    return kExitOk;
}

// --- dates and lesson ---------------------------------------------------------------------

int Dates(std::istream& in, std::ostream& out, std::ostream& err) {
    // Each line is trimmed of trailing spaces and carriage returns and of leading spaces, and
    // blank lines are skipped. A bad line sets the result to kExitFault, but the remaining lines
    // are still converted, so each good date gets one output line.
    int result = kExitOk;
    std::string line;
    // number counts every line read, blank ones included, so messages name the line as it stands
    // in the input.
    for (int number = 1; std::getline(in, line); ++number) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos) continue;  // a blank line
        CalendarDate date;
        if (!ParseIsoDate(line.substr(start), &date)) {
            err << "line " << number << ": '" << line.substr(start)
                << "' is not a date YYYY-MM-DD of the years 1 to 9999\n";
            result = kExitFault;
            continue;
        }
        out << DateLine(date) << "\n";
    }
    return result;
}

// Takes exactly one argument, a date or "today"; the lookup, the output and the exit status come
// from PrintLessonOfDay.
int Lesson(const std::vector<std::string>& args, const std::string& bookPath, std::ostream& out,
           std::ostream& err) {
    if (args.size() != 1) {
        err << "velin-book lesson: " << (args.empty() ? "no date" : "one date only") << "\n"
            << kLessonHelp;
        return kExitUsage;
    }
    return PrintLessonOfDay(args[0], bookPath, out, err);
}

// A UTF-8 command-line argument as the book's 8-bit text (code points up to U+00FF); false for
// malformed UTF-8 or a character the book cannot hold.
bool Utf8ToBookText(const std::string& text, std::string* out) {
    // Accepts only one-byte sequences and two-byte sequences with lead byte 0xC2 or 0xC3, which
    // together cover U+0000 to U+00FF.
    out->clear();
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out->push_back(static_cast<char>(c));
            ++i;
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            // The code point is the lead byte's low two bits followed by the continuation byte's
            // six: "é", bytes 0xC3 0xA9, gives (3 << 6) | 0x29 = 0xE9.
            out->push_back(static_cast<char>(((c & 0x03) << 6) | (text[i + 1] & 0x3F)));
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

// Prints every occurrence of `pattern` in the lesson of `code`, read on `date`: the code, the
// date, the offset and the text around the hit. Returns the number printed.
int PrintHits(std::span<const uint8_t> bytes, DayCode code, const CalendarDate& date,
              const std::string& pattern, MatchCase matchCase, std::ostream& out) {
    // A result of 0 ends the loop. Each later search starts one byte past the previous hit, so
    // overlapping occurrences are all listed.
    int found = 0;
    for (size_t hit = SearchLessonText(bytes, 0, pattern, matchCase); hit != 0;
         hit = SearchLessonText(bytes, hit + 1, pattern, matchCase)) {
        ++found;
        // The context stays inside the hit's record.
        LessonRecordWalker walker(bytes);
        LessonRecord record;
        std::string_view context;
        size_t at = 0;
        while (walker.Next(&record)) {
            // A record's text starts two bytes past its offset. If no record's text holds the hit,
            // context stays empty and at stays 0, and the line shows no text.
            const size_t start = record.offset + 2;
            if (hit >= start && hit < start + record.text.size()) {
                at = hit - start;
                context = record.text;
                break;
            }
        }
        // Shows up to 24 bytes on either side of the hit, clipped to the record. A hit at 10 in a
        // 100-byte text with a 5-byte pattern shows bytes 0 to 38 (to = 39), with an ellipsis only
        // at the end.
        const size_t from = at > 24 ? at - 24 : 0;
        const size_t to = std::min(context.size(), at + pattern.size() + 24);
        out << Hex(code, 4) << " " << date.month << "-" << date.day << "-" << date.year << " "
            << hit << " " << (from > 0 ? "..." : "")
            << BookTextToUtf8(std::string(context.substr(from, to - from)))
            << (to < context.size() ? "..." : "") << "\n";
    }
    return found;
}

// Takes one text and an optional --case, in either order, and the text must convert to 1 to 33
// bytes of the book's set. The book is installed with InstallBook, and the days walked are those
// of the study year that holds today's date. Days whose lesson does not load are skipped without a
// message.
int Search(const std::vector<std::string>& args, const std::string& bookPath, std::ostream& out,
           std::ostream& err) {
    std::string text;
    MatchCase matchCase = MatchCase::kNo;
    int texts = 0;
    for (const std::string& a : args) {
        if (a == "--case") {
            matchCase = MatchCase::kYes;
        } else {
            text = a;
            ++texts;
        }
    }
    std::string pattern;  // the book's 8-bit text: each character one byte
    // Zero texts, two or more texts, or an empty text give the first message; malformed UTF-8,
    // characters above U+00FF or more than 33 characters give the second.
    if (texts != 1 || text.empty() || !Utf8ToBookText(text, &pattern) || pattern.size() > 33) {
        err << "velin-book search: "
            << (texts != 1 || text.empty() ? "give one search text"
                                           : "the text must be 1 to 33 characters of the book")
            << "\n"
            << kSearchHelp;
        return kExitUsage;
    }
    std::string error;
    if (!InstallBook(bookPath, &error)) {
        err << "velin-book: " << error << "\n";
        return kExitFault;
    }
    // The days of today's study year, in calendar order from 19 Kislev, as the reader's search
    // walks them.
    const DayRange year = StudyYearDays(
        StudyYearOfDay(GregorianToDayNumber(TodayDate().month, TodayDate().day, TodayDate().year)));
    int found = 0;
    for (DayNumber day = year.first; day <= year.last; ++day) {
        CalendarDate date;
        DayNumberToHebrew(day, date);
        const DayCode code = DayCodeOfDate(date.month, date.day, date.year);
        int reason = 0;
        size_t length = 0;
        ByteBuffer lesson = LoadLesson(code, &reason, &length);
        if (!lesson) continue;
        found += PrintHits(std::span<const uint8_t>(lesson.get(), length), code, date, pattern,
                           matchCase, out);
    }
    // kExitNoLesson marks a search that found nothing, separate from usage and fault statuses.
    return found > 0 ? kExitOk : kExitNoLesson;
}

// Any --help or -h among the command's own arguments shows that command's help, whatever else the
// arguments hold.
bool WantsHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") return true;
    }
    return false;
}

}  // namespace

// First removes every --book FILE, and the last one given wins. The command name is then looked up
// in kHelps before any handler runs, so an unknown command never reaches one. A --help after the
// command wins over that command's own argument checks.
int RunBookTool(const std::vector<std::string>& argsIn, std::istream& in, std::ostream& out,
                std::ostream& err) {
    // --book FILE may stand anywhere.
    std::string bookPath;
    std::vector<std::string> args;
    for (size_t i = 0; i < argsIn.size(); ++i) {
        if (argsIn[i] == "--book") {
            // An empty name is refused because an empty bookPath selects the built-in book.
            if (i + 1 >= argsIn.size() || argsIn[i + 1].empty()) {
                err << "velin-book: --book needs a file name\n" << kUsage;
                return kExitUsage;
            }
            bookPath = argsIn[++i];
        } else {
            args.push_back(argsIn[i]);
        }
    }
    if (args.empty()) {
        err << "velin-book: a command is missing\n" << kUsage;
        return kExitUsage;
    }
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage;
        return kExitOk;
    }
    if (command == "--version") {
        out << "velin-book " << kVelinVersionText << "\n";
        return kExitOk;
    }
    struct Help {
        const char* command;
        const char* text;
    };
    static const Help kHelps[] = {{"build", kBuildHelp}, {"check", kCheckHelp},
                                  {"dump", kDumpHelp},   {"lesson", kLessonHelp},
                                  {"dates", kDatesHelp}, {"search", kSearchHelp},
                                  {"plan", kPlanHelp}};
    const char* help = nullptr;
    for (const Help& h : kHelps) {
        if (command == h.command) help = h.text;
    }
    if (!help) {
        err << "velin-book: unknown " << (command[0] == '-' ? "option '" : "command '") << command
            << "'\n"
            << kUsage;
        return kExitUsage;
    }
    if (WantsHelp(args)) {
        out << help;
        return kExitOk;
    }

    // build, dates, lesson, search and plan parse their own arguments; only check and dump fall
    // through to the shared book loading below.
    if (command == "build") return Build(args, out, err);
    if (command == "dates") {
        if (!args.empty()) {
            err << "velin-book dates: unexpected argument " << args[0] << "\n" << kDatesHelp;
            return kExitUsage;
        }
        return Dates(in, out, err);
    }
    if (command == "lesson") return Lesson(args, bookPath, out, err);
    if (command == "search") return Search(args, bookPath, out, err);
    if (command == "plan") return RunPlanExport(args, bookPath, out, err);

    // check and dump read a whole book: the one named, or the built-in one.
    if (args.size() > 1 || (args.size() == 1 && !bookPath.empty())) {
        err << "velin-book " << command << ": one book file at most\n" << help;
        return kExitUsage;
    }
    if (args.size() == 1) bookPath = args[0];
    LoadedBook book;
    if (!LoadBook(bookPath, &book, err)) return kExitFault;
    // The checker holds a reference into book, which stays alive until this statement returns.
    if (command == "check") return BookChecker(*book.file, out).Run(book.name);
    return Dump(*book.file, out);
}
