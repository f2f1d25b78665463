// The reader's side of the calendar, the Index, the Search dialog, the font dialog and the
// clipboard export: each feature lives in its own folder and is lent what it needs of AppState
// here, for the length of one call.
#include "app/app.h"
#include "calendar/calendar_dialog.h"
#include "outline/outline.h"
#include "search/search.h"
#include "textview/clipboard_export.h"
#include "textview/font_dialog.h"

// The Search dialog writes through host.text straight into SearchString, so both must agree on the
// buffer size, terminator included.
static_assert(sizeof AppState::SearchString == kSearchTextSize,
              "the Search dialog edits SearchString in place");

// The host lives on the stack for this one call; the dialog's chosen day is returned unchanged.
DayNumber OpenCalendar(HINSTANCE instance, HWND owner, DayNumber day, const FontSpec& font) {
    CalendarHost host;
    host.setUpDialog = SetUpDialog;
    host.taskBar = g_switches.taskBar;
    host.fullScreen = g_switches.FullScreen != 0;
    return RunCalendarDialog(instance, owner, day, font, host);
}

DayCode OpenIndex(HWND owner, DayCode lesson, const FontSpec& font) {
    IndexHost host;
    // A null list leaves the host's bookmarks at their default; the count excludes the closing 0
    // entry.
    if (g_app.bookmarks) host.bookmarks = {g_app.bookmarks, g_app.bookmarkCount};
    // The contents key of the lesson on show.
    host.contentsKey = ContentsKeyOfDayCode(lesson);
    host.glyphs = g_app.outlineGlyphs;
    host.alloc = AllocOrQuit;
    host.setUpDialog = SetUpDialog;
    host.taskBar = g_switches.taskBar;
    host.fullScreen = g_switches.FullScreen != 0;
    host.reportBookError = ShowBookError;
    return OpenIndexDialog(g_app.instance, owner, lesson, font, host);
}

void OpenSearchDialog(HWND owner) {
    SearchHost host;
    host.text = g_app.SearchString;
    // A pointer, not a copy: the dialog's match-case choice lands in Flags, where FindNext reads
    // it.
    host.flags = &g_app.Flags;
    host.matchCaseFlag = kFlagMatchCase;
    // Search Again is lent as the dialog's search step, so both share one walk and one highlight.
    host.findNext = FindNext;
    host.mainWindow = g_app.mainWindow;
    host.allowSip = g_switches.AllowSipInHebrewSearch != 0;
    host.taskBar = g_switches.taskBar;
    host.fullScreen = g_switches.FullScreen != 0;
    RunSearchDialog(g_app.instance, owner, host);
}

void CopyLessonToClipboard(TextView* view, int append) {
    ClipboardExportHost host;
    host.alloc = AllocOrQuit;
    // The export's messages are owned by the main window, whatever window asked for the copy.
    host.messageOwner = g_app.mainWindow;
    TextView::CopyToClipboard(view, append, host);
}

INT_PTR OpenFontDialog(HWND owner, FontSpec* font) {
    FontDialogHost host;
    host.setUpDialog = SetUpDialog;
    host.taskBar = g_switches.taskBar;
    host.fullScreen = g_switches.FullScreen != 0;
    return RunFontDialog(g_app.instance, owner, font, host);
}
