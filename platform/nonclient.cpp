// The non-client area: frame, caption and client edge, and the window's vertical scroll bar
// (its drawing, its pen handling and the scroll-bar calls).
#include <algorithm>

#include "platform/internal.h"
#include "platform/window_internal.h"

namespace velin::platform {

namespace {

// Where the bar's parts lie, in screen coordinates. The track is the bar less an arrow box at each
// end; the thumb fields are set only when the bar is active.
struct ScrollGeometry {
    RECT bar;  // screen
    int trackTop;
    int trackBottom;
    int thumbTop;
    int thumbHeight;
    bool active;  // the range is not empty
};

ScrollGeometry Geometry(const Window* w, int pos) {
    ScrollGeometry g{};
    g.bar = VScrollRect(w);
    // Each arrow box is as tall as the bar is wide, but a bar shorter than two of them splits its
    // height between the two.
    const int arrow = std::min(kScrollBarWidth, (g.bar.bottom - g.bar.top) / 2);
    g.trackTop = g.bar.top + arrow;
    g.trackBottom = g.bar.bottom - arrow;
    const ScrollBarState& sb = w->vscroll;
    const int trackLen = g.trackBottom - g.trackTop;
    const int span = sb.maxPos - sb.minPos + 1;
    // A bar is active only with a non-empty range that one page doesn't fully cover and some track
    // left. An inactive bar draws grey arrows and no thumb, and ignores the pen.
    g.active =
        sb.maxPos > sb.minPos && (sb.page == 0 || static_cast<int>(sb.page) < span) && trackLen > 0;
    if (!g.active) return g;
    // Without a page the thumb is a square. With one, it is sized by page over span, at least 8
    // and at most the track.
    g.thumbHeight = kScrollBarWidth;
    if (sb.page > 0)
        g.thumbHeight =
            std::max(8, static_cast<int>(trackLen * static_cast<int64_t>(sb.page) / span));
    g.thumbHeight = std::min(g.thumbHeight, trackLen);
    // last is the highest position the top of a page can reach. For range 0..99, page 10 and a
    // 100-pixel track: span 100, thumb 10, last 90, steps 90, so position 45 puts the thumb
    // 45*90/90 = 45 below the track top.
    const int last = sb.maxPos - std::max<int>(static_cast<int>(sb.page) - 1, 0);
    const int steps = std::max(1, last - sb.minPos);
    // The position is clamped first, so an out-of-range pos still draws the thumb inside the
    // track.
    const int clamped = std::clamp(pos, sb.minPos, std::max(sb.minPos, last));
    g.thumbTop = g.trackTop + static_cast<int>(static_cast<int64_t>(clamped - sb.minPos) *
                                               (trackLen - g.thumbHeight) / steps);
    return g;
}

void DrawArrow(HDC dc, const RECT& box, bool up, bool enabled) {
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(enabled ? BLACK_BRUSH : GRAY_BRUSH));
    const int cx = (box.left + box.right) / 2;
    const int cy = (box.top + box.bottom) / 2;
    // Four rows of width 1, 3, 5 and 7 centred on the box. Pointing up, the 1-wide row is on top
    // at cy-2; pointing down, it is at the bottom at cy+1.
    for (int i = 0; i < 4; ++i) {
        const int y = up ? cy - 2 + i : cy + 1 - i;
        RECT row{cx - i, y, cx + i + 1, y + 1};
        FillRect(dc, &row, black);
    }
}

void PaintScrollBar(Window* w, HDC dc, const RECT& windowScreen, int pos) {
    ScrollGeometry g = Geometry(w, pos);
    RECT bar = g.bar;
    // The window DC uses window coordinates, so screen rectangles are shifted by the window's
    // origin; dy does the same for the y values kept in g.
    OffsetRect(&bar, -windowScreen.left, -windowScreen.top);
    const int dy = -windowScreen.top;
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // White fill, a black left edge and the outlined arrow boxes come first; the thumb is then
    // drawn over part of the track.
    FillRect(dc, &bar, white);
    RECT edge{bar.left, bar.top, bar.left + 1, bar.bottom};
    FillRect(dc, &edge, black);
    RECT upBox{bar.left, bar.top, bar.right, g.trackTop + dy};
    RECT downBox{bar.left, g.trackBottom + dy, bar.right, bar.bottom};
    // NULL_BRUSH makes Rectangle draw only outlines. The previous objects are put back at the end.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, upBox.left, upBox.top, upBox.right, upBox.bottom);
    Rectangle(dc, downBox.left, downBox.top, downBox.right, downBox.bottom);
    DrawArrow(dc, upBox, true, g.active);
    DrawArrow(dc, downBox, false, g.active);
    if (g.active) {
        SelectObject(dc, GetStockObject(LTGRAY_BRUSH));
        Rectangle(dc, bar.left, g.thumbTop + dy, bar.right, g.thumbTop + g.thumbHeight + dy);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

}  // namespace

void PaintNonClient(Window* w) {
    // Cleared first, so a window that isn't really visible, or has no frame, is not offered again
    // for this flag.
    w->ncDirty = false;
    if (!ReallyVisible(w)) return;
    const RECT in = NonClientInsets(w);
    if (in.left == 0 && in.top == 0 && in.right == 0 && in.bottom == 0) return;
    HDC dc = GetWindowDC(ToHandle(w));
    Dc* d = LookupDc(dc);
    if (!d) return;
    const RECT ws = ScreenRect(w);
    const int width = ws.right - ws.left, height = ws.bottom - ws.top;
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // A one-pixel black border along the window's outer edge, for WS_BORDER or WS_DLGFRAME.
    const bool framed = (w->style & (WS_BORDER | WS_DLGFRAME)) != 0;
    if (framed) {
        RECT edges[4] = {{0, 0, width, 1},
                         {0, height - 1, width, height},
                         {0, 0, 1, height},
                         {width - 1, 0, width, height}};
        for (const RECT& e : edges) FillRect(dc, &e, black);
    }
    // Both caption bits must be set. The bar is black, with the title in white on a transparent
    // background.
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        RECT cap{1, 1, width - 1, 1 + kCaptionHeight};
        FillRect(dc, &cap, black);
        RECT text{cap.left + 4, cap.top, cap.right - 4, cap.bottom};
        HGDIOBJ old = SelectObject(dc, TaskBarFont());
        const COLORREF oldColor = SetTextColor(dc, RGB(255, 255, 255));
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, w->title.c_str(), static_cast<int>(w->title.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SetBkMode(dc, oldMode);
        SetTextColor(dc, oldColor);
        SelectObject(dc, old);
        PaintCaptionOk(w, dc);  // a dialog's OK button, when it has one (dialog.cpp)
    }
    if (w->exStyle & WS_EX_CLIENTEDGE) {
        const RECT c = ClientScreenRect(w);
        // A one-pixel outline just outside the client area, widened by the scroll bar so the bar
        // sits inside it.
        RECT e{c.left - ws.left - 1, c.top - ws.top - 1, c.right - ws.left + 1,
               c.bottom - ws.top + 1};
        if (w->style & WS_VSCROLL) e.right += kScrollBarWidth;
        HGDIOBJ ob = SelectObject(dc, GetStockObject(NULL_BRUSH));
        HGDIOBJ op = SelectObject(dc, GetStockObject(BLACK_PEN));
        Rectangle(dc, e.left, e.top, e.right, e.bottom);
        SelectObject(dc, ob);
        SelectObject(dc, op);
    }
    if (w->style & WS_VSCROLL) {
        // While the thumb is dragged, the bar shows the tracked position rather than the stored
        // one.
        PaintScrollBar(w, dc, ws, w->vscroll.tracking ? w->vscroll.trackPos : w->vscroll.pos);
    }
}

// Pen actions on a window's scroll bar become WM_VSCROLL codes for its window procedure:
// arrows give line up and down, the areas above and below the thumb page up and down, and
// dragging the thumb gives the tracked position; lifting the pen ends with SB_ENDSCROLL.
void ScrollBarPen(Window* w, InputEvent::Kind kind, int x, int y) {
    (void)x;
    State& s = S();
    ScrollBarState& sb = w->vscroll;
    // Messages go to the posted queue, not straight to the procedure. The code is the low word and
    // the position, cut to 16 bits, is the high word; the pen point is the message point.
    auto post = [&](WORD code, int pos) {
        s.posted.push_back(
            MSG{ToHandle(w),
                WM_VSCROLL,
                static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(code, static_cast<WORD>(pos)))),
                0,
                0,
                {x, y}});
    };
    // Hit tests use the stored position, not the tracked one.
    const ScrollGeometry g = Geometry(w, sb.pos);
    if (kind == InputEvent::kPenDown) {
        // Records whether this press began on an active bar; only such a press ends with
        // SB_ENDSCROLL.
        sb.pressed = g.active;
        if (!g.active) return;
        if (y < g.trackTop) {
            post(SB_LINEUP, 0);
        } else if (y >= g.trackBottom) {
            post(SB_LINEDOWN, 0);
        } else if (y < g.thumbTop) {
            post(SB_PAGEUP, 0);
        } else if (y >= g.thumbTop + g.thumbHeight) {
            post(SB_PAGEDOWN, 0);
        } else {
            sb.tracking = true;
            sb.trackPos = sb.pos;
            // The pen's offset inside the thumb, kept so dragging doesn't make the thumb jump to
            // put its top under the pen.
            sb.trackGrab = y - g.thumbTop;
        }
        return;
    }
    if (kind == InputEvent::kPenMove) {
        if (!sb.tracking) return;
        const int trackLen = g.trackBottom - g.trackTop;
        const int room = std::max(1, trackLen - g.thumbHeight);
        const int last = sb.maxPos - std::max<int>(static_cast<int>(sb.page) - 1, 0);
        // The thumb top's distance into the track, clamped to the room it can move in, maps
        // linearly back to a rounded position. With room 90 and last 90, an offset of 45 gives
        // (45*90+45)/90 = 45.
        const int offset = std::clamp(y - sb.trackGrab - g.trackTop, 0, room);
        const int pos =
            sb.minPos +
            static_cast<int>((static_cast<int64_t>(offset) * (last - sb.minPos) + room / 2) / room);
        // Only a changed position posts SB_THUMBTRACK and marks the bar for repainting.
        if (pos != sb.trackPos) {
            sb.trackPos = pos;
            post(SB_THUMBTRACK, pos);
            w->ncDirty = true;
        }
        return;
    }
    // Pen up.
    if (!sb.pressed) return;
    sb.pressed = false;
    // A drag ends with SB_THUMBPOSITION carrying the tracked position; pos itself is left
    // unchanged here.
    if (sb.tracking) {
        sb.tracking = false;
        post(SB_THUMBPOSITION, sb.trackPos);
        w->ncDirty = true;
    }
    post(SB_ENDSCROLL, 0);
}

}  // namespace velin::platform

