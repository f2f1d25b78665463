// The main window: a caption box with the Hebrew date and the text area of the lesson view,
// and the handling of keys, taps, the scroll bar and the menu's commands.
//
// Geometry, with g the gutter, B the bar's height and H the caption box's height: under a
// command bar at the top the caption box is the bottom H pixels of the client area and the
// text area keeps g free on all four sides; with the menu bar at the bottom the caption box is
// the top H pixels and the text area starts right under it.
#include <algorithm>

#include "app/app.h"
#include "textview/palette.h"

namespace {

// Multiplied by whole notches in the WM_MOUSEWHEEL case: two notches scroll six rows.
constexpr int kWheelLines = 3;  // lines a notch of the wheel scrolls

// The view is null until InitialDisplay creates it, and again after SaveAndQuit clears it, so most
// callers test it before use.
TextView* View() { return g_app.textView; }

// The page in rows: what the last paint covered.
int PageRows() { return View() ? View()->rowsPainted : 0; }

// Fields 2 and 4 scroll half a page; any other value scrolls a page less one row, which stays on
// screen as context. With 20 rows painted, field 2 gives 10 and field 0 gives 19.
int PageSizeFromField(uint32_t field, int page) {
    return field == 2 || field == 4 ? page / 2 : page - 1;
}

// Deletes any earlier font first, so repeated calls (from the layout and from the font command)
// keep only one caption font alive. The face comes from fontSpec when one is named; otherwise the
// system default face is used at height 14.
void CreateCaptionFont() {
    if (g_app.captionFont) DeleteObject(g_app.captionFont);
    LOGFONTW lf{};
    lf.lfHeight = 14;
    lf.lfWeight = FW_NORMAL;
    if (g_app.fontSpec.faceName[0] != 0) {
        std::copy(std::begin(g_app.fontSpec.faceName), std::end(g_app.fontSpec.faceName),
                  lf.lfFaceName);
        // Forces a terminator, so a face name that fills the whole array still ends inside
        // lfFaceName.
        lf.lfFaceName[LF_FACESIZE - 1] = 0;
    }
    g_app.captionFont = CreateFontIndirectW(&lf);
}

// Steps 4 to 6 of painting: the caption text, centred in the box inset by one pixel.
void DrawCaption(HDC dc) {
    HGDIOBJ old = SelectObject(dc, g_app.captionFont);
    const COLORREF oldColour = SetTextColor(dc, CurrentPalette().captionText);
    // A box 240 by 18 gives a text cell 238 by 16 at (captionLeft + 1, captionTop + 1).
    DrawTextCell(dc, g_app.caption, g_app.captionLength, g_app.captionLeft + 1,
                 g_app.captionTop + 1, g_app.captionWidth - 2, g_app.captionHeight - 2);
    // Puts back the colour and the object that were selected, so the caller's DC is left as it was
    // given.
    SetTextColor(dc, oldColour);
    SelectObject(dc, old);
}

// Scrolls the view by `rows` with repaint and clamp, then follows with the scroll bar.
void Scroll(HWND window, int rows) {
    // Without a view there is nothing to scroll and no range for the bar.
    if (!View()) return;
    TextView::ScrollBy(View(), rows, ScrollRepaint::kYes, ScrollClamp::kYes);
    // Comes after ScrollBy, so the thumb shows the clamped topRow and not the requested one.
    UpdateScrollBar(window);
}

void HandleSize(HWND window, int w, int h) {
    const int g = g_app.SurroundingGutter;
    // The gutter comes off both sides only when the size exceeds twice it. With g 4, w 240 gives
    // 232, while w 6 stays 6.
    const int wInner = w > 2 * g ? w - 2 * g : w;
    const int hInner = h > 2 * g ? h - 2 * g : h;
    if (!View()) return;
    const int H = g_app.captionHeight;
    if (g_app.captionWidth == wInner && g_app.captionTop == hInner - H) return;
    // With g 4, a 240 by 300 client and H 18: hInner is 292, the width is 240 and the top is 292 -
    // 18 + 8 = 282, which leaves the box on the bottom 18 rows.
    g_app.captionWidth = wInner + 2 * g;
    g_app.captionTop = hInner - H + 2 * g;
    // With the bar at the bottom the box moves to the top, and the text starts H rows down, right
    // under it.
    if (g_app.MenuBarOnBottom) {
        g_app.captionTop = 0;
        View()->top = H;
    }
    TextView::Resize(View(), wInner, hInner - H - g_app.barHeight);
    UpdateScrollBar(window);
}

// Returns 0 for a key it handled and 1 otherwise; the window procedure passes that value straight
// back.
LRESULT HandleKey(HWND window, WPARAM key) {
    TextView* view = View();
    const int page = KeyPageSize(PageRows());
    switch (key) {
        case VK_RETURN:
            // Enter does nothing until a search string exists.
            if (g_app.SearchString[0] != 0) FindNext(window);
            return 0;
        case VK_PRIOR:
            Scroll(window, -page);
            return 0;
        case VK_SPACE:
            // Space reads on a page, Shift+Space goes back one.
            Scroll(window, GetKeyState(VK_SHIFT) < 0 ? -page : page);
            return 0;
        case VK_NEXT:
            Scroll(window, page);
            return 0;
        case VK_END:
            // To the last page: by what separates topRow from lastTopRow. (Adding all of
            // lastTopRow would carry a view that is already down the lesson past its end.)
            if (view) {
                // With topRow 5 and lastTopRow 40 this scrolls 35 rows. A topRow already past
                // lastTopRow gives 0, so it only repaints. A lastTopRow of 0 scrolls a page, which
                // the clamp holds in place.
                Scroll(window,
                       view->lastTopRow == 0 ? page : std::max(view->lastTopRow - view->topRow, 0));
            }
            return 0;
        case VK_HOME:
            // With topRow 12 this scrolls by -12. At the top it asks for a page back, which the
            // clamp keeps at row 0.
            if (view) Scroll(window, view->topRow == 0 ? -page : -view->topRow);
            return 0;
        case VK_LEFT:
            ShowDay(window, StepDay(g_app.Day, -1));
            return 0;
        case VK_UP:
            Scroll(window, -1);
            return 0;
        case VK_RIGHT:
            ShowDay(window, StepDay(g_app.Day, 1));
            return 0;
        case VK_DOWN:
            Scroll(window, 1);
            return 0;
        default:
            return 1;
    }
}

// Uses the rows painted, not the key's page field. Page up and page down move one row less than a
// page: with 20 rows, 19.
LRESULT HandleScrollBar(HWND window, WPARAM wParam, LPARAM lParam) {
    TextView* view = View();
    int rows = 0;
    if (view) {
        const int page = PageRows();
        switch (LOWORD(wParam)) {
            case SB_LINEUP:
                rows = -1;
                break;
            case SB_LINEDOWN:
                rows = 1;
                break;
            case SB_PAGEUP:
                rows = 1 - page;
                break;
            case SB_PAGEDOWN:
                rows = page - 1;
                break;
            case SB_THUMBPOSITION:
            case SB_THUMBTRACK:
                // The thumb gives an absolute row in 16 bits, which becomes a distance. Thumb 25
                // with topRow 10 scrolls 15.
                rows = static_cast<int16_t>(HIWORD(wParam)) - view->topRow;
                break;
            case SB_TOP:
                rows = -view->topRow;
                break;
            case SB_BOTTOM:
                rows = 1;
                break;  // one line, not to the end
            default:
                break;
        }
    }
    // With no view, rows stays 0, so ScrollBy is never reached with null.
    if (rows != 0) TextView::ScrollBy(view, rows, ScrollRepaint::kYes, ScrollClamp::kYes);
    // Default processing runs for every scroll message, between the scroll and the bar update.
    DefWindowProcW(window, WM_VSCROLL, wParam, lParam);
    if (rows != 0) UpdateScrollBar(window);
    return 1;
}

void PickDayFromCalendar(HWND window) {
    const DayNumber picked = OpenCalendar(g_app.instance, window, g_app.Day, g_app.fontSpec);
    // A result of 0, or the day already shown, loads nothing.
    if (picked != 0 && picked != g_app.Day) ShowDay(window, picked);
}

void HandleTap(HWND window, int x, int y) {
    TextView* view = View();
    if (!view) return;
    const int g = g_app.SurroundingGutter;
    // The area counted is the text rectangle widened by the gutter on the left, the right and the
    // top, but not below.
    if ((g_app.Flags & kFlagTapPaging) != 0 && view->left - g <= x &&
        x <= view->left + view->width + g && view->top - g <= y && y <= view->top + view->height) {
        // Taps in the upper half (or the left half) page back. With left 4 and width 232, any x
        // under 120 goes back.
        const bool back = (g_app.Flags & kFlagTapZonesByHeight) != 0
                              ? y < view->top + view->height / 2
                              : x < view->left + view->width / 2;
        const int page = TapPageSize(PageRows());
        Scroll(window, back ? -page : page);
        return;
    }
    // Reached only when tap paging is off or the tap fell outside the text area; a tap in the
    // caption band opens the calendar.
    if (g_app.captionTop <= y && y <= g_app.captionTop + g_app.captionHeight) {
        PickDayFromCalendar(window);
    }
}

}  // namespace

