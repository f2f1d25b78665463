// tools/ (plan half): `velin-book plan`, the reading plan of a span of days as a calendar file
// (iCalendar) or a table (CSV), so that the lessons can sit in the user's own calendar.
//
// One all-day event a day: the summary is the lesson's first heading, the description the
// Hebrew date and every heading of the lesson (its chapters). An event's UID is made of its
// Gregorian date and its lesson's day code only, so a second export of the same days gives
// the same UIDs and a calendar that imports it again updates its events instead of doubling
// them.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/hebrew_date.h"

// The usage of `velin-book plan`, printed by --help and after a wrong command line.
extern const char* const kPlanHelp;

// One day of the plan. Texts are UTF-8.
struct PlanDay {
    CalendarDate gregorian;
    CalendarDate hebrew;
    DayCode code = 0;
    std::string caption;   // the Hebrew date, "19 Kislev, 5785"
    std::string summary;   // the lesson's first heading
    std::string chapters;  // every heading of the lesson, joined by "; "
    std::string uid;
};

// The summary and chapters of a lesson (its records, as LoadLesson expands them). A heading is
// a centred text record that is not set large; a lesson without one takes its first text.
void DescribeLesson(std::string_view lesson, PlanDay* day);

// An iCalendar text value with backslash, semicolon, comma and line ends escaped.
std::string EscapeICalendarText(std::string_view text);
// One content line, folded so that no line is longer than 75 octets (continuations start with
// a space) and never inside a UTF-8 sequence; each line ends in CR LF.
std::string FoldICalendarLine(std::string_view line);

// The calendar file of `days`; `stamp` is the DTSTAMP value (UTC, YYYYMMDDTHHMMSSZ).
std::string WriteICalendar(const std::vector<PlanDay>& days, const std::string& stamp);
// The same rows as CSV (RFC 4180, CR LF line ends) under a header line.
std::string WritePlanCsv(const std::vector<PlanDay>& days);

// Runs `velin-book plan ARGS` with the book at `bookPath` (the built-in book when empty).
// Exit codes: 0; 1 for a book or file that cannot be read or written; 2 for a wrong command
// line (with the usage on `err`) and when some days of the span have no lesson in the book
// (the files then hold the other days).
int RunPlanExport(const std::vector<std::string>& args, const std::string& bookPath,
                  std::ostream& out, std::ostream& err);
