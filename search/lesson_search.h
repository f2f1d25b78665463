// search/ (platform-free core): finding a search text in a lesson, and the days of a study
// year that the walk through the book visits.
//
// A lesson is a string of records (see textview/lesson_text.h); an occurrence never spans two
// records. The search text and the lesson are 8-bit and are compared byte for byte, with ASCII
// letters alone folded when case does not matter. Nothing here allocates or touches the
// platform: the reader's search, the book tool, the benchmark and the fuzzer share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "calendar/hebrew_date.h"

enum class MatchCase { kNo, kYes };

constexpr size_t kNoMatch = static_cast<size_t>(-1);

// The position of the first occurrence of `pattern` in `text` where ASCII letters match
// regardless of case (every other byte, accented letters included, matches only itself), or
// kNoMatch. An empty text holds nothing; an empty pattern matches at 0 of a non-empty text.
size_t FindTextNoCase(std::string_view text, std::string_view pattern);

// The offset, from the start of the lesson, of the first occurrence of `pattern` that starts at
// or after `from`, or 0 when there is none (a record's text starts at offset 2 or later, so 0
// never is a hit). An empty pattern finds nothing. The lesson may lack its end marker: the walk
// stops at the end of the span.
size_t SearchLessonText(std::span<const uint8_t> lesson, size_t from, std::string_view pattern,
                        MatchCase matchCase);

// The offset of the last occurrence of `pattern` that starts before `before`, or 0 when there
// is none: the hits SearchLessonText visits one byte after another, taken from the other end.
size_t SearchLessonTextBackward(std::span<const uint8_t> lesson, size_t before,
                                std::string_view pattern, MatchCase matchCase);

// The walk through the book's lessons covers the days of one study year in calendar order, from
// 19 Kislev to 18 Kislev, each day's lesson keyed by DayCodeOfDate. Every code is carried by one
// day of the year only, so the day of a hit is the day the walk stood on: it lies in the study
// year the walk began in, and a walk that wraps round comes back to where it started.
struct DayRange {
    DayNumber first;
    DayNumber last;
};
// The days of study year `studyYear` that lie inside the calendar's supported range (clamped
// there; first > last for a year wholly outside it).
DayRange StudyYearDays(int32_t studyYear);
// The day after `day` in `year`, the first day after the last.
DayNumber NextDayInStudyYear(DayNumber day, const DayRange& year);
// The day before `day` in `year`, the last day before the first.
DayNumber PreviousDayInStudyYear(DayNumber day, const DayRange& year);
// The lesson key of a day (DayCodeOfDate of its Hebrew date).
DayCode DayCodeOfDay(DayNumber day);