int KeyPageSize(int page) {
    return PageSizeFromField((g_app.Flags & kFlagKeyPageMask) >> kFlagKeyPageShift, page);
}

int TapPageSize(int page) {
    return PageSizeFromField((g_app.Flags & kFlagTapPageMask) >> kFlagTapPageShift, page);
}

void UpdateScrollBar(HWND window) {
    // When the flags enable no scroll bar, the bar is left untouched.
    if ((g_app.Flags & kFlagScrollBarMask) == 0 || !View()) return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_POS;
    si.nMin = 0;
    // The range runs from 0 to lastTopRow and the position is topRow, so a thumb at the bottom
    // means the last page.
    si.nMax = View()->lastTopRow;
    si.nPos = View()->topRow;
    SetScrollInfo(window, SB_VERT, &si, TRUE);
}

namespace {

// The hit whose caption box is on screen: a repaint of the window (a dialog closing over it)
// draws the box again until the view moves or another hit is shown.
struct ShownHit {
    DayNumber day = 0;
    // -1 matches no real topRow, so a default hit never counts as shown.
    int topRow = -1;
    int start = 0;
};
ShownHit g_shownHit;

bool HitStillShown() {
    const TextView* view = View();
    // highlightStart 0 means no hit, so a cleared record never redraws the caption, even when the
    // day and the row match.
    return view && g_shownHit.day == g_app.Day && g_shownHit.topRow == view->topRow &&
           view->highlightStart != 0 && g_shownHit.start == view->highlightStart;
}

}  // namespace

