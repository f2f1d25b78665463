// The search's cost over a whole book. A search that finds nothing walks every day of the
// study year, looks its lesson up, decompresses it, searches it and releases it. The baseline,
// from the same run, decompresses the same lessons once and searches nothing: the walk should
// cost at most 1.5 times as much. Both run over a 13-month and a 12-month study year (one of
// each schedule).
// The book: $VELIN_BOOK, else the built-in book of this build tree.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "book/book.h"
#include "search/lesson_search.h"

namespace {

std::optional<BookFile> g_book;
std::string g_bookPath;

bool InstallBook(benchmark::State& state) {
    if (g_book) return true;
    const char* env = std::getenv("VELIN_BOOK");
    g_bookPath = env && *env ? env : VELIN_BUILTIN_BOOK_PATH;
    std::string error;
    g_book = BookFile::Load(g_bookPath, &error);
    if (!g_book) {
        state.SkipWithError(("no book: " + error).c_str());
        return false;
    }
    SetRcDataSource(&*g_book);
    return true;
}

// The study years walked, by argument: 5784 has 13 months, 5785 12.
constexpr int32_t kStudyYears[] = {5784, 5785};
const char* ScheduleName(int32_t studyYear) {
    return IsHebrewLeapYear(studyYear) ? "13-month" : "12-month";
}
// Texts that no lesson holds: one that starts with a rare letter (the scan for its first
// character is nearly all the work), one with a frequent one (many starts compared further).
constexpr std::string_view kRareFirst = "Qzxv nowhere in the book";
constexpr std::string_view kCommonFirst = "the qzxv nowhere";

void BM_DecompressEveryLesson(benchmark::State& state) {
    if (!InstallBook(state)) return;
    const int32_t studyYear = kStudyYears[state.range(0)];
    const DayRange year = StudyYearDays(studyYear);
    size_t lessons = 0, bytes = 0;
    for (auto _ : state) {
        lessons = bytes = 0;
        for (DayNumber day = year.first; day <= year.last; ++day) {
            size_t length = 0;
            ByteBuffer lesson = LoadLesson(DayCodeOfDay(day), nullptr, &length);
            if (!lesson) continue;
            benchmark::DoNotOptimize(lesson.get());
            ++lessons;
            bytes += length;
        }
    }
    state.SetLabel(std::string("baseline, ") + ScheduleName(studyYear) +
                   ": LoadLesson of every day once, " + std::to_string(lessons) + " lessons, " +
                   std::to_string(bytes) + " bytes, " + g_bookPath);
}

// The walk as the reader's Search Again makes it, from the first day of the study year round
// to itself.
void SearchWalk(benchmark::State& state, std::string_view absent, MatchCase matchCase) {
    if (!InstallBook(state)) return;
    const int32_t studyYear = kStudyYears[state.range(0)];
    const DayRange year = StudyYearDays(studyYear);
    size_t lessons = 0;
    for (auto _ : state) {
        lessons = 0;
        DayNumber day = year.first;
        for (DayNumber step = 0; step <= year.last - year.first; ++step) {
            day = NextDayInStudyYear(day, year);
            size_t length = 0;
            ByteBuffer lesson = LoadLesson(DayCodeOfDay(day), nullptr, &length);
            if (!lesson) continue;
            ++lessons;
            const size_t hit = SearchLessonText({lesson.get(), length}, 0, absent, matchCase);
            benchmark::DoNotOptimize(hit);
        }
    }
    state.SetLabel(std::string("walk ending in Not Found, ") + ScheduleName(studyYear) + ": " +
                   std::to_string(lessons) + " lessons searched for \"" + std::string(absent) +
                   "\"");
}

void BM_SearchWalkNoCase(benchmark::State& state) { SearchWalk(state, kRareFirst, MatchCase::kNo); }
void BM_SearchWalkMatchCase(benchmark::State& state) {
    SearchWalk(state, kRareFirst, MatchCase::kYes);
}
void BM_SearchWalkNoCaseFrequentFirstLetter(benchmark::State& state) {
    SearchWalk(state, kCommonFirst, MatchCase::kNo);
}

BENCHMARK(BM_DecompressEveryLesson)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchWalkNoCase)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchWalkMatchCase)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchWalkNoCaseFrequentFirstLetter)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
