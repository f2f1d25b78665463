/*
 * Turns the installed book into a reading plan over a span of days and writes it as all-day
 * iCalendar events, CSV rows, or both. RunPlanExport parses the command line, turns it into an
 * inclusive range of day numbers (a study year from 19 Kislev, or --from with --days), installs
 * the book, and has CollectDays load each day's lesson and fill a PlanDay through DescribeLesson.
 * WriteICalendar and WritePlanCsv render the same list of days. Days without a lesson are left out
 * and counted, and they set the exit status only after every output has been written.
 */
#include "tools/plan_export.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <ostream>
#include <span>

#include "base/file.h"
#include "book/book.h"
#include "resources/builtin_book.h"
#include "textview/lesson_text.h"
#include "tools/day_text.h"

// Printed after every usage error as well, below the one-line reason.
const char* const kPlanHelp =
    "usage: velin-book plan [HEBREW-YEAR | --from DATE --days N] [--ics FILE] [--csv [FILE]]\n"
    "\n"
    "Writes the reading plan: one all-day event for each day, with the lesson's first heading\n"
    "as its summary and the Hebrew date and the lesson's chapters as its description.\n"
    "HEBREW-YEAR names the study year that begins on 19 Kislev of that year and ends on\n"
    "18 Kislev of the next (5785: 20 December 2024 to 8 December 2025); without it and without\n"
    "--from, the study year of today.\n"
    "\n"
    "  --from DATE   the first day (YYYY-MM-DD), with --days N the number of days (1 to 3660)\n"
    "  --ics FILE    an iCalendar file for a calendar program (- for standard output)\n"
    "  --csv [FILE]  the same rows as CSV with a header line (standard output without FILE)\n"
    "\n"
    "Each event keeps its UID from run to run, so importing a newer file updates the events.\n"
    "Exit 2 when some days have no lesson in the book (the files hold the others).\n";

namespace {

// Must match the "1 to 3660" range that kPlanHelp gives for --days.
constexpr int kMaxDays = 3660;

// Extended form for the CSV date column: year 2024, month 12, day 20 gives "2024-12-20", and %04d
// pads years below 1000.
std::string IsoDate(const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(date.year),
                  static_cast<int>(date.month), static_cast<int>(date.day));
    return text;
}

// Basic form for iCalendar DATE values and for UIDs: "20241220".
std::string BasicDate(const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", static_cast<int>(date.year),
                  static_cast<int>(date.month), static_cast<int>(date.day));
    return text;
}

// Quotes a field only when it holds a comma, a double quote, CR or LF, and doubles each double
// quote inside. So `a "b", c` becomes `"a ""b"", c"`, while plain fields pass unchanged.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// DTSTAMP: now, or SOURCE_DATE_EPOCH when set, for output that does not change between runs.
std::string StampNow() {
    // SOURCE_DATE_EPOCH is used only when the whole value is a non-negative decimal number;
    // trailing characters or a minus sign fall back to the current time.
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
        char* end = nullptr;
        long long value = std::strtoll(epoch, &end, 10);
        if (*end == 0 && value >= 0) now = static_cast<std::time_t>(value);
    }
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    // Basic UTC date-time with a Z suffix, e.g. 20250101T000000Z.
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Writes beside the target and renames, so that a failed run leaves no half-written calendar.
bool WriteOutput(const std::string& path, const std::string& text, std::ostream& out) {
    // "-" sends the text to the given stream instead of a file, and the stream's state reports
    // failure.
    if (path == "-") {
        out << text;
        return static_cast<bool>(out);
    }
    return WriteFileAtomically(path, text);
}

struct PlanRequest {
    // An empty ics means no iCalendar output. csv holds a path or "-" only when wantCsv is set,
    // and days stays 0 unless --days is given.
    int32_t studyYear = -1;  // -1: not given
    std::string from;
    int days = 0;
    std::string ics;
    std::string csv;
    bool wantCsv = false;
};