void KeepSearchCaption() {
    const TextView* view = View();
    // Without a view the record is cleared, and nothing is kept.
    g_shownHit = view ? ShownHit{g_app.Day, view->topRow, view->highlightStart} : ShownHit{};
}

void PaintMainWindow(HDC dc, UINT flags) {
    // The text is painted only when the flags ask for it. The caption box below is filled and
    // drawn on every call.
    if ((flags & kPaintText) != 0 && View()) {
        TextView::Paint(View(), (flags & kPaintClearText) != 0 ? PaintBackground::kClear
                                                               : PaintBackground::kKeep);
        if (HitStillShown()) TextView::DrawSearchCaption(View());
    }
    // The brush is made for each paint and deleted right after the fill.
    HBRUSH brush = CreateSolidBrush(CurrentPalette().captionBack);
    RECT box{g_app.captionLeft, g_app.captionTop, g_app.captionLeft + g_app.captionWidth,
             g_app.captionTop + g_app.captionHeight};
    FillRect(dc, &box, brush);
    DeleteObject(brush);
    // Transparent, so the caption text sits on the filled colour of the box.
    SetBkMode(dc, TRANSPARENT);
    DrawCaption(dc);
}

// Paints at once through a window DC, outside WM_PAINT. A null window means the main window.
void RepaintNow(HWND window, UINT flags) {
    if (!window) window = g_app.mainWindow;
    HDC dc = GetDC(window);
    PaintMainWindow(dc, flags);
    ReleaseDC(window, dc);
    UpdateScrollBar(window);
}

