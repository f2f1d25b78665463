// Search Again: the walk through the book from the last hit, over AppState.
#include <cstring>
#include <string_view>

#include "app/app.h"
#include "book/book.h"
#include "search/lesson_search.h"

namespace {

std::string_view SearchText() {
    return std::string_view(g_app.SearchString, strnlen(g_app.SearchString, kSearchStringSize));
}

MatchCase CurrentMatchCase() {
    return (g_app.Flags & kFlagMatchCase) != 0 ? MatchCase::kYes : MatchCase::kNo;
}

// Search Again goes forward from one byte after the last hit's start; backwards, it takes the
// last hit that starts before it.
enum class Direction { kForward, kBackward };
constexpr size_t kWholeLesson = static_cast<size_t>(-1);

// Forward: the first hit at or after `from`; backward: the last hit before it. 0: none.
size_t SearchBytes(std::span<const uint8_t> bytes, size_t from, Direction direction) {
    return direction == Direction::kForward
               ? SearchLessonText(bytes, from, SearchText(), CurrentMatchCase())
               : SearchLessonTextBackward(bytes, from, SearchText(), CurrentMatchCase());
}

size_t SearchView(TextView* view, size_t from, Direction direction) {
    if (!view || !view->text) return 0;
    return SearchBytes(std::span<const uint8_t>(view->text.get(), view->textLength), from,
                       direction);
}

void ShowHit(size_t hit) {
    TextView* view = g_app.textView;
    TextView::ScrollToOffset(view, static_cast<int>(hit));
    RepaintNow(nullptr, kPaintAll);
    const size_t end = hit + SearchText().size();
    view->highlightStart = static_cast<uint16_t>(hit);
    view->highlightEnd = static_cast<uint16_t>(end > 0xFFFF ? 0xFFFF : end);
    TextView::Paint(view, PaintBackground::kClear);
    RefreshBookmarkCheck();
    TextView::DrawSearchCaption(view);
    KeepSearchCaption();
}

// The walk of Search Again in either direction; see FindNext.
int FindHit(HWND owner, Direction direction) {
    if (SearchText().empty()) return 0;
    TextView* view = g_app.textView;
    if (!view) return 0;
    const bool forward = direction == Direction::kForward;
    const bool viewHasLesson = view->text != nullptr;
    if (viewHasLesson) {
        // Without a hit on show, backwards starts from the lesson's end.
        const size_t from = forward                     ? view->highlightStart + 1u
                            : view->highlightStart != 0 ? view->highlightStart
                                                        : kWholeLesson;
        const size_t hit = SearchView(view, from, direction);
        if (hit != 0) {
            ShowHit(hit);
            return 1;
        }
    }
    // The days of the current study year after (or before) the one on show, wrapping at its
    // ends: every hit lands in this study year, and the walk ends where it began.
    const DayNumber start = g_app.Day;
    const DayRange year = StudyYearDays(StudyYearOfDay(start));
    DayNumber day = start;
    for (DayNumber step = 0; step <= year.last - year.first; ++step) {
        day = forward ? NextDayInStudyYear(day, year) : PreviousDayInStudyYear(day, year);
        if (day == start) break;
        const DayCode code = DayCodeOfDay(day);
        int reason = 0;
        size_t length = 0;
        ByteBuffer lesson = LoadLesson(code, &reason, &length, ShowBookError);
        if (!lesson) continue;
        const std::span<const uint8_t> bytes(lesson.get(), length);
        const size_t hit = SearchBytes(bytes, forward ? 0 : kWholeLesson, direction);
        if (hit == 0) continue;
        const DayNumber previous = g_app.Day;
        SelectDay(day, 1);
        if (TextView::SetText(view, std::move(lesson), length) != kLayoutDone) {
            // A lesson the view refuses leaves the old one on screen: keep its day too.
            SelectDay(previous, 1);
            continue;
        }
        ShowHit(hit);
        return 1;
    }
    // The walk is complete: the lesson on screen, from its other end, unless it was searched
    // whole already.
    if (viewHasLesson && view->highlightStart != 0) {
        const size_t hit = SearchView(view, forward ? 0 : kWholeLesson, direction);
        if (hit != 0) {
            ShowHit(hit);
            return 1;
        }
    }
    MessageBoxW(owner, u"Not Found!", u"Velin", MB_OK);
    return 0;
}

}  // namespace

int FindNext(HWND owner) { return FindHit(owner, Direction::kForward); }
int FindPrevious(HWND owner) { return FindHit(owner, Direction::kBackward); }
