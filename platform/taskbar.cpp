// The shell's task bar along the top of the screen (the foreground program's title and a
// clock) and the full-screen control that hides it.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/internal.h"
#include "platform/window_internal.h"

namespace velin::platform {

// Returns the cached bold font, 14 units high, and rebuilds it when the cached handle is null or
// LookupFont no longer resolves it. The handle lives in the shared state, so every caller shares
// one font.
HFONT TaskBarFont() {
    HFONT& font = S().gdi.taskBarFont;
    if (!font || !LookupFont(font)) {
        LOGFONTW lf{};
        lf.lfHeight = 14;
        lf.lfWeight = FW_BOLD;
        font = CreateFontIndirectW(&lf);
    }
    return font;
}

namespace {

// Only WM_PAINT is handled here. The bar is drawn black, with the start icon at the left, the
// soft-keyboard button at the right, the clock just left of that button, and the active window's
// title in the space between.
LRESULT TaskBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_PAINT) return DefWindowProcW(hwnd, msg, wParam, lParam);
    State& s = S();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH back = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &r, back);
    DeleteObject(back);
    HGDIOBJ oldFont = SelectObject(dc, TaskBarFont());
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    // Where the title begins: a 4-pixel margin, moved to 26 once the start icon occupies x 4 to
    // 20.
    int left = 4;
    if (s.startIconVisible) {
        // The start icon: a framed square with four panes.
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RECT icon{4, 5, 20, 21};
        FillRect(dc, &icon, white);
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        // The vertical and horizontal black bars cross at the middle of the white square and split
        // it into the four panes.
        RECT v{11, 6, 13, 20}, h{5, 12, 19, 14};
        FillRect(dc, &v, black);
        FillRect(dc, &h, black);
        left = 26;
    }
    // Items are placed from the right edge inward, and right is moved left after each one. The
    // clock ends at whatever right is left.
    int right = r.right - 4;
    if (s.sipButtonVisible) {
        // The soft-keyboard button: a small keyboard outline.
        RECT key{right - 18, 8, right, 19};
        HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        FillRect(dc, &key, white);
        RECT inner{key.left + 1, key.top + 1, key.right - 1, key.bottom - 1};
        FillRect(dc, &inner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // For the 18-wide key, x runs 3, 6, 9, 12 and 15 past key.left (it stops before key.right
        // - 2), so five dots make one row of keys.
        for (int x = key.left + 3; x < key.right - 2; x += 3) {
            RECT dot{x, key.top + 3, x + 1, key.top + 4};
            FillRect(dc, &dot, white);
            RECT bar{key.left + 4, key.bottom - 4, key.right - 4, key.bottom - 3};
            FillRect(dc, &bar, white);
        }
        // Leaves a 6-pixel gap between the button and the clock.
        right = key.left - 6;
    }
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char clock[8];
    // The modulos keep both fields to at most two digits, so the longest text, such as "23:59",
    // fits in 8 bytes with its terminator.
    std::snprintf(clock, sizeof clock, "%d:%02d", now.wHour % 24, now.wMinute % 60);
    // The snprintf output is digits and a colon only, so copying byte by byte into UTF-16 units is
    // exact.
    std::u16string clockText(clock, clock + std::strlen(clock));
    SIZE cs{};
    GetTextExtentPoint32W(dc, clockText.c_str(), static_cast<int>(clockText.size()), &cs);
    // The clock is measured first so that its rectangle can end exactly at right.
    RECT clockRect{right - cs.cx, 0, right, r.bottom};
    DrawTextW(dc, clockText.c_str(), static_cast<int>(clockText.size()), &clockRect,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    std::u16string title;
    // The title stays empty when nothing is active, when the active window is destroyed, or when
    // the bar itself is active.
    if (s.active && !s.active->destroyed && s.active != s.taskBar) title = s.active->title;
    // The title may use everything up to 4 pixels short of the clock. Without DT_NOCLIP, a long
    // title is clipped to this rectangle.
    RECT titleRect{left, 0, clockRect.left - 4, r.bottom};
    DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &titleRect,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
    return 0;
}

}  // namespace

// Because the bar is WS_EX_NOACTIVATE, CreateWindowExW never makes it the program's first
// top-level window and shows it with SW_SHOWNA. The width comes from the screen size at the moment
// of the call.
void CreateTaskBar() {
    State& s = S();
    static const WNDCLASSW kClass = {0,       TaskBarProc, 0,       0,       nullptr,
                                     nullptr, nullptr,     nullptr, nullptr, u"HHTaskBar"};
    RegisterClassW(&kClass);
    HWND bar =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"HHTaskBar", u"", WS_POPUP | WS_VISIBLE,
                        0, 0, s.screen.width, kTaskBarHeight, nullptr, nullptr, nullptr, nullptr);
    s.taskBar = LookupWindow(bar);
}

void TaskBarChanged() {
    State& s = S();
    // Only queues a repaint. It does nothing when there is no bar or the bar is being torn down.
    if (s.taskBar && !s.taskBar->destroyed) Invalidate(s.taskBar, nullptr, true);
}

}  // namespace velin::platform

using namespace velin::platform;

// ---- the shell's full-screen control ----------------------------------------------------------

BOOL SHFullScreen(HWND, DWORD state) {
    // The window argument is ignored. The hide flag is applied before the show flag, so a state
    // that holds both leaves the bar shown, the button visible and the icon visible. The button
    // and icon flags change even when no bar exists, and the result is always TRUE.
    State& s = S();
    if (s.taskBar) {
        if (state & SHFS_HIDETASKBAR) ShowWindow(ToHandle(s.taskBar), SW_HIDE);
        if (state & SHFS_SHOWTASKBAR) ShowWindow(ToHandle(s.taskBar), SW_SHOWNA);
    }
    if (state & SHFS_HIDESIPBUTTON) s.sipButtonVisible = false;
    if (state & SHFS_SHOWSIPBUTTON) s.sipButtonVisible = true;
    if (state & SHFS_HIDESTARTICON) s.startIconVisible = false;
    if (state & SHFS_SHOWSTARTICON) s.startIconVisible = true;
    TaskBarChanged();
    return TRUE;
}