void SetUpLayout(HWND window, RECT* textRect) {
    CreateCaptionFont();
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, g_app.captionFont);
    const int g = g_app.SurroundingGutter;
    RECT r{};
    GetClientRect(window, &r);
    // The bar's height comes off the side the bar is on.
    if (g_app.MenuBarOnBottom) {
        r.bottom -= g_app.barHeight;
    } else {
        r.top += g_app.barHeight;
    }
    // The top and the left move in by g, while the bottom and the right move in by 2g, each only
    // when there is room. A 240 by 320 client, a 26-pixel bar on top and g 4 give {4, 30, 232,
    // 312}.
    if (r.bottom - r.top > 2 * g) {
        r.top += g;
        r.bottom -= 2 * g;
    }
    if (r.right - r.left > 2 * g) {
        r.left += g;
        r.right -= 2 * g;
    }
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // A 16-pixel font gives H 18. With the rectangle above, the box is {0, 294} and 228 wide, and
    // the text rectangle ends at 294.
    const int H = tm.tmHeight + 2;
    g_app.captionLeft = r.left - g;
    g_app.captionTop = r.bottom - H;
    g_app.captionWidth = r.right - r.left;
    g_app.captionHeight = H;
    // Cuts the caption to the characters that fit the box.
    int width = g_app.captionWidth;
    int count = g_app.captionLength;
    // MeasureFit narrows both width and count, and captionLength is overwritten, so later draws
    // use the cut length.
    MeasureFit(dc, g_app.caption, &width, &count);
    g_app.captionTextWidth = width;
    g_app.captionLength = count;
    *textRect = RECT{r.left, r.top, r.right, r.bottom - H};
    SelectObject(dc, old);
}

void SetUpDialog(HWND dialog, DWORD shellFlags) {
    SHINITDLGINFO info{};
    info.dwMask = SHIDIM_FLAGS;
    info.hDlg = dialog;
    // The Done button is added only outside full screen.
    info.dwFlags = shellFlags | (g_switches.FullScreen ? 0 : SHIDIF_DONEBUTTON);
    SHInitDialog(&info);
    if (g_switches.FullScreen) {
        RECT r{};
        GetWindowRect(dialog, &r);
        MoveWindow(dialog, r.left, 0, r.right, r.bottom, FALSE);
    }
}

// Returns 0 for a command it handled; 1 lets the window procedure pass the message to
// DefWindowProcW.
int OnCommand(HWND window, UINT id) {
    switch (id) {
        case kCmdCalendar:
            PickDayFromCalendar(window);
            return 0;
        case kCmdToday:
            ShowDay(window, 0);
            return 0;
        case kCmdNextDay:
            ShowDay(window, StepDay(g_app.Day, 1));
            return 0;
        case kCmdPreviousDay:
            ShowDay(window, StepDay(g_app.Day, -1));
            return 0;
        case kCmdSearch:
            OpenSearchDialog(window);
            return 0;
        case kCmdSearchAgain:
            FindNext(window);
            return 0;
        case kCmdSearchBack:
            FindPrevious(window);
            return 0;
        case kCmdIndex: {
            const DayCode picked = OpenIndex(window, g_app.Lesson, g_app.fontSpec);
            if (picked != 0 && picked != g_app.Lesson) ShowDayCode(window, picked);
            return 0;
        }
        case kCmdBookmark:
            ToggleBookmark(window);
            return 0;
        case kCmdCheckForUpdates:
            CheckForUpdates(window);
            return 0;
        case kCmdAbout:
            ShowAboutBox(window);
            return 0;
        case kCmdExit:
            DestroyWindow(window);
            return 0;
        case kCmdFont:
            // Only a result of 1 applies the font: the caption font is remade and the caption
            // redrawn at once over its current box, and then the view takes the new font.
            if (OpenFontDialog(window, &g_app.fontSpec) == 1) {
                HDC dc = GetDC(window);
                CreateCaptionFont();
                SetBkMode(dc, TRANSPARENT);
                DrawCaption(dc);
                ReleaseDC(window, dc);
                TextView::SetFont(View(), &g_app.fontSpec);
            }
            return 0;
        case kCmdNightMode:
            ToggleNightMode(window);
            return 0;
        case kCmdCopy:
            CopyLessonToClipboard(View(), 0);
            return 0;
        case kCmdAppend:
            CopyLessonToClipboard(View(), 1);
            return 0;
        default:
            return 1;
    }
}

