// tools/ (day half): a Gregorian date's texts. The `dates` line of velin-book, and the caption
// and lesson of a day as plain text, which `velin-book lesson` prints and which the reader
// prints when it has no display.
//
// No platform and no book building here: the reader links this without the book tool.
#pragma once

#include <iosfwd>
#include <string>

#include "calendar/hebrew_date.h"

// The version the programs print (the reader's kVersionText is the same).
constexpr const char* kVelinVersionText = "1.84a";

// Exit codes. kExitNoLesson: the date is valid but its day has no lesson in the book.
constexpr int kExitOk = 0;
constexpr int kExitFault = 1;
constexpr int kExitNoLesson = 2;
// A wrong command line (an unknown option, a missing argument) also exits 2, after a one-line
// error and the usage on standard error.
constexpr int kExitUsage = 2;

// "YYYY-MM-DD" with a year 1 to 9999 and a day that exists in its month.
bool ParseIsoDate(const std::string& text, CalendarDate* date);

// The line that `dates` prints for a Gregorian date:
// "YYYY-MM-DD DAYNUMBER M-D-Y 0xCODE CAPTION".
std::string DateLine(const CalendarDate& date);

// Prints the Hebrew date caption of `dateText` ("YYYY-MM-DD", or "today" for the local date),
// then that day's lesson as plain text with LF line ends, from the book file at `bookPath`
// (the built-in book when empty), which it installs. Returns kExitOk, kExitNoLesson when that
// day has no lesson (or its chunk is missing or does not expand), kExitFault for a bad date,
// a book that cannot be read, or a lesson the reader would refuse; each with a message on
// `err` that starts with `program`, the name of the program that reports it.
int PrintLessonOfDay(const std::string& dateText, const std::string& bookPath, std::ostream& out,
                     std::ostream& err, const std::string& program = "velin-book");
