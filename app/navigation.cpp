// Keeping the text view on the lesson of the selected day: the first display at window
// creation and the two moves every navigation command ends in.
//
// A book may carry the lessons of one schedule only (the 13-month one, as the first books did):
// a day whose study year follows the other schedule then has no lesson, which is reported as
// any missing lesson is, and a failed move leaves the view on the lesson it had.
#include "app/app.h"
#include "book/book.h"

namespace {

// The lesson of Lesson, or null when the book has none for it.
ByteBuffer LoadCurrentLesson(size_t* length) {
    int reason = 0;
    return LoadLesson(g_app.Lesson, &reason, length, ShowBookError);
}

}  // namespace

int IsLeapScheduleYear() {
    return StudyYearIsLeap(g_app.date.month, g_app.date.day, g_app.date.year) ? 1 : 0;
}

int InitialDisplay(HWND window) {
    RECT textRect{};
    SetUpLayout(window, &textRect);
    g_app.textView = TextView::Create(GetDC(window), &textRect, g_app.fontSpec, 100);
    if (!g_app.textView) return -1;
    size_t length = 0;
    ByteBuffer text = LoadCurrentLesson(&length);
    if (!text) {
        MessageBoxW(window, u"Resource not found", u"Error", MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    TextView::SetText(g_app.textView, std::move(text), length);
    // A position past the lesson's rows is brought back to lastTopRow by the next paint.
    g_app.textView->topRow = g_app.LastPosition;
    UpdateScrollBar(window);
    return 0;
}

int ShowDay(HWND window, DayNumber n) {
    const DayNumber previous = g_app.Day;
    SelectDay(n, 1);
    size_t length = 0;
    ByteBuffer text = LoadCurrentLesson(&length);
    if (text) {
        // A lesson the view refuses, or cannot lay out for want of memory, leaves the old one
        // showing, so the old day comes back with it instead of pretending the move happened.
        const int status = g_app.textView
                               ? TextView::SetText(g_app.textView, std::move(text), length)
                               : kLayoutDone;
        if (status == kLayoutDone) {
            if (g_app.textView) g_app.textView->topRow = 0;
            RepaintNow(window, kPaintAll);
            RefreshBookmarkCheck();
            return 0;
        }
        if (status == kLayoutNoMemory) {
            SelectDay(previous, 0);
            return MessageBoxW(window, u"There is not enough memory to show the lesson", u"Error",
                               MB_OK | MB_ICONEXCLAMATION);
        }
    }
    SelectDay(previous, 0);
    return MessageBoxW(window, u"Could not access the\r\nThe lesson for the selected day", u"Error",
                       MB_OK | MB_ICONEXCLAMATION);
}

int ShowDayCode(HWND window, DayCode code) {
    const DayNumber day = DayOfCode(code, g_app.Day);
    if (day == 0) {
        return MessageBoxW(window, u"Could not access the\r\nThe lesson for the selected day",
                           u"Error", MB_OK | MB_ICONEXCLAMATION);
    }
    return ShowDay(window, day);
}
