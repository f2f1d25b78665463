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

size_t SearchView(TextView* view, size_t from) {
    if (!view || !view->text) return 0;
    return SearchLessonText(std::span<const uint8_t>(view->text.get(), view->textLength), from,
                            SearchText(), CurrentMatchCase());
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
}

}  // namespace

int FindNext(HWND owner) {
    if (SearchText().empty()) return 0;
    TextView* view = g_app.textView;
    if (!view) return 0;
    const bool viewHasLesson = view->text != nullptr;
    if (viewHasLesson) {
        const size_t hit = SearchView(view, view->highlightStart + 1u);
        if (hit != 0) {
            ShowHit(hit);
            return 1;
        }
    }
    // The days of the current study year after the one on show, wrapping from its last day to
    // its first: every hit lands in this study year, and the walk ends where it began.
    const DayNumber start = g_app.Day;
    const DayRange year = StudyYearDays(StudyYearOfDay(start));
    DayNumber day = start;
    for (DayNumber step = 0; step <= year.last - year.first; ++step) {
        day = NextDayInStudyYear(day, year);
        if (day == start) break;
        const DayCode code = DayCodeOfDay(day);
        int reason = 0;
        size_t length = 0;
        ByteBuffer lesson = LoadLesson(code, &reason, &length, ShowBookError);
        if (!lesson) continue;
        const std::span<const uint8_t> bytes(lesson.get(), length);
        const size_t hit = SearchLessonText(bytes, 0, SearchText(), CurrentMatchCase());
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
    // The walk is complete: the lesson on screen, from its beginning, unless it was searched
    // from there already.
    if (viewHasLesson && view->highlightStart != 0) {
        const size_t hit = SearchView(view, 0);
        if (hit != 0) {
            ShowHit(hit);
            return 1;
        }
    }
    MessageBoxW(owner, u"Not Found!", u"Velin", MB_OK);
    return 0;
}