bool IsNumber(const std::string& text) {
    // Accepts one to six ASCII digits, so atoi cannot overflow and signs, spaces and empty text
    // are refused: "5785" passes, while "+5785" and "1234567" do not.
    if (text.empty() || text.size() > 6) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Fills `request`; on a wrong command line returns false with a one-line reason.
bool ParsePlanArgs(const std::vector<std::string>& args, PlanRequest* request,
                   std::string* reason) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--ics" || a == "--from" || a == "--days") {
            // Value options take the next argument even when it begins with '-', but they refuse
            // an empty one.
            if (!hasValue || args[i + 1].empty()) {
                *reason = a + " needs a value";
                return false;
            }
            const std::string& v = args[++i];
            if (a == "--ics") request->ics = v;
            if (a == "--from") request->from = v;
            if (a == "--days") {
                // A non-numeric value becomes 0, which then fails the range check below.
                request->days = IsNumber(v) ? std::atoi(v.c_str()) : 0;
                if (request->days < 1 || request->days > kMaxDays) {
                    *reason = "--days needs a number of days from 1 to " + std::to_string(kMaxDays);
                    return false;
                }
            }
        } else if (a == "--csv") {
            request->wantCsv = true;
            request->csv = "-";
            // The file is optional. The next argument becomes it when it is "-" or does not begin
            // with '-', so "--csv --ics x" leaves the CSV on standard output.
            if (hasValue && (args[i + 1] == "-" || args[i + 1][0] != '-')) request->csv = args[++i];
        } else if (IsNumber(a) && request->studyYear < 0) {
            // Only the first bare number becomes the year; a second one falls through to
            // "unexpected argument".
            request->studyYear = std::atoi(a.c_str());
        } else {
            *reason = (a.size() > 1 && a[0] == '-' ? "unknown option '" : "unexpected argument '") +
                      a + "'";
            return false;
        }
    }
    // These checks run only after every argument has been read, and the first failing one sets the
    // reason. The result depends on reason being empty on entry.
    if (request->ics.empty() && !request->wantCsv) {
        *reason = "name an output: --ics FILE or --csv [FILE]";
    } else if (request->ics == "-" && request->csv == "-") {
        *reason = "only one of --ics and --csv can write to standard output";
    } else if (request->studyYear >= 0 && !request->from.empty()) {
        *reason = "give either a Hebrew year or --from DATE --days N";
    } else if (request->from.empty() != (request->days == 0)) {
        *reason = "--from DATE and --days N go together";
    }
    return reason->empty();
}

// The days [first, last] the request names; false with a reason when they leave the years 1
// to 9999.
bool SpanOf(const PlanRequest& request, DayNumber* first, DayNumber* last, std::string* reason) {
    // With --from, last = first + days - 1, so "--from 2025-01-01 --days 1" covers that single
    // day.
    if (!request.from.empty()) {
        CalendarDate date;
        if (!ParseIsoDate(request.from, &date)) {
            *reason = "--from needs a date YYYY-MM-DD of the years 1 to 9999";
            return false;
        }
        *first = GregorianToDayNumber(date.month, date.day, date.year);
        *last = *first + request.days - 1;
        if (*last > kMaxDayNumber) {
            *reason = "the days run past 31 December 9999";
            return false;
        }
        return true;
    }
    int32_t year = request.studyYear;
    // Without a year and without --from, the span is the study year that contains today.
    if (year < 0)
        year = StudyYearOfDay(
            GregorianToDayNumber(TodayDate().month, TodayDate().day, TodayDate().year));
    // Study years whose every day lies in the years 1 to 9999.
    if (year <= kMinHebrewYear || year >= kMaxHebrewYear - 1) {
        *reason = "the Hebrew year must lie from " + std::to_string(kMinHebrewYear + 1) + " to " +
                  std::to_string(kMaxHebrewYear - 2);
        return false;
    }
    *first = HebrewToDayNumber(9, 19, year);
    *last = HebrewToDayNumber(9, 19, year + 1) - 1;
    // Runs from 19 Kislev (month 9, counting from Nisan) of the year to the day before 19 Kislev
    // of the next. For 5785 that is 20 December 2024 to 8 December 2025, as the help states.
    return true;
}