LRESULT MainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            // Set before anything else runs, so helpers given a null window, such as RepaintNow,
            // reach this one.
            g_app.mainWindow = hwnd;
            BuildMenuBar();
            InitialDisplay(hwnd);
            RefreshBookmarkCheck();
            RefreshNightModeCheck();
            return 0;
        case WM_ERASEBKGND:
            // The ground round the text and the caption, in the palette's colour.
            if (HBRUSH ground = CreateSolidBrush(CurrentPalette().background)) {
                RECT all{};
                GetClientRect(hwnd, &all);
                FillRect(reinterpret_cast<HDC>(wParam), &all, ground);
                DeleteObject(ground);
            }
            // Reports the background as erased even when the brush could not be made.
            return 1;
        case WM_DESTROY:
            // Releases the DC the view was created with, which InitialDisplay took with GetDC.
            if (View()) ReleaseDC(hwnd, View()->dc);
            if (g_app.barWindow) DestroyWindow(g_app.barWindow);
            g_app.barWindow = nullptr;
            // The caption font goes with the window that drew it.
            if (g_app.captionFont) DeleteObject(g_app.captionFont);
            g_app.captionFont = nullptr;
            // Last, after the window's own objects are gone. It saves, frees the view and the
            // bookmarks, and posts the quit message.
            SaveAndQuit();
            return 0;
        case WM_SIZE:
            HandleSize(hwnd, LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_ACTIVATE:
            if (g_switches.IgnoreActivate) return DefWindowProcW(hwnd, msg, wParam, lParam);
            // A nonzero low word means activation. Full screen hides the taskbar, the input-panel
            // button and the start icon; otherwise only the input-panel button is hidden.
            if (LOWORD(wParam) != 0) {
                SHFullScreen(hwnd, g_switches.FullScreen
                                       ? SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON
                                       : SHFS_HIDESIPBUTTON);
            }
            return 0;
        case WM_PAINT: {
            // A DC passed in wParam is painted directly, without BeginPaint.
            if (wParam) {
                PaintMainWindow(reinterpret_cast<HDC>(wParam), kPaintAll);
            } else {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(hwnd, &ps);
                PaintMainWindow(dc, kPaintAll);
                EndPaint(hwnd, &ps);
            }
            return 0;
        }
        case WM_SETTINGCHANGE: {
            SHACTIVATEINFO info{};
            info.cbSize = sizeof info;
            SHHandleWMSettingChange(hwnd, wParam, lParam, &info);
            return 0;
        }
        case WM_WINDOWPOSCHANGED: {
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (pos && (pos->flags & 0xFFFF0000u) != 0 && (pos->flags & SWP_NOACTIVATE) != 0) {
                DestroyWindow(hwnd);
            }
            return 0;
        }
        case WM_HELP:
            ShowAboutBox(hwnd);
            return 0;
        case WM_KEYDOWN:
            return HandleKey(hwnd, wParam);
        case WM_COMMAND: {
            UINT id = LOWORD(wParam);
            // F3's accelerator with Shift held searches backwards.
            if (id == kCmdSearchAgain && HIWORD(wParam) == 1 && GetKeyState(VK_SHIFT) < 0) {
                id = kCmdSearchBack;
            }
            // Ids OnCommand does not know go to default processing.
            if (OnCommand(hwnd, id) == 0) return 0;
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
        case WM_VSCROLL:
            return HandleScrollBar(hwnd, wParam, lParam);
        case WM_LBUTTONDOWN:
            // Read as signed 16 bits, so a press left of or above the client area gives negative
            // coordinates.
            HandleTap(hwnd, static_cast<int16_t>(LOWORD(lParam)),
                      static_cast<int16_t>(HIWORD(lParam)));
            return 0;
        case WM_MOUSEWHEEL: {
            // A desktop has a wheel: three lines a notch, up when the wheel turns away.
            const int notches = static_cast<int16_t>(HIWORD(wParam)) / WHEEL_DELTA;
            if (notches != 0) Scroll(hwnd, -notches * kWheelLines);
            return 0;
        }
        case WM_HIBERNATE:
            // Destroying the window leads through WM_DESTROY to SaveAndQuit, so the settings are
            // saved before the program ends.
            DestroyWindow(hwnd);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}