using namespace velin::platform;

// ---- scroll bars --------------------------------------------------------------------------------

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* si, BOOL redraw) {
    Window* w = LookupWindow(hwnd);
    // Only the vertical bar is kept; other bars and null pointers return 0.
    if (!w || !si || bar != SB_VERT) return 0;
    ScrollBarState& sb = w->vscroll;
    if (si->fMask & SIF_RANGE) {
        sb.minPos = si->nMin;
        // A max below min is raised to min, so the range always holds at least one position.
        sb.maxPos = std::max(si->nMin, si->nMax);
    }
    if (si->fMask & SIF_PAGE) sb.page = si->nPage;
    if (si->fMask & SIF_POS) sb.pos = si->nPos;
    // Whatever changed, pos is clamped to min..last. For 0..99 with page 10, last is 90, so 95
    // becomes 90.
    const int last =
        std::max(sb.minPos, sb.maxPos - std::max<int>(static_cast<int>(sb.page) - 1, 0));
    sb.pos = std::clamp(sb.pos, sb.minPos, last);
    w->ncDirty = true;
    // Without redraw, the frame is only marked dirty and repaints on the next paint pass.
    if (redraw && (w->style & WS_VSCROLL)) PaintNonClient(w);
    return sb.pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* si) {
    Window* w = LookupWindow(hwnd);
    if (!w || !si || bar != SB_VERT) return FALSE;
    const ScrollBarState& sb = w->vscroll;
    if (si->fMask & SIF_RANGE) {
        si->nMin = sb.minPos;
        si->nMax = sb.maxPos;
    }
    if (si->fMask & SIF_PAGE) si->nPage = sb.page;
    if (si->fMask & SIF_POS) si->nPos = sb.pos;
    // The tracked position while dragging, otherwise the stored one.
    if (si->fMask & SIF_TRACKPOS) si->nTrackPos = sb.tracking ? sb.trackPos : sb.pos;
    return TRUE;
}

int GetScrollPos(HWND hwnd, int bar) {
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    Window* w = LookupWindow(hwnd);
    if (!w || (bar != SB_VERT && bar != SB_BOTH)) return FALSE;
    const DWORD style = show ? (w->style | WS_VSCROLL) : (w->style & ~WS_VSCROLL);
    // An unchanged style bit means there is nothing to redo.
    if (style == w->style) return TRUE;
    w->style = style;
    RECT r = w->rect;
    // SWP_FRAMECHANGED makes the frame and client size be worked out again for the new style. The
    // procedure then gets WM_SIZE with the new client size.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    RECT client;
    GetClientRect(hwnd, &client);
    (void)r;
    CallProc(w, WM_SIZE, SIZE_RESTORED,
             MAKELONG(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
    return TRUE;
}