// The plan of the installed book over [first, last]; counts the days without a lesson.
std::vector<PlanDay> CollectDays(DayNumber first, DayNumber last, int* missing) {
    std::vector<PlanDay> days;
    *missing = 0;
    // Walks the inclusive span. The result can be shorter than last - first + 1, because days
    // without a lesson are only counted in *missing.
    for (DayNumber n = first; n <= last; ++n) {
        PlanDay day;
        DayNumberToGregorian(n, day.gregorian);
        DayNumberToHebrew(n, day.hebrew);
        day.code = DayCodeOfDate(day.hebrew.month, day.hebrew.day, day.hebrew.year);
        int reason = 0;
        size_t length = 0;
        ByteBuffer lesson = LoadLesson(day.code, &reason, &length);
        // LoadLesson's reason code is not consulted; any empty buffer counts as a missing day.
        if (!lesson) {
            ++*missing;
            continue;
        }
        char caption[kCaptionSize] = {};
        const int size = FormatDateCaption(day.hebrew, caption);
        // A non-positive caption length gives an empty caption instead of a negative size.
        day.caption = BookTextToUtf8(std::string_view(caption, size > 0 ? size : 0));
        DescribeLesson(std::string_view(reinterpret_cast<const char*>(lesson.get()), length), &day);
        char uid[48];
        // Built only from the Gregorian date and the day code, e.g. "20241220-00AB@velin", so the
        // same day gets the same UID on every run.
        std::snprintf(uid, sizeof uid, "%s-%04X@velin", BasicDate(day.gregorian).c_str(),
                      static_cast<unsigned>(day.code));
        day.uid = uid;
        days.push_back(std::move(day));
    }
    return days;
}

}  // namespace

void DescribeLesson(std::string_view lesson, PlanDay* day) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(lesson.data()),
                                         lesson.size());
    LessonRecordWalker walker(bytes);
    LessonRecord record;
    std::string firstText;
    day->summary.clear();
    day->chapters.clear();
    while (walker.Next(&record)) {
        // Rule records and records without text never count, not even as the fallback summary.
        if (IsRuleStyle(record.style) || record.text.empty()) continue;
        const std::string text = BookTextToUtf8(record.text);
        if (firstText.empty()) firstText = text;
        // A record counts as a chapter label when its alignment bits equal 0x40 and bit 0x04 is
        // clear. The first label becomes the summary, and all labels are joined with "; " into
        // chapters.
        const bool centred = (record.style & kStyleAlignMask) == 0x40;
        const bool large = (record.style & 0x04) != 0;
        if (!centred || large) continue;
        if (day->summary.empty()) day->summary = text;
        if (!day->chapters.empty()) day->chapters += "; ";
        day->chapters += text;
    }
    // A lesson with no such label takes its first text record as the summary, or an empty summary
    // when it has none.
    if (day->summary.empty()) day->summary = firstText;
}

std::string EscapeICalendarText(std::string_view text) {
    std::string escaped;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Backslash, semicolon and comma get a backslash, and each line break becomes a literal
        // \n, so "a, b\r\nc" becomes "a\, b\nc". Colons are left as they are.
        if (c == '\\' || c == ';' || c == ',') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\r' || c == '\n') {
            // CRLF counts as a single break, not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string FoldICalendarLine(std::string_view line) {
    std::string folded;
    size_t width = 0;  // octets on the current physical line, the leading space included
    // Folds at 75 octets per physical line and never splits a UTF-8 sequence. Each continuation
    // line begins with a space, which counts toward its width, and every line ends in CRLF.
    for (size_t i = 0; i < line.size();) {
        size_t length = 1;  // the whole UTF-8 sequence that starts here
        const auto lead = static_cast<unsigned char>(line[i]);
        if (lead >= 0xF0) {
            length = 4;
        } else if (lead >= 0xE0) {
            length = 3;
        } else if (lead >= 0xC0) {
            length = 2;
        }
        // Clamps a sequence cut short at the end of the text, so substr never runs past the line.
        length = std::min(length, line.size() - i);
        // With 80 ASCII octets, the first line holds 75 and the second holds a space plus the last
        // 5.
        if (width + length > 75) {
            folded += "\r\n ";
            width = 1;
        }
        folded.append(line.substr(i, length));
        width += length;
        i += length;
    }
    return folded + "\r\n";
}

