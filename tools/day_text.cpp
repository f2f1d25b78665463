/*
 * Turns a Gregorian date into its day facts (day number, Hebrew date, day code and caption), then
 * either formats them as one line or uses the code to load and print that day's lesson from a book
 * file. FactsOf is the shared step: DateLine and PrintLessonOfDay both run a date through it, so
 * the `dates` line and the caption printed above a lesson come from the same conversion.
 * PrintLessonOfDay must install the book before LoadLesson. It checks the loaded bytes with
 * LessonIsAcceptable before exporting them as text.
 */
#include "tools/day_text.h"

#include <cstdio>
#include <ostream>

#include "book/book.h"
#include "resources/builtin_book.h"
#include "textview/lesson_text.h"

namespace {

// %0*X takes its width from `digits`, so Hex(0x1A5, 4) gives "0x01A5"; a value wider than `digits`
// is printed in full.
std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

struct DateFacts {
    DayNumber day;
    CalendarDate hebrew;
    DayCode code;
    std::string caption;  // 8-bit
};
// The Gregorian date becomes a day number, then a Hebrew date, whose month, day and year give the
// day code. A caption length of zero or less leaves the caption empty.
DateFacts FactsOf(const CalendarDate& date) {
    DateFacts facts;
    facts.day = GregorianToDayNumber(date.month, date.day, date.year);
    DayNumberToHebrew(facts.day, facts.hebrew);
    facts.code = DayCodeOfDate(facts.hebrew.month, facts.hebrew.day, facts.hebrew.year);
    char caption[kCaptionSize] = {};
    int length = FormatDateCaption(facts.hebrew, caption);
    facts.caption.assign(caption, length > 0 ? static_cast<size_t>(length) : 0);
    return facts;
}

std::string IsoText(const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(date.year),
                  static_cast<int>(date.month), static_cast<int>(date.day));
    return text;
}

}  // namespace

// Accepts exactly ten characters, with dashes at offsets 4 and 7 and digits everywhere else, so a
// one-digit month or a sign fails. `date` is written only on success and is left as it was on any
// failure.
bool ParseIsoDate(const std::string& text, CalendarDate* date) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    int fields[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int f = 0; f < 3; ++f) {
        for (int i = 0; i < lengths[f]; ++i) {
            char c = text[starts[f] + i];
            if (c < '0' || c > '9') return false;
            fields[f] = fields[f] * 10 + (c - '0');
        }
    }
    int year = fields[0], month = fields[1], day = fields[2];
    if (year < kMinGregorianYear || year > kMaxGregorianYear || month < 1 || month > 12) {
        return false;
    }
    // The row of kGregorianMonthDays is chosen by IsGregorianLeapYear, so the day's upper bound
    // depends on both the month and the year.
    if (day < 1 || day > kGregorianMonthDays[IsGregorianLeapYear(year) ? 1 : 0][month]) {
        return false;
    }
    *date = CalendarDate{month, day, year};
    return true;
}

// The fields are separated by single spaces. The caption is held in the book's 8-bit text, so it
// is converted to UTF-8 last.
std::string DateLine(const CalendarDate& date) {
    DateFacts facts = FactsOf(date);
    char middle[64];
    std::snprintf(middle, sizeof middle, " %d %d-%d-%d 0x%04X ", static_cast<int>(facts.day),
                  static_cast<int>(facts.hebrew.month), static_cast<int>(facts.hebrew.day),
                  static_cast<int>(facts.hebrew.year), static_cast<unsigned>(facts.code));
    return IsoText(date) + middle + BookTextToUtf8(facts.caption);
}

int PrintLessonOfDay(const std::string& dateText, const std::string& bookPath, std::ostream& out,
                     std::ostream& err, const std::string& program) {
    CalendarDate date;
    if (dateText == "today") {
        date = TodayDate();
    } else if (!ParseIsoDate(dateText, &date)) {
        err << program << ": '" << dateText
            << "' is not a date YYYY-MM-DD of the years 1 to 9999 (or 'today')\n";
        return kExitFault;
    }
    // ParseIsoDate already bounds the year, so this check only catches a TodayDate outside the
    // supported years.
    if (date.year < kMinGregorianYear || date.year > kMaxGregorianYear) {
        err << program << ": today's date lies outside the years 1 to 9999\n";
        return kExitFault;
    }
    std::string error;
    if (!InstallBook(bookPath, &error)) {
        err << program << ": " << error << "\n";
        return kExitFault;
    }
    DateFacts facts = FactsOf(date);
    // The caption goes to `out` before the lesson is loaded, so it is printed even when loading
    // then fails.
    out << BookTextToUtf8(facts.caption) << "\n";
    int reason = 0;
    size_t length = 0;
    ByteBuffer lesson = LoadLesson(facts.code, &reason, &length);
    if (!lesson) {
        // No pack for the day's month: the book lacks that schedule altogether.
        if (!(facts.code & kLeapScheduleFlag) && reason == kReasonNoResource) {
            err << program << ": " << IsoText(date)
                << ": the study year of this day has 12 months, and the book "
                << "has no lesson for it (" << Hex(facts.code, 4) << ")\n";
        } else {
            err << program << ": " << IsoText(date) << ": the book has no lesson for this day ("
                << Hex(facts.code, 4) << ", reason " << reason << ")\n";
        }
        return kExitNoLesson;
    }
    std::span<const uint8_t> bytes(lesson.get(), length);
    if (!LessonIsAcceptable(bytes)) {
        err << program << ": " << IsoText(date)
            << ": the lesson of this day is damaged (the reader refuses it)\n";
        return kExitFault;
    }
    // ExportText yields UTF-16, which is converted to UTF-8 with LF line ends.
    out << Utf16ToUtf8(ExportText(bytes), LineEnds::kLf);
    return kExitOk;
}