std::string WriteICalendar(const std::vector<PlanDay>& days, const std::string& stamp) {
    std::string text;
    auto add = [&text](const std::string& line) { text += FoldICalendarLine(line); };
    add("BEGIN:VCALENDAR");
    add("VERSION:2.0");
    add("PRODID:-//Velin//velin-book plan//EN");
    add("CALSCALE:GREGORIAN");
    add("METHOD:PUBLISH");
    add("X-WR-CALNAME:Velin reading plan");
    for (const PlanDay& day : days) {
        CalendarDate next;
        // Passing through day numbers rolls over month and year ends, e.g. 31 December gives 1
        // January. DTEND is exclusive, so each event covers one whole day.
        DayNumberToGregorian(
            GregorianToDayNumber(day.gregorian.month, day.gregorian.day, day.gregorian.year) + 1,
            next);
        add("BEGIN:VEVENT");
        add("UID:" + day.uid);
        // All events share the one stamp computed by the caller.
        add("DTSTAMP:" + stamp);
        add("DTSTART;VALUE=DATE:" + BasicDate(day.gregorian));
        add("DTEND;VALUE=DATE:" + BasicDate(next));
        add("SUMMARY:" + EscapeICalendarText(day.summary));
        add("DESCRIPTION:" + EscapeICalendarText(day.caption + "\n" + day.chapters));
        add("TRANSP:TRANSPARENT");
        add("END:VEVENT");
    }
    add("END:VCALENDAR");
    return text;
}

std::string WritePlanCsv(const std::vector<PlanDay>& days) {
    std::string text = "date,hebrew_date,day_code,summary,chapters,uid\r\n";
    for (const PlanDay& day : days) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(day.code));
        // The uid and the hexadecimal code never need quoting; the caption, summary and chapters
        // go through CsvField.
        text += IsoDate(day.gregorian) + "," + CsvField(day.caption) + "," + code + "," +
                CsvField(day.summary) + "," + CsvField(day.chapters) + "," + day.uid + "\r\n";
    }
    return text;
}

int RunPlanExport(const std::vector<std::string>& args, const std::string& bookPath,
                  std::ostream& out, std::ostream& err) {
    PlanRequest request;
    std::string reason;
    DayNumber first = 0, last = 0;
    // Usage errors are reported before the book is installed and exit with kExitUsage, after the
    // help text.
    if (!ParsePlanArgs(args, &request, &reason) || !SpanOf(request, &first, &last, &reason)) {
        err << "velin-book plan: " << reason << "\n" << kPlanHelp;
        return kExitUsage;
    }
    std::string error;
    if (!InstallBook(bookPath, &error)) {
        err << "velin-book plan: " << error << "\n";
        return kExitFault;
    }
    int missing = 0;
    const std::vector<PlanDay> days = CollectDays(first, last, &missing);
    // The iCalendar output is written first, and a failure there stops the run before any CSV is
    // written.
    if (!request.ics.empty() && !WriteOutput(request.ics, WriteICalendar(days, StampNow()), out)) {
        err << "velin-book plan: " << request.ics << ": cannot be written\n";
        return kExitFault;
    }
    if (request.wantCsv && !WriteOutput(request.csv, WritePlanCsv(days), out)) {
        err << "velin-book plan: " << request.csv << ": cannot be written\n";
        return kExitFault;
    }
    // Reached only after every requested output was written, so the files hold the days that have
    // lessons even when this exit status reports the missing ones.
    if (missing > 0) {
        err << "velin-book plan: " << missing << " of " << (last - first + 1)
            << " days have no lesson in the book and were left out\n";
        return kExitNoLesson;
    }
    return kExitOk;
}
